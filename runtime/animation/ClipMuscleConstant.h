// The compiled form of a clip that the animator samples: start and stop
// poses, loop settings and the clip data (streamed keys, dense samples,
// constants and the table of values they drive). In memory it is one
// structure whose records and arrays hang off offset pointers and live, all
// of them, in the owning clip's block allocator; stored it is an ordinary
// field tree. Its transfer takes the records it creates from the allocator of
// the enclosing ClipAllocatorScope.
#pragma once

#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

// Records made by the constant's transfer come from the allocator of the
// enclosing scope.
using ClipAllocatorScope = tavrine::memory::TransferAllocatorScope;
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

struct HumanGoal
{
    math::xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr size_t kMinStoredSize = 56;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
    }
};

struct HandPose
{
    math::xform m_GrabX;
    StaticVector<float, 20> m_DoFArray{};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The default pose: identity root, no look-at, four identity goals of
// weight 0, open hands and 52 zero muscle values.
struct HumanPose
{
    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    StaticVector<HumanGoal, 4> m_GoalArray{};
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    StaticVector<float, 52> m_DoFArray{};

    HumanPose() = default;

    static const char* GetTypeString() { return "HumanPose"; }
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
void HandPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    transfer.Transfer(m_DoFArray, "m_DoFArray");
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}

template<class TransferFunction>
void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
    transfer.Transfer(m_GoalArray, "m_GoalArray");
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    transfer.Transfer(m_DoFArray, "m_DoFArray");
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
