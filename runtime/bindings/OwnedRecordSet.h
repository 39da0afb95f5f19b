// The native records that binding rows made for managed objects. A managed
// object's pointer field is a plain field a script can overwrite, so a row
// takes an address from managed code only when it is in the set of records
// the engine made and has not freed. A record may have several managed
// holders (a shared operation each handle holds a reference of): each adopt
// counts one, each release lets one go. Adopting and releasing may run on the
// finalizer thread.
#pragma once

#include <mutex>
#include <unordered_map>

class OwnedRecordSet
{
public:
    template<class Record>
    Record* Adopt(Record* record)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Records[record];
        return record;
    }

    // True when the address was one of the records and one holder let go of
    // it: only then may the caller free it (or drop the holder's reference).
    bool Release(const void* address)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = address != nullptr ? m_Records.find(address) : m_Records.end();
        if (found == m_Records.end())
            return false;
        if (--found->second == 0)
            m_Records.erase(found);
        return true;
    }

    bool Contains(const void* address)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return address != nullptr && m_Records.count(address) != 0;
    }

private:
    std::mutex m_Mutex;
    std::unordered_map<const void*, int> m_Records;
};
