// Setting, sorting and flattening the keys of a gradient. Every integer step is
// fixed: the particle system's samplers rely on the exact table values.
#include "runtime/core/math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
const uint32_t kMaxTime = 65535;
const uint32_t kMaxChannel = 255;

// Stable for equal keys, and cheap for the handful of entries a gradient has.
template<class OutOfOrder, class SwapWithNext>
void GnomeSort(int count, OutOfOrder outOfOrder, SwapWithNext swapWithNext)
{
    int j = 0;
    while (j + 1 < count)
    {
        if (outOfOrder(j))
        {
            swapWithNext(j);
            j = j > 0 ? j - 1 : j + 1;
        }
        else
            ++j;
    }
}

// Sorts a key list by its times; swapValues moves the keys' values along.
template<class SwapValues>
void SortKeysByTime(uint16_t* times, int count, SwapValues swapValues)
{
    GnomeSort(
        count, [times](int j) { return times[j] > times[j + 1]; },
        [times, &swapValues](int j) {
            std::swap(times[j], times[j + 1]);
            swapValues(j, j + 1);
        });
}

int ClampKeyCount(int count)
{
    return std::clamp(count, 0, Gradient::kMaxKeys);
}

// The span of a key list that holds time t (clamped to the keys' range): the
// index of its upper key and the fraction f in 0..256 across it. The keys'
// times may come unsorted from a file; the unsigned arithmetic then gives some
// fraction but never leaves the list.
int FindSpan(const uint16_t* times, int count, uint32_t t, uint32_t& fraction)
{
    t = std::min(std::max(t, (uint32_t)times[0]), (uint32_t)times[count - 1]);
    int i = 1;
    while (i < count - 1 && times[i] < t)
        ++i;
    uint32_t span = (uint32_t)times[i] - (uint32_t)times[i - 1];
    if (span == 0)
        span = 1;
    fraction = (((t - (uint32_t)times[i - 1]) << 16) / span) >> 8;
    return i;
}
} // namespace

uint32_t Gradient::Quantize(float value, uint32_t maxValue)
{
    if (!(value > 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        return maxValue;
    return (uint32_t)(value * (float)maxValue + 0.5f);
}

void Gradient::SetDefaultKeys()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = PackedColor32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = m_Keys[1] = PackedColor32(255, 255, 255, 255);
    m_ColorTimes[1] = m_AlphaTimes[1] = (uint16_t)kMaxTime;
    m_NumColorKeys = m_NumAlphaKeys = (uint8_t)kMinKeys;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    int n = keys != nullptr ? ClampKeyCount(count) : 0;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = (uint8_t)Quantize(keys[i].color.r, kMaxChannel);
        m_Keys[i].g = (uint8_t)Quantize(keys[i].color.g, kMaxChannel);
        m_Keys[i].b = (uint8_t)Quantize(keys[i].color.b, kMaxChannel);
        m_ColorTimes[i] = (uint16_t)Quantize(keys[i].time, kMaxTime);
    }
    m_NumColorKeys = (uint8_t)n;
    if (n >= kMinKeys)
    {
        SortKeysByTime(m_ColorTimes, n, [this](int a, int b) {
            std::swap(m_Keys[a].r, m_Keys[b].r);
            std::swap(m_Keys[a].g, m_Keys[b].g);
            std::swap(m_Keys[a].b, m_Keys[b].b);
        });
    }
    else
        PadColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    int n = keys != nullptr ? ClampKeyCount(count) : 0;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = (uint8_t)Quantize(keys[i].alpha, kMaxChannel);
        m_AlphaTimes[i] = (uint16_t)Quantize(keys[i].time, kMaxTime);
    }
    m_NumAlphaKeys = (uint8_t)n;
    if (n >= kMinKeys)
        SortKeysByTime(m_AlphaTimes, n, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    else
        PadAlphaKeys();
}

void Gradient::SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys,
                       int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

// Whatever slot 0 holds (even with no key given) covers the whole range.
void Gradient::PadColorKeys()
{
    m_NumColorKeys = (uint8_t)kMinKeys;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = (uint16_t)kMaxTime;
}

void Gradient::PadAlphaKeys()
{
    m_NumAlphaKeys = (uint8_t)kMinKeys;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = (uint16_t)kMaxTime;
}

void Gradient::ValidateAfterRead()
{
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = (uint8_t)kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = (uint8_t)kMaxKeys;
    if (m_NumColorKeys < kMinKeys)
        PadColorKeys();
    if (m_NumAlphaKeys < kMinKeys)
        PadAlphaKeys();
}

void Gradient::BuildOptimized(OptimizedGradient& out) const
{
    // Counts stay within 0..8 here whatever the gradient holds, so the merged
    // list never outgrows the table's sixteen entries.
    const int colorCount = ClampKeyCount(m_NumColorKeys);
    const int alphaCount = ClampKeyCount(m_NumAlphaKeys);

    uint32_t* times = out.m_Times;
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        times[n++] = m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        times[n++] = m_AlphaTimes[i];

    for (int i = 0; i < n - 1; ++i)
    {
        int j = i + 1;
        while (j < n)
        {
            if (times[j] == times[i])
            {
                --n;
                std::swap(times[j], times[n]);
            }
            else
                ++j;
        }
    }
    GnomeSort(n, [times](int j) { return times[j] > times[j + 1]; },
              [times](int j) { std::swap(times[j], times[j + 1]); });

    // Merged times are exact key times, so no float round trip is needed for them.
    for (int k = 0; k < n; ++k)
    {
        const uint32_t t = times[k];
        uint32_t color = 0x00FFFFFFu;
        uint32_t alpha = 255;
        if (colorCount >= kMinKeys)
        {
            uint32_t f;
            int i = FindSpan(m_ColorTimes, colorCount, t, f);
            const uint32_t a = m_Keys[i - 1].GetUInt32();
            const uint32_t b = m_Keys[i].GetUInt32();
            const uint32_t rb = (a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * f) >> 8);
            const uint32_t ga = (a & 0xFF00FF00u) + ((((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8)) * f);
            color = (rb & 0x00FF00FFu) | (ga & 0x0000FF00u);
            alpha = ga >> 24;
        }
        if (alphaCount >= kMinKeys)
        {
            uint32_t f;
            int i = FindSpan(m_AlphaTimes, alphaCount, t, f);
            const uint32_t a0 = m_Keys[i - 1].a;
            const uint32_t a1 = m_Keys[i].a;
            alpha = (a0 + (((a1 - a0) * f) >> 8)) & 0xFFu;
        }
        out.m_Colors[k] = color | (alpha << 24);
    }

    out.m_Count = (uint32_t)n;
    for (int i = 1; i < n; ++i)
    {
        uint32_t span = times[i] - times[i - 1];
        out.m_Multipliers[i] = 0x1000000u / (span != 0 ? span : 1) + 1;
    }
}
