// Writes serialized files: the header of format 8 or 9 (or any number, for
// tests of rejected formats), the metadata in either byte order with the
// engine version, build target, object table and external references, and
// object bodies produced by the objects' own write pass.
#pragma once

#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/object/ObjectPersistence.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class Object;

class SerializedFileWriter
{
public:
    SerializedFileWriter();

    // What the metadata says; defaults make a file this engine accepts.
    void SetFormatVersion(int version) { m_FormatVersion = version; }
    // Header words and metadata integers of a big-endian file are swapped;
    // object bodies are always written in this platform's byte order.
    void SetBigEndian(bool bigEndian) { m_BigEndian = bigEndian; }
    void SetEngineVersion(const std::string& version) { m_EngineVersion = version; }
    void SetBuildTarget(int32_t target) { m_BuildTarget = target; }
    void SetTypeTreeWord(uint32_t word) { m_TypeTreeWord = word; }
    void SetLongLocalIDs(bool longIDs) { m_LongLocalIDs = longIDs; }

    // Stores the object (not owned; it must live until Build) under the local
    // ID with the bytes of its write pass. References to it from any body of
    // this file become (0, local ID).
    void AddObject(int64_t localID, Object& object);
    // Stores bytes as they are: hand-written bodies, corrupt data, entries
    // of classes that have no object here.
    void AddObjectBytes(int64_t localID, ClassID classID, const std::string& bytes, uint16_t destroyed = 0);
    // A file that references point into; returns its m_FileID (1 for the first).
    int AddExternalFile(const std::string& pathName, int32_t type = 0, const uint32_t* guid = nullptr);
    // References to the instance ID become (fileID, pathID).
    void MapExternalObject(int instanceID, int fileID, int32_t pathID);

    // The whole file. Bodies are written here, so references may point at
    // objects added after the referring one.
    std::string Build() const;

    // Where Build placed each object (absolute in the file), by table order.
    struct Placement
    {
        int64_t localID;
        uint32_t byteStart;
        uint32_t byteSize;
    };
    const std::vector<Placement>& LastPlacements() const { return m_Placements; }

    // The bytes of an object's write pass with this file's references, as Build stores them.
    std::string WriteBody(Object& object) const;

private:
    struct Entry
    {
        int64_t localID;
        ClassID classID;
        uint16_t destroyed;
        Object* object; // null for stored bytes
        std::string bytes;
    };
    struct External
    {
        std::string pathName;
        int32_t type;
        uint32_t guid[4];
    };
    std::string BuildMetadata(const std::vector<const Entry*>& entries, uint32_t dataOffset,
                              const std::vector<uint32_t>& starts, const std::vector<uint32_t>& sizes,
                              size_t* length) const;

    int m_FormatVersion;
    bool m_BigEndian;
    std::string m_EngineVersion;
    int32_t m_BuildTarget;
    uint32_t m_TypeTreeWord;
    bool m_LongLocalIDs;
    // A deque: adding never moves the entries already there.
    std::deque<Entry> m_Entries;
    std::vector<External> m_Externals;
    // How references to instance IDs are stored, built as objects are added.
    std::unordered_map<int, FileReference> m_References;
    mutable std::vector<Placement> m_Placements;
};
