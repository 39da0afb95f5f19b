// The clip's stored form: one transfer body for the four passes. Rotation
// curves are compressed on write and decoded on read when the clip says so;
// the compiled constant lives in the clip's block allocator, which the
// constant's transfer takes its records and arrays from.
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationClipRecordsTransfer.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/CompressedRotationCurves.h"
#include "runtime/core/log/Log.h"

#include <algorithm>

namespace
{
const char kNegativeTimeKeys[] =
    "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys "
    "are not supported in compressed animation clips!";
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsWriting)
    {
        QuaternionCurves noCurves;
        CompressedAnimationCurves compressed;
        if (m_Compressed)
        {
            if (CompressRotationCurves(m_RotationCurves, compressed))
                LogStringFormat(kLogModeMessage, GetInstanceID(), kNegativeTimeKeys, GetObjectName());
            transfer.Transfer(noCurves, "m_RotationCurves", kMetaFlag1);
        }
        else
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaFlag1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaFlag1);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        CompressedAnimationCurves compressed;
        if (m_Compressed)
        {
            QuaternionCurves dropped;
            transfer.Transfer(dropped, "m_RotationCurves", kMetaFlag1);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaFlag1);
            DecompressRotationCurves(compressed, m_RotationCurves, GetObjectName(), GetInstanceID());
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaFlag1);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaFlag1);
        }
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        // The same tree whatever the clip holds.
        CompressedAnimationCurves compressed;
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaFlag1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaFlag1);
    }
    // Rotation curves hold no references.
}

template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
    {
        if (m_MuscleClip == nullptr)
        {
            size_t reserve = m_MuscleClipSize;
            // A stored size is a claim: the constant cannot need more memory
            // than the bytes left in the object could fill.
            if constexpr (TransferFunction::kIsReading)
                reserve = std::min(reserve, ClipMuscleConstant::FixedMemoryBound() +
                                                transfer.GetCursor().RemainingBytes());
            CreateMuscleClip(reserve);
        }
        if (m_MuscleClip == nullptr)
        {
            // Without memory for it the clip goes without a constant; the
            // stored one is passed over.
            ClipAllocatorScope noAllocator(nullptr);
            ClipMuscleConstant scratch;
            transfer.Transfer(scratch, "m_MuscleClip");
            return;
        }
        ClipAllocatorScope scope(&m_ClipAllocator);
        transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        ClipMuscleConstant scratch;
        transfer.Transfer(scratch, "m_MuscleClip");
    }
    // The constant holds no references.
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", kMetaFlag10);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaFlag10);
    transfer.AlignTo4();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaFlag1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaFlag1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaFlag1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaFlag1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    TransferMuscleClip(transfer);
    if constexpr (TransferFunction::kIsDescribingLayout)
        transfer.BeginField("m_ClipBindingConstant", "AnimationClipBindingConstant", &m_ClipBindingConstant, 0);
    transfer.Transfer(m_ClipBindingConstant.genericBindings, "genericBindings");
    transfer.Transfer(m_ClipBindingConstant.pptrCurveMapping, "pptrCurveMapping");
    if constexpr (TransferFunction::kIsDescribingLayout)
        transfer.EndField();
    transfer.Transfer(m_Events, "m_Events", kMetaFlag1);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
