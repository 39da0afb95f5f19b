// The compiled form of a clip that the animator samples: start and stop
// poses, loop settings and the clip data (streamed keys, dense samples,
// constants and the table of values they drive). In memory it is one
// structure whose records and arrays hang off offset pointers and live, all
// of them, in the owning clip's block allocator; stored it is an ordinary
// field tree. Its transfer takes the records it creates from the allocator of
// the enclosing ClipAllocatorScope.
#pragma once

#include "runtime/animation/ChainedAllocator.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace math
{
struct float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    static const char* GetTypeString() { return "float4"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Translation, rotation quaternion and scale; identity by default.
struct xform
{
    float4 t{ 0, 0, 0, 0 };
    float4 q{ 0, 0, 0, 1 };
    float4 s{ 1, 1, 1, 1 };

    static const char* GetTypeString() { return "xform"; }
    static constexpr size_t kMinStoredSize = 48;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
} // namespace math

// The allocator that the constant's transfer takes new records and arrays
// from, for the life of the scope (per thread: loads may run on a loading
// thread). Without one the read skips what it cannot place.
class ClipAllocatorScope
{
public:
    explicit ClipAllocatorScope(tavrine::memory::ChainedAllocator* allocator);
    ~ClipAllocatorScope();
    ClipAllocatorScope(const ClipAllocatorScope&) = delete;
    ClipAllocatorScope& operator=(const ClipAllocatorScope&) = delete;

    static tavrine::memory::ChainedAllocator* Current();

private:
    tavrine::memory::ChainedAllocator* m_Previous;
};

// A reference to a record elsewhere in the constant: the signed byte offset
// from the field itself (0 for null) and the plain pointer. The pointer is
// what the engine follows: blocks of one allocator may lie further apart than
// 32 bits reach on this host, so the offset is kept only when it fits.
template<class T>
struct OffsetPtr
{
    int32_t offset = 0;
    T* pointer = nullptr;

    T* Get() const { return pointer; }
    bool IsNull() const { return pointer == nullptr; }
    void Set(T* target)
    {
        pointer = target;
        const intptr_t distance = target != nullptr ? reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this) : 0;
        offset = distance >= INT32_MIN && distance <= INT32_MAX ? (int32_t)distance : 0;
    }
};

// A counted array inside the constant.
template<class T>
struct OffsetArray
{
    uint32_t count = 0;
    OffsetPtr<T> data;

    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + (data.IsNull() ? 0 : count); }
    uint32_t size() const { return data.IsNull() ? 0 : count; }
};

// A fixed-capacity array: stored with its capacity as the count.
template<class T, int N>
struct StaticVector
{
    T data[N];
    static constexpr int kCapacity = N;
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    OffsetArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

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

// ---- stored forms of the wrappers --------------------------------------------

template<class T>
struct SerializeTraits<OffsetArray<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;

    template<class TransferFunction>
    static void Transfer(OffsetArray<T>& array, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
            Read(array, transfer);
        else if constexpr (TransferFunction::kIsWriting)
        {
            int32_t count = (int32_t)array.size();
            transfer.GetCursor().Write(count);
            for (T& element : array)
                transfer.Transfer(element, "data");
        }
        else if constexpr (TransferFunction::kIsDescribingLayout)
        {
            transfer.BeginArrayField("Array", "Array", &array, 0);
            T element{};
            transfer.Transfer(element, "data");
            transfer.EndArrayField();
        }
    }

    // Every read allocates anew: the old elements stay in the allocator until
    // it is released as a whole.
    static void Read(OffsetArray<T>& array, BinaryReadTransfer& transfer)
    {
        int32_t count = 0;
        transfer.GetCursor().Read(count);
        if (!transfer.CheckArrayCount(count, SerializeTraits<T>::kMinStoredSize))
            count = 0;
        array.count = (uint32_t)count;
        array.data.Set(nullptr);
        if (count == 0)
            return;
        tavrine::memory::ChainedAllocator* allocator = ClipAllocatorScope::Current();
        void* memory = allocator != nullptr
                           ? allocator->Allocate((size_t)count * sizeof(T), std::max<size_t>(alignof(T), 4))
                           : nullptr;
        if (memory == nullptr)
        {
            // Nowhere to put them: the elements are passed over and the
            // array stays empty.
            array.count = 0;
            T scratch{};
            for (int32_t i = 0; i < count; ++i)
                transfer.Transfer(scratch, "data");
            return;
        }
        T* elements = static_cast<T*>(memory);
        for (int32_t i = 0; i < count; ++i)
            new (elements + i) T();
        array.data.Set(elements);
        if constexpr (SerializeTraits<T>::kIsBasicType && sizeof(T) == 4)
            transfer.ReadRaw(elements, (size_t)count * 4);
        else
            for (int32_t i = 0; i < count; ++i)
                transfer.Transfer(elements[i], "data");
    }
};

template<class T, int N>
struct SerializeTraits<StaticVector<T, N>>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;

    // A stored count above the capacity is cut to it; elements past the
    // stored count keep their values.
    template<class TransferFunction>
    static void Transfer(StaticVector<T, N>& vector, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
        {
            int32_t count = 0;
            transfer.GetCursor().Read(count);
            const int kept = std::clamp(count, 0, N);
            for (int i = 0; i < kept; ++i)
                transfer.Transfer(vector.data[i], "data");
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            int32_t count = N;
            transfer.GetCursor().Write(count);
            for (int i = 0; i < N; ++i)
                transfer.Transfer(vector.data[i], "data");
        }
        else if constexpr (TransferFunction::kIsDescribingLayout)
        {
            transfer.BeginArrayField("Array", "Array", &vector, 0);
            transfer.Transfer(vector.data[0], "data");
            transfer.EndArrayField();
        }
    }
};

template<class T>
struct SerializeTraits<OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 1;

    // Reading and writing create a zeroed record when the pointer is null, so
    // a written constant always holds one.
    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& pointer, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
        {
            if (pointer.IsNull())
            {
                tavrine::memory::ChainedAllocator* allocator = ClipAllocatorScope::Current();
                void* memory = allocator != nullptr ? allocator->Allocate(sizeof(T), std::max<size_t>(alignof(T), 4))
                                                    : nullptr;
                if (memory != nullptr)
                {
                    std::memset(memory, 0, sizeof(T));
                    pointer.Set(new (memory) T());
                }
            }
            if (pointer.IsNull())
            {
                T scratch{};
                transfer.Transfer(scratch, "data");
                return;
            }
            transfer.Transfer(*pointer.Get(), "data");
        }
        else if constexpr (TransferFunction::kIsDescribingLayout)
        {
            T scratch{};
            transfer.Transfer(scratch, "data");
        }
    }
};

// ---- bodies --------------------------------------------------------------------

template<class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ValueArray, "m_ValueArray");
}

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
