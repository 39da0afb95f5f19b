// The part that the float, vector and quaternion curves share: sorted keys,
// the segment search, the segment cache and the clamped evaluation. Curves
// cache the last segment they used, so one curve is evaluated by one thread at
// a time.
#pragma once

#include "runtime/core/curves/AnimationCurveCache.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/curves/Keyframe.h"
#include "runtime/core/memory/MemoryLabel.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

// Infinity modes as the curves store them.
enum CurveInfinityCode
{
    kCurvePingPong = 0,
    kCurveRepeat = 1,
    kCurveClamp = 2,
};

// The scripts' wrap-mode values that the infinity setters and getters speak.
enum CurveWrapValue
{
    kCurveWrapRepeat = 2,
    kCurveWrapPingPong = 4,
    kCurveWrapClamp = 8,
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef T ValueType;
    typedef KeyframeTpl<T> Key;
    typedef AnimationCurveCache<T> Cache;
    typedef DynamicArray<Key> KeyArray;

    explicit AnimationCurveTpl(MemoryLabel label = kMemAnimation);

    // Value with the first and last keys held outside the key range; the wrap
    // modes are not read. A curve without keys gives a zero value.
    void EvaluateClamped(float time, T& value)
    {
        if (m_ClampCache.Contains(time))
            m_ClampCache.EvaluateAt(time, value);
        else
            EvaluateClampedSlow(time, value);
    }

    void InvalidateCache();

    // Inserts keeping the times sorted and unique: the new index, or -1 when a
    // key has that time already (or the time is NaN, or memory ran out).
    int AddKey(const Key& key);

    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> TimeRange() const;

    // Wrap value 2 stores repeat, 4 ping-pong, anything else clamp.
    void SetPreInfinity(int wrapValue);
    void SetPostInfinity(int wrapValue);

    // Segment of a time strictly inside the key range, else -1.
    int FindIndex(float time) const;
    // Segment of a time, searching near the caller's hint first; -1 when the
    // curve has no segment (fewer than two keys).
    int FindIndexCached(int hint, float time) const;
    // Left and right key of the segment for a time, searching from the cache's index.
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const;
    // Fills a cache with the cubic of the segment from key lhs to key rhs,
    // answering for [lhs time, rhs time) shifted by timeOffset.
    void BuildSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const;

    int GetKeyCount() const { return (int)m_Curve.size(); }
    const Key& GetKey(int index) const { return m_Curve[index]; }
    // Code that writes keys directly must call InvalidateCache afterwards.
    KeyArray& GetKeys() { return m_Curve; }
    const KeyArray& GetKeys() const { return m_Curve; }

    int GetPreInfinityCode() const { return m_PreInfinity; }
    int GetPostInfinityCode() const { return m_PostInfinity; }
    // Stores codes as they were read from stored data, unchecked.
    void SetInfinityCodes(int preCode, int postCode);

    // The stored form: the key count, the keys as held in memory (one block),
    // then the pre- and post-infinity wrap modes. A count that cannot fit in
    // what is left of the object reads as no keys (the transfer reports it).
    template<class ReadTransfer>
    void ReadBinary(ReadTransfer& transfer)
    {
        int32_t count = 0;
        transfer.GetCursor().Read(count);
        if (!transfer.CheckArrayCount(count, sizeof(Key)))
            count = 0;
        m_Curve.resize((size_t)count);
        if (count > 0)
            transfer.ReadRaw(m_Curve.data(), (size_t)count * sizeof(Key));
        int32_t preCode = 0;
        int32_t postCode = 0;
        transfer.GetCursor().Read(preCode);
        transfer.GetCursor().Read(postCode);
        SetInfinityCodes(preCode, postCode);
        InvalidateCache();
    }
    template<class WriteTransfer>
    void WriteBinary(WriteTransfer& transfer) const
    {
        transfer.GetCursor().Write((int32_t)m_Curve.size());
        if (!m_Curve.empty())
            transfer.GetCursor().WriteBytes(m_Curve.data(), m_Curve.size() * sizeof(Key));
        transfer.GetCursor().Write((int32_t)m_PreInfinity);
        transfer.GetCursor().Write((int32_t)m_PostInfinity);
    }
    // Key nodes come from DescribeKey (time, value, inSlope, outSlope).
    template<class Layout, class DescribeKey>
    void DescribeLayout(Layout& transfer, const char* name, const void* address, uint32_t metaFlags, DescribeKey describeKey) const
    {
        transfer.BeginField(name, "AnimationCurve", address, metaFlags);
        transfer.SetFieldVersion(2);
        transfer.BeginField("m_Curve", "vector", nullptr, 1);
        transfer.BeginArrayField("Array", "Array", nullptr, 0);
        transfer.BeginField("data", "Keyframe", nullptr, 0);
        describeKey(transfer);
        transfer.EndField();
        transfer.EndArrayField();
        transfer.EndField();
        for (const char* mode : {"m_PreInfinity", "m_PostInfinity"})
        {
            transfer.BeginField(mode, "int", nullptr, 1);
            transfer.SetActiveByteSize(4);
            transfer.EndField();
        }
        transfer.EndField();
    }

    const Cache& GetEvaluationCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

protected:
    static int WrapValueToCode(int wrapValue);
    void EvaluateClampedSlow(float time, T& value);
    // Cache fillers for a curve with keys: the last key's value from it on, the
    // first key's value from well before `time` up to it, and the segment
    // holding `time` shifted by timeOffset.
    void HoldLastKey(Cache& cache) const;
    void HoldFirstKey(Cache& cache, float time) const;
    void BuildCacheForTime(Cache& cache, float time, float timeOffset) const;

    Cache m_Cache;
    Cache m_ClampCache;
    KeyArray m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
