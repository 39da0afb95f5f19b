// Vertex input wiring.
#include "runtime/gfx/ShaderChannelBinding.h"

#include <cstring>

namespace
{
// Default slot per source channel, in channel order.
const int kDefaultSlots[kShaderChannelCount] = {
    kVertexInputPosition, kVertexInputNormal, kVertexInputColor,
    kVertexInputTexCoord0, kVertexInputTexCoord1, kVertexInputTangent,
};

// A source outside the default table matches no slot; the range test comes first because it guards
// the array read.
bool IsDefaultPair(int source, int slot)
{
    return source >= 0 && source < kShaderChannelCount && kDefaultSlots[source] == slot;
}
} // namespace

ShaderChannelBinding::ShaderChannelBinding() : m_TargetMask(0), m_SourceMask(0), m_DirectlyWired(1)
{
    // memset sets single bytes, which fits only while each entry is one int8_t wide.
    std::memset(m_Channels, kShaderChannelNone, sizeof(m_Channels));
}

int ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel source)
{
    return (source >= 0 && source < kShaderChannelCount) ? kDefaultSlots[source] : kVertexInputNone;
}

bool ShaderChannelBinding::Bind(ShaderChannel source, int slot)
{
    // The slot byte array has 29 entries: a larger slot number from shader
    // text would write past it.
    if (slot < 0 || slot >= kVertexInputSlotCount || source < 0 || source > 127)
        return false;
    if (slot != kVertexInputNone)
    {
        m_Channels[slot] = int8_t(source);
        m_TargetMask |= 1u << slot;
    }
    // Shifting a 32-bit value by 32 or more is undefined, so sources 32 to 127 feed their slot
    // without a mask bit.
    if (source < 32)
        m_SourceMask |= 1u << source;
    // Bind only ever lowers the flag: normals wired to kVertexInputTexCoord0 clear it, and a later
    // default pair does not raise it.
    if (m_DirectlyWired && !IsDefaultPair(source, slot))
        m_DirectlyWired = 0;
    return true;
}

bool ShaderChannelBinding::Unbind(int slot)
{
    if (slot < 0 || slot >= kVertexInputSlotCount)
        return false;
    m_TargetMask &= ~(1u << slot);
    m_Channels[slot] = kShaderChannelNone;
    // The removed pair may have been the last non-default one, which only a rescan of the slots
    // can tell.
    RecomputeDirectlyWired();
    return true;
}

void ShaderChannelBinding::RecomputeDirectlyWired()
{
    for (int slot = 0; slot < kVertexInputSlotCount; ++slot)
    {
        // Unbound slots are skipped, so an empty binding counts as directly wired.
        if (m_Channels[slot] != kShaderChannelNone && !IsDefaultPair(m_Channels[slot], slot))
        {
            m_DirectlyWired = 0;
            return;
        }
    }
    m_DirectlyWired = 1;
}
