// The clips a controller plays, as the evaluation reads them: per clip its
// constant and the maps from the animated values to its curves, and per
// layer the values its clips bind. The clip-binding builder fills it; blend
// trees read clip lengths from it and the layers read curves through it.
#pragma once

#include "runtime/animation/tavrine/ValueArray.h"

#include <cstdint>

struct ClipMuscleConstant;

namespace tavrine
{
// Curve index maps are −1 where the clip does not animate a value.
struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_ClipIndex = -1;
    uint32_t m_BoundCurveCount = 0;
    int16_t* m_PositionCurves = nullptr;
    int16_t* m_QuaternionCurves = nullptr;
    int16_t* m_ScaleCurves = nullptr;
    int16_t* m_FloatCurves = nullptr;
    int16_t* m_IntCurves = nullptr;
    // Object references that int curves index.
    const int32_t* m_IntegerTable = nullptr;
    uint32_t m_IntegerTableCount = 0;
};

struct AnimationSet
{
    uint32_t m_MaxSlotCount = 2;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_ClipArray = nullptr;
    uint32_t m_ControllerValueCount = 0;
    int32_t* m_ControllerValueMap = nullptr;
    ValueArrayConstant* m_ValuesConstant = nullptr;
    ValueArrayMask** m_LayerMaskArray = nullptr;
    int32_t m_GravityValueIndex = -1;
    int32_t m_IntegerTableStride = -1;

    // The clip constant at a controller clip index, or null.
    const ClipMuscleConstant* ClipAt(uint32_t index) const
    {
        return index < m_ClipCount && m_ClipArray != nullptr ? m_ClipArray[index].m_Clip : nullptr;
    }
};
} // namespace tavrine
