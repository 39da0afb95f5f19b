// The lightweight database client: a plug-in through which a peer updates,
// removes and queries rows of a database server's named tables. Requests
// carry a 3-byte protocol version and a password; the server answers a query
// with 78 and the table, an unknown table with 79 and a wrong password with
// 80 (those reach the game unchanged).
//
// Wire form (ours): strings and byte blocks are a u32 length and the bytes; a
// cell is its name, a type byte (0 number as a 64-bit float, 1 text, 2 bytes)
// and the value. A table is its column count (u16) and columns (name, type),
// its row count (u32), and each row: u32 row identifier, then per column a
// presence byte and, when present, a type byte and the value.
#pragma once

#include "platform/net/BitStream.h"
#include "platform/net/Peer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qnet
{
const uint8_t kIdDatabaseUpdateRow = 75;
const uint8_t kIdDatabaseRemoveRow = 76;
const uint8_t kIdDatabaseQueryTable = 77;
const uint8_t kIdDatabaseQueryReply = 78;
const uint8_t kIdDatabaseUnknownTable = 79;
const uint8_t kIdDatabaseIncorrectPassword = 80;

enum DatabaseCellType : uint8_t
{
    kCellNumber = 0,
    kCellText = 1,
    kCellBytes = 2,
};

struct DatabaseCell
{
    bool isEmpty = true;
    uint8_t type = kCellNumber;
    double number = 0;
    std::string text;           // text cells
    std::vector<uint8_t> bytes; // byte cells
    void SetNumber(double value);
    void SetText(const std::string& value);
    void SetBytes(const uint8_t* data, size_t length);
    void Clear() { *this = DatabaseCell(); }
    bool operator==(const DatabaseCell& o) const;
};

struct DatabaseNamedCell
{
    std::string name;
    DatabaseCell cell;
};

struct DatabaseRow
{
    uint32_t rowId = 0;
    std::vector<DatabaseCell> cells; // one per column; empty when absent
};

struct DatabaseTable
{
    std::vector<std::pair<std::string, uint8_t>> columns;
    std::vector<DatabaseRow> rows;
};

const uint8_t kDatabaseUpdateModeCreateOrUpdate = 1;
const uint32_t kDatabaseNoRowId = 0xFFFFFFFFu;

// Writers and readers of the wire form (shared with our database server).
void WriteDatabaseString(BitStream& out, const std::string& text);
bool ReadDatabaseString(BitStream& in, std::string& text);
void WriteDatabaseValue(BitStream& out, const DatabaseCell& cell);
// A value of the given type; lengths are bounded by the unread bytes.
bool ReadDatabaseValue(BitStream& in, uint8_t type, DatabaseCell& cell);
void WriteDatabaseTable(BitStream& out, const DatabaseTable& table);
// False for a table the bytes do not hold whole; no count sizes an
// allocation beyond what the bytes can hold.
bool ReadDatabaseTable(BitStream& in, DatabaseTable& table);

// The header every request starts with: identifier, table, version, password.
struct DatabaseRequestHeader
{
    uint8_t id = 0;
    std::string table;
    uint8_t version[3] = {0, 0, 0};
    std::string password;
};
bool ReadDatabaseRequestHeader(BitStream& in, DatabaseRequestHeader& header);

class LightweightDatabaseClient : public PeerPlugin
{
public:
    bool UpdateRow(Peer& peer, const std::string& table, const uint8_t (&version)[3], const std::string& password,
                   uint8_t updateMode, bool hasRowId, uint32_t rowId, const std::vector<DatabaseNamedCell>& cells,
                   const SystemAddress& address, bool broadcast);
    bool RemoveRow(Peer& peer, const std::string& table, const uint8_t (&version)[3], const std::string& password,
                   uint32_t rowId, const SystemAddress& address, bool broadcast);
    // All columns, no filters, no row identifiers.
    bool QueryTable(Peer& peer, const std::string& table, const uint8_t (&version)[3], const std::string& password,
                    const SystemAddress& address, bool broadcast);
    bool OnReceive(Peer&, Packet&) override { return false; }
};
} // namespace qnet
