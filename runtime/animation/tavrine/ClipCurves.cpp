// Streamed, dense and constant curve evaluation, the check of stored clip
// data and the builder of clip data from sampled curves.
#include "runtime/animation/tavrine/ClipCurves.h"

#include "runtime/core/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavrine
{
namespace
{
// Reads animation curves from three stores laid end to end in one index space: streamed curves
// first, then dense, then constant. A streamed clip is a run of blocks in ascending time, each a
// time word, a key count and five words per key (curve index and four coefficients). The cache in
// the clip's memory holds the latest key of each streamed curve, so forward play only consumes new
// blocks, while a step back replays from the first. Clip memory is made only for clips that pass
// the check, and the builder at the end writes the same layout the readers walk.
const uint32_t kBlockHeaderBytes = 8;
const uint32_t kKeyBytes = 20;

// Copies the bits unchanged, so the word 0x3F800000 reads as 1.0; a copy rather than a pointer
// cast keeps within the aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

uint32_t FloatAsWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}

// Back to the state of a new cache: keys of later blocks must not apply to
// a time before their block.
void Rewind(StreamedClipCache& cache)
{
    // With both times at minus infinity the inline forward test cannot pass, so the next ordinary
    // read is sent to the walk. The curve count must be set before this runs, as it gives the
    // number of quads to clear.
    cache.m_Time = -std::numeric_limits<float>::infinity();
    cache.m_NextBlockTime = -std::numeric_limits<float>::infinity(); // (not known until a walk)
    cache.m_ReadPosition = 0;
    for (uint32_t q = 0, n = StreamedKeyQuadCount(cache.m_CurveCount); q < n; ++q)
        cache.m_Keys[q] = StreamedKeyQuad();
}

// Consumes the blocks at or before t. A time earlier than the cached one (or
// not a number) starts again from the first block. The caller has taken the
// usual step of forward play, a time within the current keys.
__attribute__((noinline)) void WalkStreamedCache(const StreamedClip& streamed, float t, StreamedClipCache& cache)
{
    // An infinite time lands here on every repeat, because no next block time lies above it and
    // the inline test fails.
    if (t == cache.m_Time)
        return;
    // The negated comparison is also true when either time is not a number, so a cache left at
    // such a time recovers on the next read. With blocks at 0, 1 and 2, a read at 1.5 consumes the
    // first two and a later read at 0.5 starts over.
    if (!(t >= cache.m_Time))
        Rewind(cache);
    const uint32_t* words = streamed.data.begin();
    const uint32_t bytes = streamed.data.size() * 4;
    while (cache.m_ReadPosition + kBlockHeaderBytes <= bytes)
    {
        const uint32_t* block = words + cache.m_ReadPosition / 4;
        if (!(WordAsFloat(block[0]) <= t))
            break;
        const float blockTime = WordAsFloat(block[0]);
        const uint32_t keyCount = block[1];
        // The product is taken in 64 bits so that a huge key count cannot wrap and seem to fit.
        // The subtraction cannot go below zero because the loop condition has already made room
        // for the header.
        if ((uint64_t)keyCount * kKeyBytes > bytes - cache.m_ReadPosition - kBlockHeaderBytes)
            break;
        const uint32_t* key = block + 2;
        for (uint32_t k = 0; k < keyCount; ++k, key += 5)
        {
            // The index picks a place in m_Keys, which has room for m_CurveCount curves only; a
            // key outside it is passed over while the loop still steps to the next one.
            if (key[0] >= cache.m_CurveCount)
                continue;
            // Keys are kept four curves to a quad, one lane each, so that four can be evaluated at
            // once: curve 6 goes to quad 1, lane 2. A later key of the same curve overwrites the
            // earlier one.
            StreamedKeyQuad& quad = cache.m_Keys[key[0] / 4];
            const uint32_t lane = key[0] % 4;
            quad.m_Time[lane] = blockTime;
            for (int c = 0; c < 4; ++c)
                quad.m_Coefficients[c][lane] = WordAsFloat(key[1 + c]);
        }
        // A block with two keys moves the position on by 8 + 2 × 20 = 48 bytes. The position stays
        // a multiple of 4, which the division into words relies on.
        cache.m_ReadPosition += kBlockHeaderBytes + keyCount * kKeyBytes;
        ++cache.m_BlocksRead;
    }
    cache.m_Time = t;
    // A block the walk stopped before for its time is the next one; one that
    // does not fit (or none) is never consumed.
    cache.m_NextBlockTime = std::numeric_limits<float>::infinity();
    if (cache.m_ReadPosition + kBlockHeaderBytes <= bytes)
    {
        const uint32_t* block = words + cache.m_ReadPosition / 4;
        const float blockTime = WordAsFloat(block[0]);
        if ((uint64_t)block[1] * kKeyBytes <= bytes - cache.m_ReadPosition - kBlockHeaderBytes && blockTime > t)
            cache.m_NextBlockTime = blockTime;
    }
}

// (the forward step within the current keys is inline: every leaf takes it every frame)
inline void UpdateStreamedCache(const StreamedClip& streamed, float t, StreamedClipCache& cache)
{
    // The strict upper bound matters: a time equal to the next block's must take the walk, since
    // that block's keys already apply then.
    if (t >= cache.m_Time && t < cache.m_NextBlockTime)
        cache.m_Time = t;
    else
        WalkStreamedCache(streamed, t, cache);
}

// The time streamed curves are read at: a time before the first block (or
// not a number) holds the first block's keys, where no key would apply yet.
float StreamedReadTime(const StreamedClip& streamed, float t)
{
    // Without a whole header there is no first block time to hold to.
    if (streamed.data.size() * 4 < kBlockHeaderBytes)
        return t;
    const float first = WordAsFloat(streamed.data.begin()[0]);
    return t >= first || !(first == first) ? t : first;
}

// The two frames around t and the fraction between them; times before the
// first frame extrapolate from the first two, times after the last hold it.
void DenseFrames(const DenseClip& dense, float t, uint32_t& first, uint32_t& second, float& fraction)
{
    // At 30 samples per second from begin time 0, a time of 0.05 gives x = 1.5: frames 1 and 2,
    // fraction 0.5. The caller must have checked that there is at least one frame, or lastFrame
    // wraps.
    const float x = (t - dense.m_BeginTime) * dense.m_SampleRate;
    float whole = 0.0f;
    fraction = std::modf(x, &whole);
    // The last frame as a float may round up past it for very long clips:
    // the frame is clamped again as an integer.
    const uint32_t lastFrame = dense.m_FrameCount - 1;
    const float last = (float)lastFrame;
    auto clampFrame = [&](float frame) {
        // Written so that a frame that is not a number also becomes 0, since converting it to an
        // integer would be undefined.
        if (!(frame >= 0.0f))
            return 0u;
        return frame > last ? lastFrame : std::min((uint32_t)frame, lastFrame);
    };
    // Just before the start, x = -0.25 gives frames 0 and 1 with the fraction -0.25. From x = -1
    // downwards both frames are 0, and past the end both are the last, so the fraction no longer
    // matters.
    first = clampFrame(whole);
    second = clampFrame(whole + 1.0f);
    if (!std::isfinite(fraction))
        fraction = 0.0f;
}


// Gives back false so that a check can record its fault and fail in one statement; the text is a
// literal, so the pointer stays valid after the check returns.
bool ClipFault(const char** fault, const char* what)
{
    if (fault != nullptr)
        *fault = what;
    return false;
}
} // namespace

// Returns null for a refused clip or a failed allocation, and frees the record if its keys cannot
// be had. The memory fits this clip alone, because the key quads and the constant count come from
// its curve counts.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalValueCount, memory::Allocator& allocator)
{
    const char* fault = nullptr;
    if (!ValidateClip(clip, &fault))
    {
        LogStringFormat(kLogModeError, 0, "Clip refused: %s", fault);
        return nullptr;
    }
    ClipMemory* memory = CreateRecords<ClipMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (streamed != 0)
    {
        memory->m_StreamedCache.m_Keys = CreateRecords<StreamedKeyQuad>(allocator, StreamedKeyQuadCount(streamed));
        if (memory->m_StreamedCache.m_Keys == nullptr)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
    }
    memory->m_StreamedCache.m_CurveCount = streamed;
    Rewind(memory->m_StreamedCache);
    const uint64_t curves = (uint64_t)streamed + clip.m_DenseClip.m_CurveCount;
    // Constants fill what the wanted total leaves after the other curves: a total of 10 with 4
    // streamed and 3 dense curves gives 3. A total below the curve count gives 0 instead of
    // wrapping, and the next line keeps the count within the stored constants.
    memory->m_ConstantCount = totalValueCount > curves ? (uint32_t)(totalValueCount - curves) : 0;
    memory->m_ConstantCount = std::min(memory->m_ConstantCount, clip.m_ConstantClip.data.size());
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_StreamedCache.m_Keys);
    allocator.Deallocate(memory);
}

// A count of 0 gives a valid output with null values, so null means only that an allocation
// failed.
ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator)
{
    ClipOutput* output = CreateRecords<ClipOutput>(allocator, 1);
    if (output == nullptr)
        return nullptr;
    if (count != 0)
    {
        output->m_Values = CreateRecords<float>(allocator, count);
        if (output->m_Values == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->m_Count = count;
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

// Summed in 64 bits and held at the 32-bit maximum, so that a sum too large cannot wrap to a small
// count.
uint32_t ClipCurveCount(const Clip& clip)
{
    const uint64_t count =
        (uint64_t)clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.data.size();
    return count > UINT32_MAX ? UINT32_MAX : (uint32_t)count;
}

// Readies a read of up to room values by sharing the room out in curve order: with room 5, 4
// streamed and 3 dense curves, the reader gets 4, 1 and 0 constants. The reader borrows the
// cache's keys and the clip's constants, so it must be used before the same memory is read at
// another time.
void BeginClipReader(const Clip& clip, float time, ClipMemory& memory, uint32_t room, ClipReader& reader)
{
    // (every field is set once: no zero fill first)
    reader.time = StreamedReadTime(clip.m_StreamedClip, time);
    reader.streamedCount = std::min(memory.m_StreamedCache.m_CurveCount, room);
    reader.keys = nullptr;
    if (reader.streamedCount != 0)
    {
        UpdateStreamedCache(clip.m_StreamedClip, reader.time, memory.m_StreamedCache);
        reader.keys = memory.m_StreamedCache.m_Keys;
    }
    room -= reader.streamedCount;
    const DenseClip& dense = clip.m_DenseClip;
    reader.dense = &dense;
    reader.denseCount = std::min(dense.m_CurveCount, room);
    // Kept apart from denseCount, so curves without frames still take up their places and the
    // constants after them do not shift.
    reader.denseFrames = reader.denseCount != 0 && dense.m_FrameCount > 0;
    reader.first = reader.second = 0;
    reader.fraction = 0.0f;
    // Dense curves take the time as given, not the one held to the first streamed block.
    if (reader.denseFrames)
        DenseFrames(dense, time, reader.first, reader.second, reader.fraction);
    room -= reader.denseCount;
    reader.constantCount = std::min({ memory.m_ConstantCount, room, clip.m_ConstantClip.data.size() });
    reader.constants = clip.m_ConstantClip.data.begin();
}

// Writes at most m_Count values. Entries beyond the clip's own curves keep what they held.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output)
{
    ClipReader reader;
    BeginClipReader(clip, time, memory, output.m_Count, reader);
    float* out = output.m_Values;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Only whole groups of four go through here; the scalar loop finishes the rest, so 6 curves
    // make one group and two single reads. Without SSE2 the scalar loop does them all.
    const __m128 at = _mm_set1_ps(reader.time);
    for (; i + 4 <= reader.streamedCount; i += 4)
        _mm_storeu_ps(out + i, StreamedValues4(reader.keys[i / 4], at));
#endif
    for (; i < reader.streamedCount; ++i)
        out[i] = StreamedValue(reader.keys, i, reader.time);
    out += reader.streamedCount;
    // (a dense clip without frames leaves its part of the output as it was)
    for (uint32_t c = 0; reader.denseFrames && c < reader.denseCount; ++c)
        out[c] = DenseValue(clip.m_DenseClip, c, reader.first, reader.second, reader.fraction);
    out += reader.denseCount;
    if (reader.constantCount != 0)
        std::memcpy(out, reader.constants, reader.constantCount * sizeof(float));
}

// Reads one curve by its index in the shared order, taking off each store's count in turn: with 4
// streamed and 3 dense curves, index 8 is constant 1. An index past the end, or a dense curve
// without frames, gives 0. It moves the same cache as a whole evaluation, so mixing times between
// the two can cause replays.
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index)
{
    const uint32_t streamed = memory.m_StreamedCache.m_CurveCount;
    if (index < streamed)
    {
        const float at = StreamedReadTime(clip.m_StreamedClip, time);
        UpdateStreamedCache(clip.m_StreamedClip, at, memory.m_StreamedCache);
        return StreamedValue(memory.m_StreamedCache.m_Keys, index, at);
    }
    index -= streamed;
    const DenseClip& dense = clip.m_DenseClip;
    if (index < dense.m_CurveCount)
    {
        if (dense.m_FrameCount <= 0)
            return 0.0f;
        uint32_t first, second;
        float fraction;
        DenseFrames(dense, time, first, second, fraction);
        return DenseValue(dense, index, first, second, fraction);
    }
    index -= dense.m_CurveCount;
    return index < clip.m_ConstantClip.data.size() ? clip.m_ConstantClip.data[index] : 0.0f;
}

// Steps through the blocks as the walk does, but fails where the walk would stop or skip. The
// fault may be null when the caller needs only the answer.
bool ValidateClip(const Clip& clip, const char** fault)
{
    const StreamedClip& streamed = clip.m_StreamedClip;
    const uint32_t* words = streamed.data.begin();
    const uint64_t bytes = (uint64_t)streamed.data.size() * 4;
    uint64_t position = 0;
    while (position < bytes)
    {
        if (position + kBlockHeaderBytes > bytes)
            return ClipFault(fault, "a streamed block header runs past the clip data");
        const uint32_t* block = words + position / 4;
        const uint64_t keyBytes = (uint64_t)block[1] * kKeyBytes;
        if (keyBytes > bytes - position - kBlockHeaderBytes)
            return ClipFault(fault, "a streamed block's keys run past the clip data");
        for (uint32_t k = 0; k < block[1]; ++k)
            if (block[2 + 5 * k] >= streamed.curveCount)
                return ClipFault(fault, "a streamed key names a curve past the streamed curve count");
        position += kBlockHeaderBytes + keyBytes;
    }
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount != 0)
    {
        if (dense.m_FrameCount < 1)
            return ClipFault(fault, "a dense clip has curves but no frame");
        // Sample lookups go by frame × curve count + curve, so the array must hold exactly that
        // product; it is formed in 64 bits so that it cannot wrap to a matching size.
        if ((uint64_t)dense.m_FrameCount * dense.m_CurveCount != dense.m_SampleArray.size())
            return ClipFault(fault, "a dense clip does not hold frames times curves samples");
    }
    else if (dense.m_SampleArray.size() != 0)
        return ClipFault(fault, "a dense clip without curves holds samples");
    return true;
}

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, const char** fault)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return ClipFault(fault, "the clip constant has no clip");
    if (!ValidateClip(*clip, fault))
        return false;
    // Times and import options go into every frame's motion: one that is
    // not finite would make a character's accumulated position NaN for good.
    for (const float value : { constant.m_StartTime, constant.m_StopTime, constant.m_OrientationOffsetY,
                               constant.m_Level, constant.m_CycleOffset })
        if (!std::isfinite(value))
            return ClipFault(fault, "a clip time or import option is not finite");
    // Signed 64 bits hold any curve count, so an index of -1 compares as less than it rather than
    // turning into a huge unsigned value.
    const int64_t curves = ClipCurveCount(*clip);
    for (int i = 0; i < ClipMuscleConstant::kIndexArrayCapacity; ++i)
    {
        const int32_t index = constant.m_IndexArray[i];
        if (index < -1 || index >= curves)
            return ClipFault(fault, "a value's curve index lies past the clip's curves");
    }
    return true;
}

bool AcceptClipMuscleConstant(const ClipMuscleConstant& constant)
{
    const char* fault = nullptr;
    if (ValidateClipMuscleConstant(constant, &fault))
        return true;
    LogStringFormat(kLogModeError, 0, "Clip constant refused: %s", fault);
    return false;
}

// ---- builder -------------------------------------------------------------------

ClipDataBuilder::ClipDataBuilder() : m_Keys(kMemAnimation), m_Dense(kMemAnimation), m_Constants(kMemAnimation) {}

// Turns each segment into a cubic in the time since its key, highest power first, that meets both
// values and slopes. Keys at 0 and 2 with values 0 and 4 and flat slopes give -1, 3, 0, 0, and at
// 2 that is -8 + 12 = 4. The last key has only its value, so the curve holds it from there. Times
// must strictly increase, as their difference is divided by.
void ClipDataBuilder::AddStreamedCurve(const float* times, const float* values, const float* slopes, uint32_t count)
{
    const uint32_t curve = m_StreamedCount++;
    for (uint32_t i = 0; i < count; ++i)
    {
        Key key{ times[i], curve, { 0, 0, 0, values[i] } };
        if (i + 1 < count)
        {
            const float dt = times[i + 1] - times[i];
            const float slope = (values[i + 1] - values[i]) / dt;
            key.k[0] = (slopes[i] + slopes[i + 1] - 2.0f * slope) / (dt * dt);
            key.k[1] = (3.0f * slope - 2.0f * slopes[i] - slopes[i + 1]) / dt;
            key.k[2] = slopes[i];
        }
        m_Keys.push_back(key);
    }
}

// Frame count, rate and begin time are shared by all dense curves and the latest call sets them,
// so each curve must be added with the same ones.
void ClipDataBuilder::AddDenseCurve(const float* frames, uint32_t frameCount, float sampleRate, float beginTime)
{
    m_FrameCount = (int32_t)frameCount;
    m_SampleRate = sampleRate;
    m_BeginTime = beginTime;
    for (uint32_t f = 0; f < frameCount; ++f)
        m_Dense.push_back(frames[f]);
    ++m_DenseCount;
}

void ClipDataBuilder::AddConstant(float value) { m_Constants.push_back(value); }

// Works on a sorted copy of the keys, so the builder is left as it was. When it returns false the
// clip may be partly filled.
bool ClipDataBuilder::Build(Clip& clip, memory::Allocator& allocator) const
{
    DynamicArray<Key> keys(kMemAnimation);
    for (const Key& key : m_Keys)
        keys.push_back(key);
    // Blocks are formed from neighbouring keys of equal time, so the keys must be in time order
    // first; the stable sort keeps curves added earlier ahead within a block.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    uint32_t blocks = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i].time != keys[i - 1].time)
            ++blocks;
    // Two curves with keys at 0 and 1 make 2 blocks and 4 keys: 2 × 2 + 4 × 5 = 24 words. The loop
    // below must start blocks by the same test as the count above, or it would write past the
    // array.
    const uint32_t words = blocks * 2 + (uint32_t)keys.size() * 5;
    if (!CreateBlobArray(clip.m_StreamedClip.data, words, allocator))
        return false;
    uint32_t* out = clip.m_StreamedClip.data.begin();
    uint32_t* header = nullptr;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (i == 0 || keys[i].time != keys[i - 1].time)
        {
            header = out;
            header[0] = FloatAsWord(keys[i].time);
            header[1] = 0;
            out += 2;
        }
        // The count grows as keys follow, through the header pointer kept from the block's start.
        ++header[1];
        *out++ = keys[i].curve;
        for (int c = 0; c < 4; ++c)
            *out++ = FloatAsWord(keys[i].k[c]);
    }
    clip.m_StreamedClip.curveCount = m_StreamedCount;

    DenseClip& dense = clip.m_DenseClip;
    dense.m_CurveCount = m_DenseCount;
    dense.m_FrameCount = m_DenseCount != 0 ? m_FrameCount : 0;
    dense.m_SampleRate = m_SampleRate;
    dense.m_BeginTime = m_BeginTime;
    const uint32_t samples = (uint32_t)m_Dense.size();
    if (!CreateBlobArray(dense.m_SampleArray, samples, allocator))
        return false;
    // Built curve after curve, stored frame after frame.
    for (uint32_t c = 0; c < m_DenseCount; ++c)
        for (int32_t f = 0; f < m_FrameCount; ++f)
            dense.m_SampleArray[f * m_DenseCount + c] = m_Dense[c * m_FrameCount + f];

    if (!CreateBlobArray(clip.m_ConstantClip.data, (uint32_t)m_Constants.size(), allocator))
        return false;
    // The arrays are filled in the order the values were added, so the first constant's curve
    // index is the streamed count plus the dense count.
    for (size_t i = 0; i < m_Constants.size(); ++i)
        clip.m_ConstantClip.data[i] = m_Constants[i];
    return true;
}
} // namespace tavrine
