// The stored form of a rotation curve in a compressed clip: key times in
// hundredths of a second, key rotations in 32 bits, slopes in 6 bits.
#pragma once

#include "runtime/core/curves/AnimationCurveQuaternion.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/mesh/PackedBitVector.h"

struct CompressedAnimationCurve
{
    TempString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    // A curve with keys before time 0 comes back shifted to start at 0 (no
    // base is stored): compressing one warns with its path, unless the caller
    // reports that itself.
    void CompressQuaternionCurve(const AnimationCurveQuaternion& curve, const char* path, bool warnBeforeZero = true);
    // Refuses (false, curve untouched) a record whose value or slope counts
    // disagree with its key count, whose vectors hold too few bytes, or whose
    // key times would not come out in order.
    bool DecompressQuaternionCurve(AnimationCurveQuaternion& curve, TempString* outPath = nullptr) const;
    void PackTimes(const KeyframeQuaternion* keys, int count);
    // Fills the keys' times; the caller sizes keys to m_Times.m_NumItems.
    // False when the times would not come out in order.
    bool UnpackTimes(KeyframeQuaternion* keys) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr size_t kMinStoredSize = 52;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.AlignTo4();
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
