// One open serialized file: checks its header, parses the metadata into the
// object table and the external file references, and reads single objects
// on request through a block reader (a file on disk, possibly at an offset in
// a larger one, or memory blocks of a downloaded container).
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/transfer/CacheReaderBase.h"
#include "runtime/transfer/ResourceImage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class Object;

// The stored format's fixed numbers.
enum : int
{
    kSerializedFileHeaderSize = 20,
    kSerializedFileCurrentFormat = 9,
    // The build target every accepted file was made for.
    kSerializedFileBuildTarget = 9,
    // The build target of a stream whose metadata has not set it.
    kSerializedFileNoBuildTarget = -2,
    // A class or type ID stored as the first is read as the second.
    kSerializedFileRenamedClassID = 1012,
    kSerializedFileRenamedClassIDTarget = 1011,
    // Block size of memory containers.
    kSerializedFileMemoryBlockSize = 102400,
};
extern const char* const kSerializedFileEngineVersion; // "4.6.3f1"

// An object's place in the file. The byte start is absolute within the file
// (the stored start plus the data offset); the reader checked that the range
// lies inside the file's data before entering it.
struct SerializedObjectEntry
{
    int32_t localID;
    uint32_t byteStart;
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    uint16_t destroyed;
};

// Another file that references point into: external n (from 1) is m_FileID n.
struct SerializedFileReference
{
    EngineString pathName;
    int32_t type;
    uint32_t guid[4];
};

class AssetFileStream
{
public:
    typedef std::vector<SerializedObjectEntry, StlAllocator<SerializedObjectEntry, kMemSerialization>> ObjectTable;
    typedef std::vector<SerializedFileReference, StlAllocator<SerializedFileReference, kMemSerialization>> ExternalReferences;

    AssetFileStream();
    ~AssetFileStream();
    AssetFileStream(const AssetFileStream&) = delete;
    AssetFileStream& operator=(const AssetFileStream&) = delete;

    // Opens a file on disk whose first byte lies at baseOffset. The stream
    // takes the three companion images ("resG", "res", "resS"; any may be
    // null), made with QORTA_NEW(ResourceImage, kMemResource), and frees them
    // when it is destroyed, even when the opening fails. Returns whether the
    // header and metadata were accepted.
    bool OpenFile(std::string_view path, ResourceImage* const images[kResourceImageKindCount], size_t blockSize,
                  size_t cachedBlocks, uint32_t flags, size_t baseOffset);
    // Opens a file that lies in memory blocks of kSerializedFileMemoryBlockSize
    // bytes (not owned); end is the position just past its last byte.
    bool OpenMemory(uint8_t* const* blocks, size_t end, size_t baseOffset, uint32_t flags);
    // Destroys the reader and both tables.
    void Close();

    // Reads one object. The slot is in/out: an object in it is read into, an
    // empty slot receives a new object of the entry's class, made with the
    // instance ID and creation mode (ObjectCreationMode). Absent and destroyed
    // entries make and read nothing.
    void ReadObject(int32_t localID, int instanceID, int creationMode, bool persistent, Object** slot);

    bool ObjectExists(int32_t localID) const;
    // The entry's class ID; kClassIDNone when there is no entry.
    ClassID ClassIdOfObject(int32_t localID) const;
    // Appends, in table order, every live entry whose class can be made.
    void CollectCreatableObjects(std::vector<int32_t>& localIDs) const;
    // Local ID of the last entry; 0 for an empty table.
    int32_t HighestLocalID() const;
    // Marks the object destroyed (entering a destroyed entry when it has
    // none); returns whether an entry existed.
    bool MarkDestroyed(int32_t localID);
    // Appends an external reference to the path; returns its m_FileID.
    int AddExternalReference(std::string_view pathName);
    // The entry of a local ID, or null.
    const SerializedObjectEntry* FindEntry(int32_t localID) const;

    size_t GetBaseOffset() const { return m_BaseOffset; }
    const ObjectTable& GetObjectTable() const { return m_Objects; }
    const ExternalReferences& GetExternalReferences() const { return m_Externals; }
    bool IsOtherByteOrder() const { return m_OtherByteOrder; }
    bool IsDirty() const { return m_Dirty; }
    bool IsFromMemory() const { return m_FromMemory; }
    bool IsKept() const { return m_Kept; }
    void SetKept(bool kept) { m_Kept = kept; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetBuildTarget() const { return m_BuildTarget; }
    CacheReaderBase* GetReader() const { return m_Reader; }
    ResourceImage* GetResourceImage(ResourceImageKind kind) const { return m_Images[kind]; }

private:
    friend bool ReadSerializedFileHeader(AssetFileStream& stream);
    template<bool Swapped>
    friend class SerializedFileMetadataParser;

    bool OpenReader(CacheReaderBase* reader, size_t baseOffset, uint32_t flags);
    void DestroyResourceImages();

    size_t m_BaseOffset;
    ObjectTable m_Objects;
    bool m_OtherByteOrder;
    bool m_Dirty;
    bool m_FromMemory;
    bool m_Kept;
    uint32_t m_Flags;
    int m_BuildTarget;
    ExternalReferences m_Externals;
    CacheReaderBase* m_Reader;
    ResourceImage* m_Images[kResourceImageKindCount];
};

// Checks the header of the stream's reader at its base offset and parses the
// metadata. Header faults fail without a message; metadata faults log
// "Failed to read file '%s' because it is corrupted." and fail.
bool ReadSerializedFileHeader(AssetFileStream& stream);

// Parses a metadata block (without its endianness byte for formats below 9)
// into the stream's tables: integers in this platform's byte order, or in the
// other one. The limit is where object data must end (the file size for
// format 9, the metadata block's start before).
bool ReadSerializedFileMetadata(AssetFileStream& stream, int formatVersion, uint32_t dataOffset, const uint8_t* metadata,
                                size_t length, uint64_t limit);
bool ReadSerializedFileMetadataSwapped(AssetFileStream& stream, int formatVersion, uint32_t dataOffset,
                                       const uint8_t* metadata, size_t length, uint64_t limit);
