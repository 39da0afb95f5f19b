// Which mesh channel feeds each vertex input of a program, and whether the
// wiring is the default one (so a back end can skip remapping).
#pragma once

#include "runtime/gfx/VertexChannel.h"

#include <cstdint>

class ShaderChannelBinding
{
public:
    // Nothing bound, directly wired.
    ShaderChannelBinding();

    // Feeds the input slot from the source channel; slot 0 only marks the
    // source as used. Slots come from stored shader text: a slot outside
    // 0-28 or a negative source is refused (false) and changes nothing.
    bool Bind(ShaderChannel source, int slot);
    // Slots outside 0-28 are refused. The source stays marked as used.
    bool Unbind(int slot);
    void RecomputeDirectlyWired();

    uint32_t GetTargetMask() const { return m_TargetMask; }
    uint32_t GetSourceMask() const { return m_SourceMask; }
    // The source channel feeding a slot, kShaderChannelNone when none or when
    // the slot is outside 0-28.
    ShaderChannel GetSourceForSlot(int slot) const
    {
        return slot >= 0 && slot < kVertexInputSlotCount ? ShaderChannel(m_Channels[slot]) : kShaderChannelNone;
    }
    bool IsDirectlyWired() const { return m_DirectlyWired != 0; }

    // The default slot of each source channel.
    static int DefaultSlotForChannel(ShaderChannel source);

private:
    uint32_t m_TargetMask;
    uint32_t m_SourceMask;
    int8_t m_Channels[kVertexInputSlotCount];
    uint8_t m_DirectlyWired;
};
