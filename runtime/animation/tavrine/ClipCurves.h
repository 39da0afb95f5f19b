// Evaluation of a clip's curves at a time: streamed cubic keys (walked
// forward through a per-instance cache, so forward play reads each block
// once), dense evenly spaced frames and constant values. Curves are numbered
// streamed first, then dense, then constant. The builder turns sampled
// curves (value and slope per sample) into that data, for the tools and
// tests that make clips from closed forms.
#pragma once

#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/core/memory/DynamicArray.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrine
{
// The keys that currently apply to four neighbouring streamed curves (curve
// 4q + l in lane l of entry q), a row per field, so that four curves
// evaluate from five plain vector loads.
struct StreamedKeyQuad
{
    float m_Time[4] = {};
    float m_Coefficients[4][4] = {}; // [k0..k3][lane]
};

inline uint32_t StreamedKeyQuadCount(uint32_t curves) { return curves / 4 + (curves % 4 != 0 ? 1 : 0); }

struct StreamedClipCache
{
    StreamedKeyQuad* m_Keys = nullptr; // StreamedKeyQuadCount(m_CurveCount) entries

    uint32_t m_CurveCount = 0;
    float m_Time = 0.0f;
    uint32_t m_ReadPosition = 0; // bytes into the streamed data
    uint32_t m_BlocksRead = 0;   // blocks consumed since creation
    // The time of the block at the read position (infinity past the last):
    // a later time below it consumes nothing, and is taken without a walk.
    float m_NextBlockTime = 0.0f;
};

struct ClipMemory
{
    StreamedClipCache m_StreamedCache;
    uint32_t m_ConstantCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr;
    uint32_t m_Count = 0;
};

// The streamed cache starts before every key. Null for an invalid clip
// (refused with a logged fault) or when memory runs out.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalValueCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// Writes the streamed, then dense, then constant values (no further than
// the output holds).
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output);

inline float StreamedValue(const StreamedKeyQuad* keys, uint32_t curve, float t)
{
    const StreamedKeyQuad& quad = keys[curve / 4];
    const uint32_t l = curve % 4;
    const float u = t - quad.m_Time[l];
    const float(&k)[4][4] = quad.m_Coefficients;
    return ((k[0][l] * u + k[1][l]) * u + k[2][l]) * u + k[3][l];
}

#if defined(__SSE2__)
// Four curves' values at one time in one register: the same products and
// sums in the same order as StreamedValue, so each lane has its bits.
inline __m128 StreamedValues4(const StreamedKeyQuad& quad, __m128 t)
{
    const __m128 u = _mm_sub_ps(t, _mm_loadu_ps(quad.m_Time));
    const float(&k)[4][4] = quad.m_Coefficients;
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(k[0]), u), _mm_loadu_ps(k[1]));
    v = _mm_add_ps(_mm_mul_ps(v, u), _mm_loadu_ps(k[2]));
    return _mm_add_ps(_mm_mul_ps(v, u), _mm_loadu_ps(k[3]));
}
#endif

inline float DenseValue(const DenseClip& dense, uint32_t curve, uint32_t first, uint32_t second, float fraction)
{
    const float a = dense.m_SampleArray[first * dense.m_CurveCount + curve];
    const float b = dense.m_SampleArray[second * dense.m_CurveCount + curve];
    return a + fraction * (b - a);
}

// One clip at one time read curve by curve, for a caller that takes each
// value where it needs it instead of through a clip buffer: Value(i) is what
// EvaluateClip writes at index i of an output of the same room (0 past the
// clip's curves).
// Set whole by BeginClipReader. (no member initializers: the pair of readers
// a leaf blend keeps on its stack was otherwise zero-filled every frame
// before BeginClipReader set it again)
struct ClipReader
{
    const StreamedKeyQuad* keys;
    const DenseClip* dense;
    const float* constants;
    uint32_t streamedCount;
    uint32_t denseCount;
    uint32_t constantCount;
    bool denseFrames; // a dense clip without frames reads 0
    uint32_t first, second;
    float fraction;
    float time;

    float Value(uint32_t i) const
    {
        if (i < streamedCount)
            return StreamedValue(keys, i, time);
        i -= streamedCount;
        if (i < denseCount)
            return denseFrames ? DenseValue(*dense, i, first, second, fraction) : 0.0f;
        i -= denseCount;
        return i < constantCount ? constants[i] : 0.0f;
    }
};

// Brings the clip's streamed cache to the time, as EvaluateClip does.
void BeginClipReader(const Clip& clip, float time, ClipMemory& memory, uint32_t room, ClipReader& reader);
// One curve by its number; 0 for a number past the clip's curves.
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index);

uint32_t ClipCurveCount(const Clip& clip);

// Clips arrive in downloaded bundles: every key's curve index below the
// streamed curve count, every block inside the data, dense frames at least
// 1 with frames × curves samples. False names the fault.
bool ValidateClip(const Clip& clip, const char** fault);
// The clip and its value table: every m_IndexArray entry −1 or below the
// clip's curve count.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, const char** fault);
// The check as a refusal: a failed check is logged with its fault.
bool AcceptClipMuscleConstant(const ClipMuscleConstant& constant);

// Builds clip data from sampled curves: a streamed curve becomes cubic
// Hermite segments between its samples (held after the last one), a dense
// curve one value per frame.
class ClipDataBuilder
{
public:
    ClipDataBuilder();
    // count samples of (time, value, slope), times ascending.
    void AddStreamedCurve(const float* times, const float* values, const float* slopes, uint32_t count);
    // frameCount values; every dense curve must give the same count.
    void AddDenseCurve(const float* frames, uint32_t frameCount, float sampleRate, float beginTime);
    void AddConstant(float value);
    // Fills the clip's streamed, dense and constant parts from the allocator.
    bool Build(Clip& clip, memory::Allocator& allocator) const;

private:
    struct Key
    {
        float time;
        uint32_t curve;
        float k[4];
    };
    DynamicArray<Key> m_Keys;
    uint32_t m_StreamedCount = 0;
    DynamicArray<float> m_Dense; // curve after curve while building
    uint32_t m_DenseCount = 0;
    int32_t m_FrameCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    DynamicArray<float> m_Constants;
};
} // namespace tavrine
