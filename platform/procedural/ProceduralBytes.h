// Little-endian byte cursors and the node record checks shared by the
// package reader and the linked-block reader.
#pragma once

#include "platform/procedural/ProceduralPackage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ProceduralBytes
{

// Appends values to a growing buffer. Integers are split by shifts, so the byte order does not
// depend on the host: 0x0A0B0C0D is stored as 0D 0C 0B 0A.
struct Writer
{
    std::vector<uint8_t> bytes;
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        // Copies the bit pattern, so NaN payloads and negative zero survive a round trip through
        // Reader::F32.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// Borrows the buffer, which must outlive the reader. A read that fails leaves both the position
// and the caller's variable as they were.
class Reader
{
public:
    // A null pointer counts as empty, so the first read fails instead of dereferencing it.
    Reader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(data ? size : 0) {}
    bool U32(uint32_t& v)
    {
        // The position never passes the size, so the subtraction cannot wrap. With 10 bytes and
        // position 8, 2 are left and the read fails.
        if (m_Size - m_Position < 4)
            return false;
        v = uint32_t(m_Data[m_Position]) | uint32_t(m_Data[m_Position + 1]) << 8 | uint32_t(m_Data[m_Position + 2]) << 16 |
            uint32_t(m_Data[m_Position + 3]) << 24;
        m_Position += 4;
        return true;
    }
    bool I32(int32_t& v)
    {
        uint32_t u;
        if (!U32(u))
            return false;
        v = int32_t(u);
        return true;
    }
    bool F32(float& f)
    {
        uint32_t v;
        if (!U32(v))
            return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    size_t Position() const { return m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// The order of the fields is the stored layout; ReadNode must change together with it.
inline void WriteNode(Writer& out, const ProceduralPackage::NodeRecord& node)
{
    out.U32(node.type);
    out.U32(node.source[0]);
    out.U32(node.source[1]);
    for (const ProceduralPackage::ParamRecord& param : node.params)
    {
        out.U32(param.binding);
        for (float v : param.value)
            out.F32(v);
    }
}

// Checks only that enough bytes are there, and may leave the record partly filled on failure.
// Whether the values make sense is for NodeIsSound.
inline bool ReadNode(Reader& in, ProceduralPackage::NodeRecord& node)
{
    if (!in.U32(node.type) || !in.U32(node.source[0]) || !in.U32(node.source[1]))
        return false;
    for (ProceduralPackage::ParamRecord& param : node.params)
    {
        if (!in.U32(param.binding))
            return false;
        for (float& v : param.value)
            if (!in.F32(v))
                return false;
    }
    return true;
}

// The name's offset and length are taken as stored, not compared with any table.
inline bool ReadInput(Reader& in, ProceduralPackage::InputRecord& record)
{
    if (!in.U32(record.nameOffset) || !in.U32(record.nameLength) || !in.U32(record.uid) || !in.I32(record.kind))
        return false;
    for (float& v : record.defaultValue)
        if (!in.F32(v))
            return false;
    return true;
}

// A node at index `index` among `inputCount` inputs (whose kinds `kindOf`
// answers): a known type, sources that are earlier nodes (unused ones
// kNoIndex), bindings to existing inputs (an image input only as the image
// parameter of an image-sample node, which must have one), finite constants.
template <class KindOf>
bool NodeIsSound(const ProceduralPackage::NodeRecord& node, uint32_t index, uint32_t inputCount, KindOf kindOf)
{
    using namespace ProceduralPackage;
    if (node.type >= kNodeTypeCount)
        return false;
    const uint32_t sources = NodeSourceCount(node.type);
    for (uint32_t s = 0; s < 2; ++s)
    {
        // Node 3 may read nodes 0 to 2 only, and node 0 none. This rules out cycles and lets one
        // forward pass find every source already computed.
        if (s < sources ? node.source[s] >= index : node.source[s] != kNoIndex)
            return false;
    }
    for (int p = 0; p < 4; ++p)
    {
        const ParamRecord& param = node.params[p];
        const bool imageParam = node.type == kNodeImageSample && p == 0;
        if (param.binding == kNoIndex)
        {
            if (imageParam)
                return false;
            for (float v : param.value)
                if (!std::isfinite(v))
                    return false;
            continue;
        }
        // Must come before kindOf, which is then asked only about existing inputs.
        if (param.binding >= inputCount)
            return false;
        // Comparing the two truths refuses both mistakes: an image bound to an ordinary parameter,
        // and a non-image bound to the image parameter.
        if ((kindOf(param.binding) == 5) != imageParam)
            return false;
    }
    return true;
}

} // namespace ProceduralBytes
