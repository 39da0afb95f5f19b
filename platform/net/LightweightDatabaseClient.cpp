/*
 * Turns database cells, tables and requests into bit stream fields and back, and sends update,
 * remove and query requests through a Peer. Each request opens with one shared header, which
 * ReadDatabaseRequestHeader reads back in the same order, followed by the fields of that request.
 * Strings and byte blocks travel as a 32-bit length and then the bytes. Nothing in the stream
 * names the fields, so a writer and its reader must change together. Readers stop at the first
 * field that is short or unknown, and their output may then be partly filled.
 */
#include "platform/net/LightweightDatabaseClient.h"

#include <cstring>

namespace qnet
{
namespace
{
// Rounds down: up to seven leftover bits do not count as a byte.
uint32_t UnreadBytes(const BitStream& in)
{
    return in.GetNumberOfUnreadBits() / 8;
}

bool ReadBlock(BitStream& in, std::vector<uint8_t>& bytes)
{
    uint32_t length = 0;
    // The length comes from the sender, so it is compared with the bytes really left before the
    // buffer is sized by it.
    if (!in.Read(length) || length > UnreadBytes(in))
        return false;
    bytes.resize(length);
    // An empty block skips the aligned read, which could only move to the next byte boundary; the
    // fields in these formats are whole bytes, so the position is already there.
    return length == 0 || in.ReadAlignedBytes(bytes.data(), length);
}

// The array reference accepts exactly three version bytes, so a shorter array does not compile.
void WriteHeader(BitStream& out, uint8_t id, const std::string& table, const uint8_t (&version)[3],
                 const std::string& password)
{
    out.Write<uint8_t>(id);
    WriteDatabaseString(out, table);
    out.WriteAlignedBytes(version, 3);
    WriteDatabaseString(out, password);
}
} // namespace

void DatabaseCell::SetNumber(double value)
{
    Clear();
    isEmpty = false;
    type = kCellNumber;
    number = value;
}

void DatabaseCell::SetText(const std::string& value)
{
    Clear();
    isEmpty = false;
    type = kCellText;
    text = value;
}

// The data must not point into this cell's own bytes, as the vector cannot be assigned from a
// range of itself.
void DatabaseCell::SetBytes(const uint8_t* data, size_t length)
{
    Clear();
    isEmpty = false;
    type = kCellBytes;
    bytes.assign(data, data + length);
}

// Empty cells are equal when their types match, whatever values they still hold. Numbers compare
// as doubles, so a NaN cell differs even from itself.
bool DatabaseCell::operator==(const DatabaseCell& o) const
{
    if (isEmpty != o.isEmpty || type != o.type)
        return false;
    if (isEmpty)
        return true;
    switch (type)
    {
    case kCellNumber:
        return number == o.number;
    case kCellText:
        return text == o.text;
    default:
        return bytes == o.bytes;
    }
}

void WriteDatabaseString(BitStream& out, const std::string& text)
{
    // "ab" takes six bytes on a byte boundary: four for the length 2, then the text. No terminator
    // is sent, and NULs inside the text are kept.
    out.Write<uint32_t>(uint32_t(text.size()));
    out.WriteAlignedBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool ReadDatabaseString(BitStream& in, std::string& text)
{
    // Reading into a separate buffer leaves the caller's text as it was when the block is cut
    // short.
    std::vector<uint8_t> bytes;
    if (!ReadBlock(in, bytes))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Writes the value alone. The caller writes the presence and type bytes first, since the reader
// needs the type to know which value follows.
void WriteDatabaseValue(BitStream& out, const DatabaseCell& cell)
{
    switch (cell.type)
    {
    case kCellNumber:
        out.Write<double>(cell.number);
        break;
    case kCellText:
        WriteDatabaseString(out, cell.text);
        break;
    default:
        out.Write<uint32_t>(uint32_t(cell.bytes.size()));
        out.WriteAlignedBytes(cell.bytes.data(), cell.bytes.size());
        break;
    }
}

bool ReadDatabaseValue(BitStream& in, uint8_t type, DatabaseCell& cell)
{
    cell.Clear();
    cell.type = type;
    bool ok = false;
    switch (type)
    {
    case kCellNumber:
        ok = in.Read(cell.number);
        break;
    case kCellText:
        ok = ReadDatabaseString(in, cell.text);
        break;
    case kCellBytes:
        ok = ReadBlock(in, cell.bytes);
        break;
    default:
        // The size of an unknown kind cannot be known, so it cannot be skipped and the read ends
        // here.
        return false;
    }
    // A value that was cut short leaves the cell marked empty, though its type is already set.
    cell.isEmpty = !ok;
    return ok;
}

void WriteDatabaseTable(BitStream& out, const DatabaseTable& table)
{
    out.Write<uint16_t>(uint16_t(table.columns.size()));
    for (const auto& column : table.columns)
    {
        WriteDatabaseString(out, column.first);
        out.Write<uint8_t>(column.second);
    }
    out.Write<uint32_t>(uint32_t(table.rows.size()));
    for (const DatabaseRow& row : table.rows)
    {
        out.Write<uint32_t>(row.rowId);
        for (size_t c = 0; c < table.columns.size(); ++c)
        {
            // Each row gets exactly one entry per column. With three columns and one filled cell,
            // that cell is followed by two zero presence bytes; cells beyond the last column are
            // not sent.
            const DatabaseCell* cell = c < row.cells.size() ? &row.cells[c] : nullptr;
            bool present = cell != nullptr && !cell->isEmpty;
            out.Write<uint8_t>(present ? 1 : 0);
            if (present)
            {
                out.Write<uint8_t>(cell->type);
                WriteDatabaseValue(out, *cell);
            }
        }
    }
}

bool ReadDatabaseTable(BitStream& in, DatabaseTable& table)
{
    table = DatabaseTable();
    uint16_t columns = 0;
    // Every column takes at least 5 bytes and every row at least 4 plus a
    // byte a column, so a count the bytes cannot hold ends the read first.
    if (!in.Read(columns) || columns > UnreadBytes(in) / 5)
        return false;
    table.columns.resize(columns);
    for (auto& column : table.columns)
        if (!ReadDatabaseString(in, column.first) || !in.Read(column.second))
            return false;
    uint32_t rows = 0;
    // The product is taken in 64 bits: 2^29 rows of 4 columns need 2^32 bytes, which would wrap to
    // 0 in 32 bits and pass the test.
    if (!in.Read(rows) || uint64_t(rows) * (4 + columns) > UnreadBytes(in))
        return false;
    table.rows.resize(rows);
    for (DatabaseRow& row : table.rows)
    {
        if (!in.Read(row.rowId))
            return false;
        row.cells.resize(columns);
        for (DatabaseCell& cell : row.cells)
        {
            uint8_t present = 0;
            if (!in.Read(present))
                return false;
            // An absent cell has no type or value bytes, so the cell stays as it was constructed.
            if (present == 0)
                continue;
            // The type is read for each cell and is not compared with the type of its column.
            uint8_t type = 0;
            if (!in.Read(type) || !ReadDatabaseValue(in, type, cell))
                return false;
        }
    }
    return true;
}

bool ReadDatabaseRequestHeader(BitStream& in, DatabaseRequestHeader& header)
{
    // Stops at the first field that fails, so the fields before it may already be filled.
    return in.Read(header.id) && ReadDatabaseString(in, header.table) && in.ReadAlignedBytes(header.version, 3) &&
           ReadDatabaseString(in, header.password);
}

bool LightweightDatabaseClient::UpdateRow(Peer& peer, const std::string& table, const uint8_t (&version)[3],
                                          const std::string& password, uint8_t updateMode, bool hasRowId,
                                          uint32_t rowId, const std::vector<DatabaseNamedCell>& cells,
                                          const SystemAddress& address, bool broadcast)
{
    BitStream out;
    WriteHeader(out, kIdDatabaseUpdateRow, table, version, password);
    out.Write<uint8_t>(updateMode);
    out.Write<uint8_t>(hasRowId ? 1 : 0);
    // The id slot is written even without a row id, so the fields after it keep their places; the
    // flag before it tells the two cases apart.
    out.Write<uint32_t>(hasRowId ? rowId : kDatabaseNoRowId);
    out.Write<uint16_t>(uint16_t(cells.size()));
    for (const DatabaseNamedCell& named : cells)
    {
        WriteDatabaseString(out, named.name);
        out.Write<uint8_t>(named.cell.isEmpty ? 0 : 1);
        if (!named.cell.isEmpty)
        {
            out.Write<uint8_t>(named.cell.type);
            WriteDatabaseValue(out, named.cell);
        }
    }
    // The result is that of Send alone and says nothing about whether the row was changed.
    return peer.Send(out, kHighPriority, kReliableOrdered, 0, address, broadcast);
}

bool LightweightDatabaseClient::RemoveRow(Peer& peer, const std::string& table, const uint8_t (&version)[3],
                                          const std::string& password, uint32_t rowId, const SystemAddress& address,
                                          bool broadcast)
{
    BitStream out;
    WriteHeader(out, kIdDatabaseRemoveRow, table, version, password);
    out.Write<uint32_t>(rowId);
    return peer.Send(out, kHighPriority, kReliableOrdered, 0, address, broadcast);
}

bool LightweightDatabaseClient::QueryTable(Peer& peer, const std::string& table, const uint8_t (&version)[3],
                                           const std::string& password, const SystemAddress& address,
                                           bool broadcast)
{
    BitStream out;
    // A query has no fields of its own; the header is the whole message.
    WriteHeader(out, kIdDatabaseQueryTable, table, version, password);
    return peer.Send(out, kHighPriority, kReliableOrdered, 0, address, broadcast);
}
} // namespace qnet
