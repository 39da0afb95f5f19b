// The compiled form of a clip that the animator samples: start and stop
// poses, loop settings and the clip data (streamed keys, dense samples,
// constants and the table of values they drive). In memory it is one
// structure whose records and arrays hang off offset pointers and live, all
// of them, in the owning clip's block allocator; stored it is an ordinary
// field tree. Its transfer takes the records it creates from the allocator of
// the enclosing ClipAllocatorScope.
#pragma once

#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

// Records made by the constant's transfer come from the allocator of the
// enclosing scope.
using ClipAllocatorScope = tavrine::memory::TransferAllocatorScope;
using tavrine::HandPose;
using tavrine::HumanGoal;
using tavrine::HumanPose;
using tavrine::ValueArrayConstant;
using tavrine::ValueConstant;

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

struct StreamedClip
{
    OffsetArray<uint32_t> data;
    uint32_t curveCount = 0;
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    OffsetArray<float> m_SampleArray;
};

struct ConstantClip
{
    OffsetArray<float> data;
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ClipMuscleConstant
{
    static constexpr int kIndexArrayCapacity = 134;

    HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    StaticVector<int32_t, kIndexArrayCapacity> m_IndexArray;
    OffsetArray<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant() { std::fill(m_IndexArray.data, m_IndexArray.data + kIndexArrayCapacity, -1); }

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // What the constant may need in memory besides its arrays' elements: its
    // own structure, the clip and binding records, and alignment padding.
    static size_t FixedMemoryBound();
};

// ---- bodies --------------------------------------------------------------------

template<class TransferFunction>
void Clip::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsDescribingLayout)
        transfer.BeginField("m_StreamedClip", "StreamedClip", &m_StreamedClip, 0);
    transfer.Transfer(m_StreamedClip.data, "data");
    transfer.Transfer(m_StreamedClip.curveCount, "curveCount");
    if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.EndField();
        transfer.BeginField("m_DenseClip", "DenseClip", &m_DenseClip, 0);
    }
    transfer.Transfer(m_DenseClip.m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_DenseClip.m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_DenseClip.m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DenseClip.m_BeginTime, "m_BeginTime");
    transfer.Transfer(m_DenseClip.m_SampleArray, "m_SampleArray");
    if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.EndField();
        transfer.BeginField("m_ConstantClip", "ConstantClip", &m_ConstantClip, 0);
    }
    transfer.Transfer(m_ConstantClip.data, "data");
    if constexpr (TransferFunction::kIsDescribingLayout)
        transfer.EndField();
    transfer.Transfer(m_Binding, "m_Binding");
}

template<class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_MotionStartX, "m_MotionStartX");
    transfer.Transfer(m_MotionStopX, "m_MotionStopX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
    transfer.Transfer(m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    transfer.Transfer(m_IndexArray, "m_IndexArray");
    transfer.Transfer(m_ValueArrayDelta, "m_ValueArrayDelta");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    transfer.AlignTo4();
}
