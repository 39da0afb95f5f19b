// The occlusion data writer.
#include "testing/OcclusionDataWriter.h"

#include "platform/occlusion/OcclusionKit.h"

#include <cstring>

namespace
{
// Flattens cells, objects and portals into one binary string of 4-byte values in the host's byte
// order. Build writes a header of counts first, then the cell records, the joined object lists of
// the cells, the objects and the portals. Indices are written as given, without a range check.
void Word(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void WriteBox(std::string& out, const OcclusionDataWriter::Box& box)
{
    out.append(reinterpret_cast<const char*>(box.minimum), 12);
    out.append(reinterpret_cast<const char*>(box.maximum), 12);
}
} // namespace

std::string OcclusionDataWriter::Build() const
{
    std::string out;
    uint32_t listed = 0;
    for (const Cell& cell : cells)
        listed += uint32_t(cell.objects.size());
    Word(out, deprecated ? kOcclusionDeprecatedMagic : kOcclusionMagic);
    Word(out, uint32_t(cells.size()));
    Word(out, uint32_t(objects.size()));
    Word(out, uint32_t(portals.size()));
    Word(out, listed);
    // Each cell stores where its run begins in the joined list, so the loop after this one must
    // visit cells in the same order. Cells with 2, 0 and 3 objects get starts 0, 2 and 2.
    uint32_t first = 0;
    for (const Cell& cell : cells)
    {
        WriteBox(out, cell.box);
        Word(out, first);
        Word(out, uint32_t(cell.objects.size()));
        first += uint32_t(cell.objects.size());
    }
    for (const Cell& cell : cells)
        for (uint32_t object : cell.objects)
            Word(out, object);
    for (const Object& object : objects)
    {
        Word(out, object.userIndex);
        WriteBox(out, object.box);
    }
    for (const Portal& portal : portals)
    {
        Word(out, portal.userIndex);
        Word(out, portal.cellA);
        Word(out, portal.cellB);
        WriteBox(out, portal.box);
    }
    return out;
}
