// The serialized-file writer: object bodies through the write pass into
// memory blocks, then header, metadata and data laid out for the format.
#include "tools/writers/SerializedFileWriter.h"

#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/transfer/CacheWriterBase.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Object data starts at multiples of these, so that a body's alignment to 4
// counts the same from the object's start as from the file's.
const uint32_t kObjectAlignment = 8;
const uint32_t kDataAlignment = 16;

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Memory blocks that the write cursor fills; the bytes come out joined. The
// cursor writes every byte up to the length it sets, so one writer serves
// body after body without clearing its blocks.
class MemoryBlockWriter : public CacheWriterBase
{
public:
    bool SetLength(size_t n) override
    {
        m_Length = n;
        return true;
    }
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override
    {
        while (m_Blocks.size() <= index)
            m_Blocks.emplace_back(new uint8_t[kBlockSize]());
        *begin = m_Blocks[index].get();
        *end = *begin + kBlockSize;
    }
    void ReleaseBlock(size_t) override {}
    size_t BlockSize() const override { return kBlockSize; }
    const char* PathName() const override { return "serialized file writer"; }
    size_t Length() const override { return m_Length; }

    void AppendBytesTo(std::string& bytes) const
    {
        for (size_t start = 0; start < m_Length; start += kBlockSize)
            bytes.append(reinterpret_cast<const char*>(m_Blocks[start / kBlockSize].get()),
                         std::min(kBlockSize, m_Length - start));
    }

private:
    static constexpr size_t kBlockSize = 4096;
    size_t m_Length = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
};

// While bodies are written, stored references come from the writer's table:
// objects of the file and the external objects mapped to it; anything else
// is stored as the null reference. Everything else goes to the persistence
// that was installed before. The table is read where it is, not copied: one
// of these serves all the bodies of a file.
class WriterReferences : public ObjectPersistence
{
public:
    typedef std::unordered_map<int, FileReference> Table;

    explicit WriterReferences(const Table& table) : m_Previous(GetObjectPersistence()), m_Table(table)
    {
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
        instanceID = 0;
        if (m_Previous != nullptr)
            m_Previous->FileReferenceToInstanceID(reference, instanceID);
    }

private:
    ObjectPersistence* m_Previous;
    const Table& m_Table;
};

// Appends integers in the file's byte order, or only counts the bytes.
class MetadataBytes
{
public:
    MetadataBytes(bool bigEndian, bool countOnly) : m_BigEndian(bigEndian), m_CountOnly(countOnly) {}

    template<class T>
    void Put(T value)
    {
        m_Count += sizeof(T);
        if (m_CountOnly)
            return;
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        if (m_BigEndian)
            std::reverse(bytes, bytes + sizeof(T));
        m_Bytes.append(reinterpret_cast<const char*>(bytes), sizeof(T));
    }
    void PutCString(const std::string& text)
    {
        m_Count += text.size() + 1;
        if (m_CountOnly)
            return;
        m_Bytes += text;
        m_Bytes += '\0';
    }
    std::string& Bytes() { return m_Bytes; }
    size_t Count() const { return m_Count; }

private:
    bool m_BigEndian;
    bool m_CountOnly;
    size_t m_Count = 0;
    std::string m_Bytes;
};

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

void SerializedFileWriter::AddObject(int64_t localID, Object& object)
{
    m_Entries.push_back(Entry{ localID, object.GetClassID(), 0, &object, std::string() });
    if (object.GetInstanceID() != 0)
        m_References[object.GetInstanceID()] = FileReference{ 0, (int)localID };
}

void SerializedFileWriter::AddObjectBytes(int64_t localID, ClassID classID, const std::string& bytes, uint16_t destroyed)
{
    m_Entries.push_back(Entry{ localID, classID, destroyed, nullptr, bytes });
}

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
    m_References[instanceID] = FileReference{ fileID, (int)pathID };
}

namespace
{
void WriteBodyInto(Object& object, MemoryBlockWriter& writer, std::string& bytes)
{
    BinaryWriteTransfer transfer(kTransferFileReferences);
    transfer.GetCursor().Begin(writer);
    object.SerializeWrite(transfer);
    transfer.GetCursor().Finish();
    writer.AppendBytesTo(bytes);
}
} // namespace

std::string SerializedFileWriter::WriteBody(Object& object) const
{
    WriterReferences references(m_References);
    MemoryBlockWriter writer;
    std::string bytes;
    WriteBodyInto(object, writer, bytes);
    return bytes;
}

// Without starts and sizes only the length is worked out (it does not depend on them).
std::string SerializedFileWriter::BuildMetadata(const std::vector<const Entry*>& entries, uint32_t dataOffset,
                                                const std::vector<uint32_t>& starts, const std::vector<uint32_t>& sizes,
                                                size_t* length) const
{
    const int version = m_FormatVersion;
    const bool countOnly = starts.empty() && !entries.empty();
    MetadataBytes metadata(m_BigEndian, countOnly);
    if (!countOnly)
        metadata.Bytes().reserve(64 + entries.size() * 28);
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
        const Entry& entry = *entries[i];
        if (m_LongLocalIDs)
            metadata.Put<int64_t>(entry.localID);
        else
            metadata.Put<int32_t>((int32_t)entry.localID);
        metadata.Put<int32_t>(countOnly ? 0 : (int32_t)(starts[i] - dataOffset));
        metadata.Put<int32_t>(countOnly ? 0 : (int32_t)sizes[i]);
        metadata.Put<int32_t>(entry.classID);
        metadata.Put<int16_t>((int16_t)entry.classID);
        metadata.Put<uint16_t>(entry.destroyed);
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
    if (length != nullptr)
        *length = metadata.Count();
    return std::move(metadata.Bytes());
}

std::string SerializedFileWriter::Build() const
{
    std::vector<const Entry*> entries;
    entries.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries)
        entries.push_back(&entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry* a, const Entry* b) { return a->localID < b->localID; });

    // Format 9 keeps the metadata after the header and the objects after a
    // data offset; older formats keep the objects first and the metadata
    // (led by its endianness byte) at the end.
    const bool metadataFirst = m_FormatVersion >= kSerializedFileCurrentFormat;
    uint32_t dataOffset = 0;
    uint32_t dataStart = AlignUp(kSerializedFileHeaderSize, kDataAlignment);
    if (metadataFirst)
    {
        size_t metadataLength = 0;
        BuildMetadata(entries, 0, {}, {}, &metadataLength);
        dataOffset = AlignUp(kSerializedFileHeaderSize + (uint32_t)metadataLength, kDataAlignment);
        dataStart = dataOffset;
    }

    // Bodies go straight into the file, written with one reference table and
    // one block writer for all of them.
    size_t estimate = dataStart;
    for (const Entry* entry : entries)
        estimate += kObjectAlignment + (entry->object != nullptr ? 64 : entry->bytes.size());
    std::string file;
    file.reserve(estimate);
    file.resize(dataStart, '\0');
    std::vector<uint32_t> starts(entries.size(), 0);
    std::vector<uint32_t> sizes(entries.size(), 0);
    {
        WriterReferences references(m_References);
        MemoryBlockWriter writer;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            file.resize(AlignUp((uint32_t)file.size(), kObjectAlignment), '\0');
            starts[i] = (uint32_t)file.size();
            if (entries[i]->object != nullptr)
                WriteBodyInto(*entries[i]->object, writer, file);
            else
                file += entries[i]->bytes;
            sizes[i] = (uint32_t)(file.size() - starts[i]);
        }
    }

    std::string metadata = BuildMetadata(entries, dataOffset, starts, sizes, nullptr);
    if (metadataFirst)
    {
        file.replace(kSerializedFileHeaderSize, metadata.size(), metadata);
        file[16] = m_BigEndian ? 1 : 0;
    }
    else
    {
        metadata.insert(metadata.begin(), m_BigEndian ? '\1' : '\0');
        file += metadata;
    }
    m_Placements.clear();
    m_Placements.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        m_Placements.push_back(Placement{ entries[i]->localID, starts[i], sizes[i] });

    PutBigEndianWord(file, 0, (uint32_t)metadata.size());
    PutBigEndianWord(file, 4, (uint32_t)file.size());
    PutBigEndianWord(file, 8, (uint32_t)m_FormatVersion);
    PutBigEndianWord(file, 12, dataOffset);
    return file;
}
