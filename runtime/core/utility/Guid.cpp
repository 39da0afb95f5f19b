// GUID text form and creation from the system's UUID generator.
#include "runtime/core/utility/Guid.h"

#include <cstring>
#include <uuid/uuid.h>

// Writes an identifier as hex digits without separators, and fills a new one from a generated
// UUID.
EngineString GuidToString(const QortaGUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    EngineString text(32, '\0');
    for (int word = 0; word < 4; ++word)
    {
        // Lowest nibble first: the word 0x12345678 becomes "87654321", so the text is not the
        // usual hex notation of the word.
        for (int nibble = 0; nibble < 8; ++nibble)
            text[word * 8 + nibble] = kDigits[(guid.data[word] >> (nibble * 4)) & 15];
    }
    return text;
}

QortaGUID CreateGuid()
{
    uuid_t uuid;
    uuid_generate(uuid);
    static_assert(sizeof(uuid_t) == sizeof(QortaGUID::data), "a UUID fills the four words");
    QortaGUID guid;
    memcpy(guid.data, uuid, sizeof(guid.data));
    return guid;
}
