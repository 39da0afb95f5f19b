// Vertex channel names and sizes.
#include "runtime/gfx/VertexChannel.h"

#include <cstring>

namespace
{
// In channel order: the index of a name is its channel.
const char* const kChannelNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
// Each size is the dimension below times four bytes, so the two tables must change together: a
// normal is 3 * 4 = 12, the packed colour 1 * 4 = 4.
const int kChannelByteSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
const int kChannelDimensions[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};
} // namespace

int VertexChannelByteSize(ShaderChannel channel)
{
    // kShaderChannelNone is -1 and ends here, so a failed name lookup gives size 0 instead of a
    // read before the table.
    if (channel < 0 || channel >= kShaderChannelCount)
        return 0;
    return kChannelByteSizes[channel];
}

int DefaultChannelFormat(int channel)
{
    return channel == kShaderChannelColor ? 2 : 0;
}

int DefaultChannelDimension(int channel)
{
    if (channel < 0 || channel >= kShaderChannelCount)
        return 0;
    return kChannelDimensions[channel];
}

ShaderChannel ShaderChannelFromName(const char* name)
{
    // The whole upper-cased name must match: "texcoord1" gives channel 4, while "TEXCOORD0"
    // matches nothing and gives kShaderChannelNone.
    const EngineString upper = ToUpperCopy(name);
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (upper == kChannelNames[channel])
            return ShaderChannel(channel);
    return kShaderChannelNone;
}

EngineString ToUpperCopy(const char* text)
{
    EngineString copy(text);
    for (char& c : copy)
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
    return copy;
}
