// The serialized-file writer: object bodies through the write pass into
// memory blocks, then header, metadata and data laid out for the format.
#include "testing/SerializedFileWriter.h"

#include "runtime/core/object/ObjectPersistence.h"
#include "runtime/serialize/CacheWriterBase.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/serialize/TransferPasses.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

namespace
{
// Object data starts at multiples of these, so that a body's alignment to 4
// counts the same from the object's start as from the file's.
const uint32_t kObjectAlignment = 8;
// A multiple of kObjectAlignment, so the first object sits exactly at the data start, with no gap
// before it.
const uint32_t kDataAlignment = 16;

// Rounds up by integer division: 13 to a multiple of 8 is 20 / 8 * 8 = 16, and 16 stays 16. The
// sum before the division has to fit in 32 bits.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Memory blocks that the write cursor fills; the bytes come out joined.
class MemoryBlockWriter : public CacheWriterBase
{
public:
    // Only notes the length. Blocks come from AcquireBlock, so the two can differ until Bytes cuts
    // the last block to size.
    bool SetLength(size_t n) override
    {
        m_Length = n;
        return true;
    }
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override
    {
        // Makes every block up to index, so one that was skipped still exists and reads as zeros.
        // Each block is its own allocation: when the vector grows, the pointers already handed out
        // stay valid.
        while (m_Blocks.size() <= index)
            m_Blocks.emplace_back(new uint8_t[kBlockSize]());
        *begin = m_Blocks[index].get();
        *end = *begin + kBlockSize;
    }
    void ReleaseBlock(size_t) override {}
    size_t BlockSize() const override { return kBlockSize; }
    const char* PathName() const override { return "serialized file writer"; }
    size_t Length() const override { return m_Length; }

    // Copies whole blocks and then the rest: a length of 5000 takes 4096 bytes from block 0 and
    // 904 from block 1. Every block below the length must have been acquired.
    std::string Bytes() const
    {
        std::string bytes;
        bytes.reserve(m_Length);
        for (size_t start = 0; start < m_Length; start += kBlockSize)
            bytes.append(reinterpret_cast<const char*>(m_Blocks[start / kBlockSize].get()),
                         std::min(kBlockSize, m_Length - start));
        return bytes;
    }

private:
    static constexpr size_t kBlockSize = 4096;
    size_t m_Length = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
};

// While bodies are written, stored references come from the writer's table:
// objects of the file and the external objects mapped to it; anything else
// is stored as the null reference. Everything else goes to the persistence
// that was installed before.
class WriterReferences : public ObjectPersistence
{
public:
    template<class Table>
    explicit WriterReferences(const Table& table) : m_Previous(GetObjectPersistence())
    {
        for (const auto& [instanceID, stored] : table)
            m_Table[instanceID] = FileReference{ stored.fileID, stored.pathID };
        // From here until the destructor runs, this object answers for the whole program. Such
        // objects must therefore end in the reverse order of their making, or the wrong
        // persistence is put back.
        SetObjectPersistence(this);
    }
    ~WriterReferences() override { SetObjectPersistence(m_Previous); }

    Object* LoadObjectImmediately(int instanceID) override
    {
        return m_Previous != nullptr ? m_Previous->LoadObjectImmediately(instanceID) : nullptr;
    }
    Object* LoadObjectById(int instanceID) override
    {
        return m_Previous != nullptr ? m_Previous->LoadObjectById(instanceID) : nullptr;
    }
    bool IsLoadableInstanceID(int instanceID) override
    {
        return m_Previous != nullptr && m_Previous->IsLoadableInstanceID(instanceID);
    }
    void DetachObjectFromFile(int instanceID, int mode) override
    {
        if (m_Previous != nullptr)
            m_Previous->DetachObjectFromFile(instanceID, mode);
    }
    void InstanceIDToFileReference(int instanceID, FileReference& reference) override
    {
        auto found = m_Table.find(instanceID);
        reference = found != m_Table.end() ? found->second : FileReference{ 0, 0 };
    }
    void FileReferenceToInstanceID(const FileReference& reference, int& instanceID) override
    {
        // Set first, so that the caller gets 0 when no earlier persistence is there to answer.
        instanceID = 0;
        if (m_Previous != nullptr)
            m_Previous->FileReferenceToInstanceID(reference, instanceID);
    }

private:
    ObjectPersistence* m_Previous;
    std::map<int, FileReference> m_Table;
};

// Appends integers in the file's byte order.
class MetadataBytes
{
public:
    explicit MetadataBytes(bool bigEndian) : m_BigEndian(bigEndian) {}

    template<class T>
    void Put(T value)
    {
        // Takes the bytes as the host holds them and turns them round for a big-endian file, which
        // counts on a little-endian host. A 32-bit 1 becomes 01 00 00 00, or 00 00 00 01 when
        // big-endian.
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        if (m_BigEndian)
            std::reverse(bytes, bytes + sizeof(T));
        m_Bytes.append(reinterpret_cast<const char*>(bytes), sizeof(T));
    }
    // No length is stored, so the zero byte is the text's only end mark, and an empty text still
    // takes one byte.
    void PutCString(const std::string& text)
    {
        m_Bytes += text;
        m_Bytes += '\0';
    }
    std::string& Bytes() { return m_Bytes; }

private:
    bool m_BigEndian;
    std::string m_Bytes;
};

// For the header's words, which are big-endian whatever m_BigEndian says. It overwrites in place,
// so the four bytes at offset must already exist.
void PutBigEndianWord(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = (char)(uint8_t)(value >> (24 - 8 * i));
}
} // namespace

SerializedFileWriter::SerializedFileWriter()
    : m_FormatVersion(kSerializedFileCurrentFormat), m_BigEndian(false), m_EngineVersion(kSerializedFileEngineVersion),
      m_BuildTarget(kSerializedFileBuildTarget), m_TypeTreeWord(0), m_LongLocalIDs(false)
{
}

// Keeps a pointer and writes the body only in Build, so the object must live until then, and
// changes made in between reach the file. The instance ID is read now: an object without one yet
// gets no entry in m_References, and references to it are stored as null.
void SerializedFileWriter::AddObject(int64_t localID, Object& object)
{
    m_Entries.push_back(Entry{ localID, object.GetClassID(), 0, &object, std::string() });
    if (object.GetInstanceID() != 0)
        m_References[object.GetInstanceID()] = StoredReference{ 0, (int32_t)localID };
}

// The null object pointer tells Build to use these bytes as they are. With no instance ID to go
// by, nothing is added to m_References.
void SerializedFileWriter::AddObjectBytes(int64_t localID, ClassID classID, const std::string& bytes, uint16_t destroyed)
{
    m_Entries.push_back(Entry{ localID, classID, destroyed, nullptr, bytes });
}

// Returns the file ID to pass to MapExternalObject. IDs count from 1, since 0 means this file
// itself, as in AddObject. A guid, when given, must have four words; null leaves them zero.
int SerializedFileWriter::AddExternalFile(const std::string& pathName, int32_t type, const uint32_t* guid)
{
    External external{ pathName, type, { 0, 0, 0, 0 } };
    if (guid != nullptr)
        memcpy(external.guid, guid, sizeof(external.guid));
    m_Externals.push_back(external);
    return (int)m_Externals.size();
}

void SerializedFileWriter::MapExternalObject(int instanceID, int fileID, int32_t pathID)
{
    m_References[instanceID] = StoredReference{ fileID, pathID };
}

// The references are installed before the body is written and removed on return, since object
// pointers are turned into file references during SerializeWrite. Bytes is read after Finish, when
// the cursor is done with the writer.
std::string SerializedFileWriter::WriteBody(Object& object) const
{
    WriterReferences references(m_References);
    MemoryBlockWriter writer;
    BinaryWriteTransfer transfer(kTransferFileReferences);
    transfer.GetCursor().Begin(writer);
    object.SerializeWrite(transfer);
    transfer.GetCursor().Finish();
    return writer.Bytes();
}

// Offsets and sizes go in as fixed-width numbers, so the length of the result depends on the
// entries, externals and settings but not on dataOffset or starts. Build relies on this when it
// calls here twice.
std::string SerializedFileWriter::BuildMetadata(const std::vector<Entry>& entries, uint32_t dataOffset,
                                                const std::vector<uint32_t>& starts, const std::vector<uint32_t>& sizes) const
{
    const int version = m_FormatVersion;
    MetadataBytes metadata(m_BigEndian);
    if (version >= 7)
        metadata.PutCString(m_EngineVersion);
    if (version >= 8)
        metadata.Put<int32_t>(m_BuildTarget);
    metadata.Put<uint32_t>(m_TypeTreeWord);
    if (version >= 7)
        metadata.Put<uint32_t>(m_LongLocalIDs ? 1 : 0);

    metadata.Put<int32_t>((int32_t)entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (m_LongLocalIDs)
            metadata.Put<int64_t>(entries[i].localID);
        else
            metadata.Put<int32_t>((int32_t)entries[i].localID);
        // Relative to the data offset: an object at 176 with data from 160 is stored as 16. Older
        // formats pass 0, which leaves the position counted from the start of the file.
        metadata.Put<int32_t>((int32_t)(starts[i] - dataOffset));
        metadata.Put<int32_t>((int32_t)sizes[i]);
        metadata.Put<int32_t>(entries[i].classID);
        // The class ID goes in a second time, now as 16 bits. An object's record is 20 bytes long,
        // or 24 with long local IDs.
        metadata.Put<int16_t>((int16_t)entries[i].classID);
        metadata.Put<uint16_t>(entries[i].destroyed);
    }

    metadata.Put<int32_t>((int32_t)m_Externals.size());
    for (const External& external : m_Externals)
    {
        if (version >= 6)
            metadata.PutCString("");
        if (version >= 5)
        {
            for (uint32_t word : external.guid)
                metadata.Put<uint32_t>(word);
            metadata.Put<int32_t>(external.type);
        }
        metadata.PutCString(external.pathName);
    }
    if (version >= 5)
        metadata.PutCString("");
    return metadata.Bytes();
}

// Sorts the entries, writes the bodies, places them, builds the metadata around those places and
// joins it all. Each step needs the one before: places need the sizes, and the object table needs
// the places. It works on a copy of m_Entries, so it can be called again and then writes the live
// objects anew. Entries with equal local IDs keep the order in which they were added.
std::string SerializedFileWriter::Build() const
{
    std::vector<Entry> entries = m_Entries;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.localID < b.localID; });
    for (Entry& entry : entries)
        if (entry.object != nullptr)
            entry.bytes = WriteBody(*entry.object);

    // Format 9 keeps the metadata after the header and the objects after a
    // data offset; older formats keep the objects first and the metadata
    // (led by its endianness byte) at the end.
    const bool metadataFirst = m_FormatVersion >= kSerializedFileCurrentFormat;
    std::vector<uint32_t> sizes;
    for (const Entry& entry : entries)
        sizes.push_back((uint32_t)entry.bytes.size());
    // Gives each body's start and the end of the last one, which is not padded. From 32, sizes 5
    // and 10 give starts 32 and 40 and an end of 50. Without objects the end is dataStart.
    auto placeObjects = [&](uint32_t dataStart) {
        std::vector<uint32_t> starts;
        uint32_t position = dataStart;
        for (uint32_t size : sizes)
        {
            position = AlignUp(position, kObjectAlignment);
            starts.push_back(position);
            position += size;
        }
        return std::make_pair(starts, position);
    };

    uint32_t dataOffset = 0;
    std::string metadata;
    std::vector<uint32_t> starts;
    uint32_t dataEnd = 0;
    if (metadataFirst)
    {
        // The metadata's length does not depend on where the data starts.
        std::string sizing = BuildMetadata(entries, 0, placeObjects(0).first, sizes);
        // The first pass only measures. If header and metadata come to 150 bytes, the data starts
        // at 160, and the second pass writes the table with the real places.
        dataOffset = AlignUp(kSerializedFileHeaderSize + (uint32_t)sizing.size(), kDataAlignment);
        std::tie(starts, dataEnd) = placeObjects(dataOffset);
        metadata = BuildMetadata(entries, dataOffset, starts, sizes);
    }
    else
    {
        // dataOffset stays 0 here, both in the object table and in the header.
        std::tie(starts, dataEnd) = placeObjects(AlignUp(kSerializedFileHeaderSize, kDataAlignment));
        metadata = std::string(1, m_BigEndian ? '\1' : '\0') + BuildMetadata(entries, 0, starts, sizes);
    }

    std::string file(kSerializedFileHeaderSize, '\0');
    if (metadataFirst)
    {
        file += metadata;
        file.resize(dataOffset, '\0');
        // The byte right after the four header words. Older formats leave it 0 and carry the flag
        // at the head of the metadata, where it counts towards the metadata's size.
        file[16] = m_BigEndian ? 1 : 0;
    }
    m_Placements.clear();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Fills the gap up to the aligned start with zeros. Starts only grow, so this never cuts
        // off bytes already written.
        file.resize(starts[i], '\0');
        file += entries[i].bytes;
        m_Placements.push_back(Placement{ entries[i].localID, starts[i], sizes[i] });
    }
    // Matters when there are no objects: in the older layout it still pads the header up to the
    // data start before the metadata follows.
    file.resize(dataEnd, '\0');
    if (!metadataFirst)
        file += metadata;

    // Written last, because the file's size is known only now.
    PutBigEndianWord(file, 0, (uint32_t)metadata.size());
    PutBigEndianWord(file, 4, (uint32_t)file.size());
    PutBigEndianWord(file, 8, (uint32_t)m_FormatVersion);
    PutBigEndianWord(file, 12, dataOffset);
    return file;
}
