// Hashing of curve identities and the open-addressing set that numbers them.
#include "runtime/animation/CurveKey.h"

#include "runtime/animation/AnimationCurveRecords.h"
#include "runtime/scene/object/ClassID.h"

#include <cstring>

// Gives each distinct curve identity a dense slot number, in order of first insertion. The Make
// functions build a key from a curve record and keep its hash in that record, so later keys skip
// the hashing. InsertKey probes the table with such a key and returns the slot already stored or
// the next free number. Hashes below kFirstRealHash mark buckets without a key.
uint32_t CurveKey::ElfHash(const char* text)
{
    uint32_t h = 0;
    if (text == nullptr)
        return h;
    // The characters count as signed: bytes above 127 subtract.
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        h = (h << 4) + (uint32_t)(int32_t)*c;
        // Folds the top four bits into bits 4 to 7 and clears them, so the next shift loses
        // nothing. "ab" gives 97 * 16 + 98 = 1650.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

void CurveKey::ComputeHash()
{
    // Class and script stay out of the hash, so keys differing only there collide and operator==
    // separates them.
    uint32_t h = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    hash = h < CurveKeySet::kFirstRealHash ? CurveKeySet::kFirstRealHash : h;
}

bool CurveKey::operator==(const CurveKey& other) const
{
    return hash == other.hash && classID == other.classID && std::strcmp(path, other.path) == 0 &&
           std::strcmp(attribute, other.attribute) == 0 && script == other.script;
}

namespace
{
CurveKey KeyWithCachedHash(CurveKey key, uint32_t& cachedHash)
{
    // The cached hash is not checked against the path, so code that changes a record's path must
    // zero it.
    if (cachedHash < CurveKeySet::kFirstRealHash)
    {
        key.ComputeHash();
        cachedHash = key.hash;
    }
    key.hash = cachedHash;
    return key;
}
} // namespace

CurveKey MakeCurveKey(FloatCurve& record)
{
    return KeyWithCachedHash(CurveKey(record.path.c_str(), record.classID, record.attribute.c_str(), record.script), record.hash);
}

CurveKey MakeRotationCurveKey(QuaternionCurve& record)
{
    return KeyWithCachedHash(CurveKey(record.path.c_str(), kClassTransform, "m_LocalRotation"), record.hash);
}

CurveKey MakePositionCurveKey(Vector3Curve& record)
{
    return KeyWithCachedHash(CurveKey(record.path.c_str(), kClassTransform, "m_LocalPosition"), record.hash);
}

CurveKey MakeScaleCurveKey(Vector3Curve& record)
{
    return KeyWithCachedHash(CurveKey(record.path.c_str(), kClassTransform, "m_LocalScale"), record.hash);
}

CurveKey CurveKeySet::Marker(uint32_t hash)
{
    CurveKey marker("", -1, "");
    marker.hash = hash;
    return marker;
}

void CurveKeySet::Init()
{
    m_Count = 0;
    m_Buckets.clear();
    // Room for the initial capacity without growing: at most half full.
    size_t buckets = kMinBuckets;
    // Doubling keeps a power of two only if kMinBuckets is one; ProbeFor's mask depends on it.
    while (buckets < kInitialCapacity * 2)
        buckets *= 2;
    m_Buckets.assign(buckets, Marker(kEmptyHash));
}

size_t CurveKeySet::ProbeFor(const CurveKey& key, bool& found) const
{
    const size_t mask = m_Buckets.size() - 1;
    size_t index = key.hash & mask;
    size_t firstDeleted = SIZE_MAX;
    // Triangular steps 1, 2, 3 ... visit every bucket of a power-of-two table.
    for (size_t step = 1; step <= m_Buckets.size(); ++step)
    {
        const CurveKey& bucket = m_Buckets[index];
        if (bucket.hash == kEmptyHash)
        {
            found = false;
            return firstDeleted != SIZE_MAX ? firstDeleted : index;
        }
        if (bucket.hash == kDeletedHash)
        {
            // Remembered for reuse, but the search goes on because the key may sit further along.
            if (firstDeleted == SIZE_MAX)
                firstDeleted = index;
        }
        else if (bucket == key)
        {
            found = true;
            return index;
        }
        index = (index + step) & mask;
    }
    found = false;
    return firstDeleted;
}

const CurveKey* CurveKeySet::Find(const CurveKey& key) const
{
    // A key whose hash was not computed is never found, even if its equal is stored.
    if (m_Buckets.empty() || key.hash < kFirstRealHash)
        return nullptr;
    bool found = false;
    const size_t index = ProbeFor(key, found);
    return found ? &m_Buckets[index] : nullptr;
}

void CurveKeySet::Rehash(size_t bucketCount)
{
    Buckets old;
    old.swap(m_Buckets);
    m_Buckets.assign(bucketCount, Marker(kEmptyHash));
    for (const CurveKey& key : old)
    {
        if (key.hash < kFirstRealHash)
            continue;
        bool found = false;
        // Slots travel with the copied keys, so growing changes no number.
        m_Buckets[ProbeFor(key, found)] = key;
    }
}

int CurveKeySet::InsertKey(CurveKey& key)
{
    if (m_Buckets.empty())
        Init();
    // 0 is "not computed yet"; 1 is no real hash either.
    if (key.hash < kFirstRealHash)
        key.ComputeHash();
    bool found = false;
    size_t index = ProbeFor(key, found);
    if (found)
    {
        key.slot = m_Buckets[index].slot;
        return key.slot;
    }
    // Grows before the table would be more than half full.
    if ((m_Count + 1) * 2 > m_Buckets.size())
    {
        Rehash(m_Buckets.size() * 2);
        // The old index belonged to the smaller table. With 64 buckets, the 33rd key gives 66 > 64
        // and doubles it.
        index = ProbeFor(key, found);
    }
    // Set before the copy, so that the stored key carries its slot for later duplicates.
    key.slot = (int)m_Count;
    m_Buckets[index] = key;
    ++m_Count;
    return key.slot;
}
