// The native records that binding rows made for managed objects. A managed
// object's pointer field is a plain field a script can overwrite, so a row
// takes an address from managed code only when it is in the set of records
// the engine made and has not freed. Adopting and releasing may run on the
// finalizer thread.
#pragma once

#include <mutex>
#include <unordered_set>

class OwnedRecordSet
{
public:
    template<class Record>
    Record* Adopt(Record* record)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.insert(record);
        return record;
    }

    // True when the address was one of the records, which it no longer is:
    // only then may the caller free it.
    bool Release(const void* address)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return address != nullptr && m_Records.erase(address) != 0;
    }

    bool Contains(const void* address)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return address != nullptr && m_Records.count(address) != 0;
    }

private:
    std::mutex m_Mutex;
    std::unordered_set<const void*> m_Records;
};
