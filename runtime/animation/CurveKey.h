// The identity of one legacy animation curve (transform path, target class,
// attribute, script) and the set that numbers the distinct identities of all
// clips of one Animation component: each distinct key gets a slot, the index
// of its bound target.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MonoScript;
struct FloatCurve;
struct QuaternionCurve;
struct Vector3Curve;

struct CurveKey
{
    // Neither string is owned: both belong to the clip curve the key names.
    const char* path = "";
    int classID = 0;
    const char* attribute = "";
    PPtr<MonoScript> script;
    // 0 until computed; real keys are never below 2 (0 and 1 are the set's
    // empty and deleted markers).
    uint32_t hash = 0;
    int slot = -1;

    CurveKey() = default;
    CurveKey(const char* keyPath, int keyClassID, const char* keyAttribute, PPtr<MonoScript> keyScript = PPtr<MonoScript>())
        : path(keyPath != nullptr ? keyPath : ""), classID(keyClassID), attribute(keyAttribute != nullptr ? keyAttribute : ""),
          script(keyScript)
    {
    }

    // ELF hash of the path, XOR 4, XOR the ELF hash of the attribute. The class
    // and the script only take part in equality.
    void ComputeHash();
    static uint32_t ElfHash(const char* text);

    bool operator==(const CurveKey& other) const;
    bool operator!=(const CurveKey& other) const { return !(*this == other); }
};

// The keys of a clip's curve records: the Transform curves animate class 4's
// "m_LocalRotation", "m_LocalPosition" and "m_LocalScale". The record's cached
// hash is taken when set, else computed and cached there. The key points into
// the record's strings: it lives no longer than the record.
CurveKey MakeCurveKey(FloatCurve& record);
CurveKey MakeRotationCurveKey(QuaternionCurve& record);
CurveKey MakePositionCurveKey(Vector3Curve& record);
CurveKey MakeScaleCurveKey(Vector3Curve& record);

// Open addressing with triangular probing over a power-of-two bucket table in
// temporary memory. Keys are only ever added: the set lives for one binding
// of one component.
class CurveKeySet
{
public:
    typedef std::vector<CurveKey, StlAllocator<CurveKey, kMemTempAlloc>> Buckets;

    CurveKeySet() { Init(); }

    // Empties the set and sizes it for 1024 keys.
    void Init();
    // The key's slot: its existing one when an equal key is present (the set
    // is unchanged), else the number of keys before this insertion. The key's
    // hash is computed when it is still 0; its slot field is set either way.
    int InsertKey(CurveKey& key);
    // The stored key equal to key, or null (key's hash must be computed).
    const CurveKey* Find(const CurveKey& key) const;

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    size_t BucketCount() const { return m_Buckets.size(); }

    // Every stored key once, in bucket order.
    template<class Visit>
    void ForEach(Visit visit) const
    {
        for (const CurveKey& key : m_Buckets)
            if (key.hash >= kFirstRealHash)
                visit(key);
    }

    static constexpr uint32_t kEmptyHash = 0;
    static constexpr uint32_t kDeletedHash = 1;
    static constexpr uint32_t kFirstRealHash = 2;
    static constexpr size_t kMinBuckets = 32;
    static constexpr size_t kInitialCapacity = 1024;

private:
    // The bucket of the equal key, or of the first free bucket on its probe path.
    size_t ProbeFor(const CurveKey& key, bool& found) const;
    void Rehash(size_t bucketCount);
    static CurveKey Marker(uint32_t hash);

    Buckets m_Buckets;
    size_t m_Count = 0;
};
