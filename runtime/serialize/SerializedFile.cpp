// The serialized-file reader: header checks, the metadata parse for both byte
// orders, and reading one object through the read pass. Every number taken
// from the file is checked against the bytes that hold it before it is used.
#include "runtime/serialize/SerializedFile.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/FileCacherRead.h"
#include "runtime/transfer/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

// Opens a serialized file through a cached reader, fills a stream's object table and external
// references from its metadata, and later reads single objects out of it. Both opening calls run
// through OpenReader into ReadSerializedFileHeader, which checks the header, copies the metadata
// into a temporary buffer and hands it to the parser built for the file's byte order. A refusal
// empties both tables but leaves the reader attached until Close. Lookups bisect the object table,
// so the parser and MarkDestroyed both keep it strictly ascending by local ID. ReadObject takes an
// entry from that table and points a read cursor at the body.
const char* const kSerializedFileEngineVersion = "4.6.3f1";

namespace
{
const char* const kCorruptedFileMessage = "Failed to read file '%s' because it is corrupted.";
const char* const kWrongBuildTargetMessage =
    "The file can not be loaded because it was created for another build target that is not compatible with this "
    "platform.\nPlease make sure to build asset bundles using the build target platform that it is used by.\nFile's "
    "Build target is: %d\n";
const char* const kTypeTreesMessage =
    "The file '%s' contains typetrees, which this player can not read; the file is refused.";
const char* const kUnsortedObjectTableMessage =
    "The object table of file '%s' is not sorted by local ID; the file is refused.";
const char* const kWrongVersionMessage =
    "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.";
const char* const kOtherByteOrderMessage =
    "The file '%s' is stored in the other byte order; its objects can not be read.";
const char* const kScriptLayoutMessage =
    "A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d "
    "bytes)\nDid you #ifdef QORTA_EDITOR a section of your serialized properties in any of your scripts?";
const char* const kBuiltinLayoutMessage = "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)";

// Header word offsets and the hide-flag bits that built-in resources get.
const size_t kEndiannessByteOffset = 16;
const int kAllHideFlags = 0xF;

// Header words are stored most significant byte first whatever the endianness byte says: the bytes
// 0, 0, 1, 2 give 258. Each byte is widened to unsigned before its shift, so a top byte of 0x80 or
// more does not shift into a sign bit.
uint32_t BigEndianWord(const uint8_t* bytes)
{
    return ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | (uint32_t)bytes[3];
}

// Compares an entry with a bare ID, so that std::lower_bound can search the table without building
// a dummy entry.
bool EntryLess(const SerializedObjectEntry& entry, int32_t localID)
{
    return entry.localID < localID;
}

// A version string is accepted when it is the engine's own, or when the text
// after its first line break is exactly "1".
bool IsAcceptedVersion(const EngineString& version)
{
    // Once there is a line break, only the text after it counts: "4.6.3f1\n2" is refused although
    // its first line matches the engine, and a string that ends in the break is refused too.
    size_t lineBreak = version.find('\n');
    if (lineBreak != EngineString::npos)
        return version.compare(lineBreak + 1, EngineString::npos, "1") == 0;
    return version == kSerializedFileEngineVersion;
}
} // namespace

// Reads the metadata fields in order, each only when the bytes that hold it
// lie inside the block; once one does not, every later read fails.
template<bool Swapped>
class SerializedFileMetadataParser
{
public:
    SerializedFileMetadataParser(AssetFileStream& stream, const uint8_t* metadata, size_t length)
        : m_Stream(stream), m_Current(metadata), m_End(metadata + length)
    {
    }

    bool Parse(int formatVersion, uint32_t dataOffset, uint64_t limit);

private:
    // The current position never passes the end, so the difference cannot turn into a huge
    // unsigned number.
    size_t Remaining() const { return (size_t)(m_End - m_Current); }

    template<class T>
    bool Read(T& value)
    {
        if (Remaining() < sizeof(T))
        {
            // Using up the rest makes the failure permanent: with 3 bytes left, a failed 4-byte
            // read would otherwise let a following 2-byte read succeed on bytes of the wrong
            // field. The caller's value stays untouched.
            m_Current = m_End;
            return false;
        }
        // Fields that follow strings can start at odd addresses, so the bytes are copied rather
        // than read through a cast pointer.
        memcpy(&value, m_Current, sizeof(T));
        m_Current += sizeof(T);
        if constexpr (Swapped && sizeof(T) == 2)
            value = (T)__builtin_bswap16((uint16_t)value);
        else if constexpr (Swapped && sizeof(T) == 4)
            value = (T)__builtin_bswap32((uint32_t)value);
        else if constexpr (Swapped && sizeof(T) == 8)
            value = (T)__builtin_bswap64((uint64_t)value);
        return true;
    }

    // A string up to its zero byte, which must lie inside the block.
    bool ReadCString(EngineString* text)
    {
        // With nothing left the search covers zero bytes and finds nothing, so a string read after
        // an earlier failure fails as well.
        const uint8_t* terminator = static_cast<const uint8_t*>(memchr(m_Current, 0, Remaining()));
        if (terminator == nullptr)
        {
            m_Current = m_End;
            return false;
        }
        if (text != nullptr)
            text->assign(reinterpret_cast<const char*>(m_Current), (size_t)(terminator - m_Current));
        m_Current = terminator + 1;
        return true;
    }

    // A count read from the block, of records that each take at least
    // recordSize bytes, must fit in what is left.
    bool ReadCount(int32_t& count, size_t recordSize)
    {
        // Dividing what is left avoids the overflow that count times recordSize could cause. With
        // 100 bytes left and records of 20, a count of 5 passes and 6 fails. Negative counts are
        // rejected before the cast to size_t would make them large.
        return Read(count) && count >= 0 && (size_t)count <= Remaining() / recordSize;
    }

    bool ReadObjectTable(bool longLocalIDs, uint32_t dataOffset, uint64_t limit);
    bool ReadExternals(int formatVersion);

    AssetFileStream& m_Stream;
    // Points into the caller's buffer, which must outlive the parser. Everything handed to the
    // stream is copied out of it.
    const uint8_t* m_Current;
    const uint8_t* m_End;
};

// The fields have no tags, so each must be consumed in exactly this order, and the format number
// alone decides which are present. Below format 7 the version string stays empty, which the
// version check does not accept: such a file passes only without objects or as a built-in resource
// file.
template<bool Swapped>
bool SerializedFileMetadataParser<Swapped>::Parse(int formatVersion, uint32_t dataOffset, uint64_t limit)
{
    EngineString version;
    if (formatVersion >= 7 && !ReadCString(&version))
        return false;
    if (formatVersion >= 8)
    {
        int32_t buildTarget = 0;
        if (!Read(buildTarget))
            return false;
        m_Stream.m_BuildTarget = buildTarget;
        if (buildTarget != kSerializedFileBuildTarget)
        {
            LogStringFormat(kLogModeError, 0, kWrongBuildTargetMessage, buildTarget);
            return false;
        }
    }

    // Type trees would stand between this word and the object table; reading
    // on as if they were absent would take their bytes for object records.
    uint32_t typeTreeWord = 0;
    if (!Read(typeTreeWord))
        return false;
    if (typeTreeWord != 0)
    {
        LogStringFormat(kLogModeError, 0, kTypeTreesMessage, m_Stream.m_Reader->PathName());
        return false;
    }

    // Stays 0 when the format has no such word, which selects 4-byte local IDs.
    uint32_t longLocalIDs = 0;
    if (formatVersion >= 7 && !Read(longLocalIDs))
        return false;
    if (!ReadObjectTable(longLocalIDs != 0, dataOffset, limit))
        return false;

    // This check waits for the object table because a file without objects is accepted whatever
    // its version.
    if (!m_Stream.m_Objects.empty() && (m_Stream.m_Flags & kTransferBuiltinResourceFile) == 0 && !IsAcceptedVersion(version))
    {
        LogStringFormat(kLogModeError, 0, kWrongVersionMessage, m_Stream.m_Reader->PathName(), kSerializedFileEngineVersion,
                        version.c_str());
        return false;
    }

    if (!ReadExternals(formatVersion))
        return false;
    // The text is not kept, but it must be there and be terminated, or the file is refused.
    if (formatVersion >= 5 && !ReadCString(nullptr))
        return false;
    return true;
}

template<bool Swapped>
bool SerializedFileMetadataParser<Swapped>::ReadObjectTable(bool longLocalIDs, uint32_t dataOffset, uint64_t limit)
{
    // A record takes 20 bytes, or 24 with long local IDs. ReadCount has then proved that all
    // records lie inside the block, which is why the results of the field reads in the loop are
    // not tested. A field added to the loop must be added to this sum as well.
    const size_t recordSize = (longLocalIDs ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    int32_t count = 0;
    if (!ReadCount(count, recordSize))
        return false;

    AssetFileStream::ObjectTable& objects = m_Stream.m_Objects;
    objects.reserve((size_t)count);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t localID = 0;
        if (longLocalIDs)
        {
            uint64_t wideID = 0;
            Read(wideID);
            // The table holds 32-bit IDs, so only the low half of a wide one is kept, and the
            // order check below compares that half: 0x100000005 becomes 5.
            localID = (int32_t)(uint32_t)wideID;
        }
        else
            Read(localID);
        int32_t storedStart = 0;
        int32_t storedSize = 0;
        int32_t typeID = 0;
        int16_t classID = 0;
        uint16_t destroyed = 0;
        Read(storedStart);
        Read(storedSize);
        Read(typeID);
        Read(classID);
        Read(destroyed);

        // The sums are made in 64 bits so that they cannot wrap: a stored start of 64 with a data
        // offset of 4096 gives 4160. The limit never exceeds the 32-bit file size, so the casts to
        // uint32_t in the new entry lose nothing.
        int64_t start = (int64_t)storedStart + dataOffset;
        if (start < 0 || storedSize < 0 || (uint64_t)start + (uint64_t)storedSize > limit)
            return false;
        if (typeID == kSerializedFileRenamedClassID)
            typeID = kSerializedFileRenamedClassIDTarget;
        // Mapped apart from the type ID, because object creation and class queries go by this
        // field.
        if (classID == kSerializedFileRenamedClassID)
            classID = kSerializedFileRenamedClassIDTarget;
        // Lookups bisect the table: an entry out of order (or twice) would be
        // found by some searches and not by others.
        if (!objects.empty() && localID <= objects.back().localID)
        {
            LogStringFormat(kLogModeError, 0, kUnsortedObjectTableMessage, m_Stream.m_Reader->PathName());
            return false;
        }
        objects.push_back(SerializedObjectEntry{ localID, (uint32_t)start, (uint32_t)storedSize, typeID, classID, destroyed });
    }
    return true;
}

template<bool Swapped>
bool SerializedFileMetadataParser<Swapped>::ReadExternals(int formatVersion)
{
    // The smallest size a record can have, counting one byte for each string's terminator: 22 from
    // format 6 on, 21 in format 5, and 1 before that. It keeps a damaged count from driving the
    // resize below. Longer strings can still run out of bytes, so the string reads are tested.
    const size_t recordSize = (formatVersion >= 6 ? 1 : 0) + (formatVersion >= 5 ? 16 + 4 : 0) + 1;
    int32_t count = 0;
    if (!ReadCount(count, recordSize))
        return false;

    AssetFileStream::ExternalReferences& externals = m_Stream.m_Externals;
    externals.resize((size_t)count);
    for (SerializedFileReference& external : externals)
    {
        // Formats below 5 store neither type nor GUID, so both get defined values first.
        external.type = 0;
        memset(external.guid, 0, sizeof(external.guid));
        if (formatVersion >= 6 && !ReadCString(nullptr))
            return false;
        if (formatVersion >= 5)
        {
            // These results need no test: a failed read leaves the parser at its end, and the path
            // read below then fails and refuses the file.
            for (uint32_t& word : external.guid)
                Read(word);
            Read(external.type);
        }
        if (!ReadCString(&external.pathName))
            return false;
    }
    return true;
}

namespace
{
template<bool Swapped>
bool ParseMetadata(AssetFileStream& stream, int formatVersion, uint32_t dataOffset, const uint8_t* metadata, size_t length,
                   uint64_t limit)
{
    SerializedFileMetadataParser<Swapped> parser(stream, metadata, length);
    return parser.Parse(formatVersion, dataOffset, limit);
}
} // namespace

// The byte order is a template argument, so the parser tests nothing per field at run time. This
// function and its swapped twin let the header code choose between the two.
bool ReadSerializedFileMetadata(AssetFileStream& stream, int formatVersion, uint32_t dataOffset, const uint8_t* metadata,
                                size_t length, uint64_t limit)
{
    return ParseMetadata<false>(stream, formatVersion, dataOffset, metadata, length, limit);
}

bool ReadSerializedFileMetadataSwapped(AssetFileStream& stream, int formatVersion, uint32_t dataOffset,
                                       const uint8_t* metadata, size_t length, uint64_t limit)
{
    return ParseMetadata<true>(stream, formatVersion, dataOffset, metadata, length, limit);
}

// Handles two layouts. In the current format the metadata follows the header, and object starts
// count from the data offset. In older formats the metadata ends the file, preceded by its own
// endianness byte, and object starts count from the start of the file. All positions are relative
// to the stream's base offset until they reach the reader.
bool ReadSerializedFileHeader(AssetFileStream& stream)
{
    // A file refused at opening is reported here, once per opening, with the
    // reader's path: a reader shorter than the header, a header fault or a
    // wrong endianness byte is as damaged as metadata that does not parse.
    auto RefuseCorruptedFile = [](AssetFileStream& refused) {
        LogStringFormat(kLogModeError, 0, kCorruptedFileMessage, refused.m_Reader->PathName());
        // A parse can fail after filling part of the tables. Emptying them keeps lookups from
        // finding entries of a refused file.
        refused.m_Objects.clear();
        refused.m_Externals.clear();
        return false;
    };
    CacheReaderBase& reader = *stream.m_Reader;
    const uint64_t readerLength = reader.Length();
    const uint64_t base = stream.m_BaseOffset;
    // The first test protects the second, whose unsigned subtraction would wrap for a base beyond
    // the end.
    if (base > readerLength || readerLength - base < kSerializedFileHeaderSize)
        return RefuseCorruptedFile(stream);

    uint8_t header[kSerializedFileHeaderSize];
    if (!CacheReaderBase::ReadThroughBlocks(reader, header, (size_t)base, sizeof(header)))
        return RefuseCorruptedFile(stream);
    const uint32_t metadataSize = BigEndianWord(header);
    const uint32_t fileSize = BigEndianWord(header + 4);
    const uint32_t formatVersion = BigEndianWord(header + 8);
    uint32_t dataOffset = BigEndianWord(header + 12);
    if (metadataSize == 0xFFFFFFFFu || formatVersion == 1 || formatVersion > (uint32_t)kSerializedFileCurrentFormat)
        return RefuseCorruptedFile(stream);
    // The file size counts from the base, not from the start of the reader, and bytes after the
    // file are allowed. A file of 1000 bytes at base 4096 needs a reader of at least 5096 bytes.
    if (base + fileSize > readerLength)
        return RefuseCorruptedFile(stream);

    uint8_t endianness = 0;
    uint64_t metadataStart = 0;
    uint64_t metadataLength = 0;
    uint64_t limit = 0;
    if (formatVersion == (uint32_t)kSerializedFileCurrentFormat)
    {
        // The metadata must lie inside the file like the objects after it.
        if (dataOffset > fileSize || (uint64_t)kSerializedFileHeaderSize + metadataSize > fileSize)
            return RefuseCorruptedFile(stream);
        endianness = header[kEndiannessByteOffset];
        metadataStart = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        limit = fileSize;
    }
    else
    {
        // The size includes the endianness byte, so 0 is impossible and would make the length
        // computed below wrap.
        if (metadataSize == 0 || metadataSize > fileSize)
            return RefuseCorruptedFile(stream);
        // With a file size of 1000 and a metadata size of 200, the endianness byte is at 800, the
        // metadata fills the 199 bytes from 801 on, and object bodies must end by 800.
        metadataStart = (uint64_t)fileSize - metadataSize;
        if (!CacheReaderBase::ReadThroughBlocks(reader, &endianness, (size_t)(base + metadataStart), 1))
            return RefuseCorruptedFile(stream);
        metadataStart += 1;
        metadataLength = metadataSize - 1;
        // Stored starts already count from the start of the file here, so the header's word must
        // not be added to them.
        dataOffset = 0;
        limit = metadataStart - 1;
    }
    if (endianness > 1)
        return RefuseCorruptedFile(stream);

    // The length is bounded by the file, which the reader holds.
    uint8_t* metadata = static_cast<uint8_t*>(QORTA_MALLOC(kMemSerialization, std::max<size_t>((size_t)metadataLength, 1)));
    // A failed allocation or a short read takes the same path as a failed parse.
    bool parsed = metadata != nullptr &&
                  CacheReaderBase::ReadThroughBlocks(reader, metadata, (size_t)(base + metadataStart), (size_t)metadataLength);
    if (parsed)
    {
        if (endianness == 0)
            parsed = ReadSerializedFileMetadata(stream, (int)formatVersion, dataOffset, metadata, (size_t)metadataLength, limit);
        else
            parsed = ReadSerializedFileMetadataSwapped(stream, (int)formatVersion, dataOffset, metadata, (size_t)metadataLength, limit);
    }
    // Released before the result is looked at, so that success and refusal both free it.
    QORTA_FREE(kMemSerialization, metadata);
    // Where the parser has already logged a reason of its own, this adds the general message after
    // it.
    if (!parsed)
        return RefuseCorruptedFile(stream);

    // The caller's flags may have set the member already, so the test below looks at the member
    // and not at this byte. A file of the other byte order without objects still opens, with its
    // external references.
    if (endianness == 1)
    {
        stream.m_OtherByteOrder = true;
        stream.m_Flags |= kTransferOtherByteOrder;
    }
    // Object bodies are read in this platform's byte order only: rather than
    // hand out objects that silently keep their defaults, such a file fails.
    if (stream.m_OtherByteOrder && !stream.m_Objects.empty())
    {
        LogStringFormat(kLogModeError, 0, kOtherByteOrderMessage, reader.PathName());
        stream.m_Objects.clear();
        stream.m_Externals.clear();
        return false;
    }
    return true;
}

AssetFileStream::AssetFileStream()
    : m_BaseOffset(0), m_OtherByteOrder(false), m_Dirty(false), m_FromMemory(false), m_Kept(false), m_Flags(0),
      m_BuildTarget(kSerializedFileNoBuildTarget), m_Reader(nullptr), m_Images{}
{
}

// The stream owns its reader and its resource images. Close releases only the reader and the
// tables, so the images need their own call.
AssetFileStream::~AssetFileStream()
{
    Close();
    DestroyResourceImages();
}

void AssetFileStream::DestroyResourceImages()
{
    for (ResourceImage*& image : m_Images)
    {
        QORTA_DELETE(image, kMemResource);
        // A cleared slot keeps a later call, such as the destructor's, from deleting the same
        // image again.
        image = nullptr;
    }
}

// Takes ownership of the images, also when opening fails: they live until the next OpenFile or the
// destructor. The old images are destroyed before the new ones are taken over, so a caller must
// not pass in images this stream already holds. A null array means no images.
bool AssetFileStream::OpenFile(std::string_view path, ResourceImage* const images[kResourceImageKindCount], size_t blockSize,
                               size_t cachedBlocks, uint32_t flags, size_t baseOffset)
{
    Close();
    DestroyResourceImages();
    for (int kind = 0; kind < kResourceImageKindCount; ++kind)
        m_Images[kind] = images != nullptr ? images[kind] : nullptr;
    return OpenReader(QORTA_NEW(FileCacherRead, kMemFile)(path, blockSize, cachedBlocks), baseOffset, flags);
}

// Both the end and the base offset count from the start of the first block, so the file begins at
// the base offset inside the blocks.
bool AssetFileStream::OpenMemory(uint8_t* const* blocks, size_t end, size_t baseOffset, uint32_t flags)
{
    Close();
    m_FromMemory = true;
    return OpenReader(QORTA_NEW(MemoryCacherReadBlocks, kMemFile)(blocks, end, kSerializedFileMemoryBlockSize), baseOffset,
                      flags);
}

// Takes ownership of the reader. The members must be set before the header is read, because that
// function gets everything from the stream. The tables must be empty by now, since the parser
// appends to the object table and compares each ID with the last entry; both callers ensure this
// by calling Close first.
bool AssetFileStream::OpenReader(CacheReaderBase* reader, size_t baseOffset, uint32_t flags)
{
    m_Reader = reader;
    m_BaseOffset = baseOffset;
    m_Flags = flags | kTransferFromSerializedFile;
    m_OtherByteOrder = (flags & kTransferOtherByteOrder) != 0;
    return ReadSerializedFileHeader(*this);
}

// Swapping with empty temporaries gives the tables' memory back, which clear() would not do.
// Pointers obtained from FindEntry are invalid afterwards.
void AssetFileStream::Close()
{
    QORTA_DELETE(m_Reader, kMemFile);
    m_Reader = nullptr;
    ExternalReferences().swap(m_Externals);
    ObjectTable().swap(m_Objects);
}

// Finds destroyed entries too, so callers that need a live object must test the mark. With IDs 2,
// 5 and 9, a search for 6 stops at 9 and returns null. The pointer holds only until the table
// changes.
const SerializedObjectEntry* AssetFileStream::FindEntry(int32_t localID) const
{
    ObjectTable::const_iterator found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, EntryLess);
    return found != m_Objects.end() && found->localID == localID ? &*found : nullptr;
}

bool AssetFileStream::ObjectExists(int32_t localID) const
{
    const SerializedObjectEntry* entry = FindEntry(localID);
    return entry != nullptr && entry->destroyed == 0;
}

// Answers for destroyed entries as well, unlike ObjectExists.
ClassID AssetFileStream::ClassIdOfObject(int32_t localID) const
{
    const SerializedObjectEntry* entry = FindEntry(localID);
    return entry != nullptr ? (ClassID)entry->classID : kClassIDNone;
}

// Appends in ascending ID order without clearing the list. Objects whose class is not registered
// or has no factory are left out, since they could not be created.
void AssetFileStream::CollectCreatableObjects(std::vector<int32_t>& localIDs) const
{
    for (const SerializedObjectEntry& entry : m_Objects)
    {
        if (entry.destroyed != 0)
            continue;
        const ClassRecord* record = Object::FindClassRecord(entry.classID);
        if (record != nullptr && record->factory != nullptr)
            localIDs.push_back(entry.localID);
    }
}

// The last entry has the highest ID because the table is sorted. Destroyed entries count too.
int32_t AssetFileStream::HighestLocalID() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().localID;
}

// Returns whether the ID was in the table. An unknown ID gets an empty entry that is already
// marked, placed where the search stopped so that the order holds: 6 goes between 5 and 9. A
// second call for that ID then returns true. The insertion can move the whole table.
bool AssetFileStream::MarkDestroyed(int32_t localID)
{
    m_Dirty = true;
    ObjectTable::iterator found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, EntryLess);
    if (found != m_Objects.end() && found->localID == localID)
    {
        found->destroyed = 1;
        return true;
    }
    m_Objects.insert(found, SerializedObjectEntry{ localID, 0, 0, 0, 0, 1 });
    return false;
}

// Returns the new entry's position counted from 1, so the first reference of an empty list gets 1.
// Paths are not compared: adding the same one twice gives two entries.
int AssetFileStream::AddExternalReference(std::string_view pathName)
{
    SerializedFileReference external;
    external.pathName.assign(pathName.data(), pathName.size());
    external.type = 0;
    memset(external.guid, 0, sizeof(external.guid));
    m_Externals.push_back(std::move(external));
    return (int)m_Externals.size();
}

// Fills the object already in the slot, or creates one when the slot is null. A missing or
// destroyed entry, or a closed stream, leaves the slot as it was. A new object is stored in the
// slot before its body is read, so code running during the read can find it there, as
// PersistentManager::ObjectBeingReadFor does with the slots in its list.
void AssetFileStream::ReadObject(int32_t localID, int instanceID, int creationMode, bool persistent, Object** slot)
{
    const SerializedObjectEntry* found = FindEntry(localID);
    if (found == nullptr || found->destroyed != 0 || m_Reader == nullptr)
        return;
    // A copy: reading the body may load or destroy objects of this file,
    // which can move the table under a pointer into it.
    const SerializedObjectEntry entry = *found;

    if (*slot == nullptr)
    {
        *slot = Object::CreateByClassID(entry.classID, instanceID, kMemBaseObject, creationMode);
        if (*slot == nullptr)
        {
            LogStringFormat(kLogModeError, 0, "Could not produce class with ID %d", (int)entry.classID);
            return;
        }
    }
    Object* object = *slot;
    Object::SetPersistentFlag(object, persistent);

    // Streams of the other byte order hold no objects (the opening refuses
    // them), so every object read here is in this platform's byte order.
    if (!m_OtherByteOrder)
    {
        // Built in a local copy, so the loading-thread flag of one read does not stick to the
        // stream.
        uint32_t flags = m_Flags | kTransferFileReferences;
        if (creationMode == kCreateObjectFromNonMainThread)
            flags |= kTransferOnLoadingThread;
        BinaryReadTransfer transfer(flags);
        StreamReadCursor& cursor = transfer.GetCursor();
        // Entry positions are relative to the file, while the cursor works on the whole reader:
        // base 4096 and byte start 64 give 4160.
        const size_t start = m_BaseOffset + entry.byteStart;
        cursor.Begin(*m_Reader, start, entry.byteSize);
        cursor.SetResourceImages(m_Images[kGPUResourceImage], m_Images[kResourceImage], m_Images[kStreamedResourceImage]);
        object->SerializeRead(transfer);
        // The end position counts from the start of the reader too, so an end of 4200 after a
        // start of 4160 means 40 bytes read. A mismatch is only logged, and the object stays in
        // the slot with what it has read.
        const size_t bytesRead = cursor.EndReading() - start;
        if (bytesRead != entry.byteSize)
        {
            if (object->GetClassID() == kClassMonoBehaviour)
                LogStringFormat(kLogModeError, object->GetInstanceID(), kScriptLayoutMessage, (int)bytesRead, (int)entry.byteSize);
            else
                LogStringFormat(kLogModeError, object->GetInstanceID(), kBuiltinLayoutMessage, Object::ClassName(object),
                                (int)bytesRead, (int)entry.byteSize);
        }
    }

    // Applied after the body, so nothing read from the file can undo it. The qualified name calls
    // Object's own version even if the object's class has another.
    if ((m_Flags & kTransferBuiltinResourceFile) != 0)
        object->Object::ApplyHideFlags(kAllHideFlags);
}
