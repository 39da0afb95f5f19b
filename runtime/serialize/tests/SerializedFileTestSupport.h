// Test support for serialized files: an asset class with a name, a number, a
// vector and a reference; a persistence double that turns stored references
// into instance IDs by a fixed rule; a fixture with a fresh class registry;
// and a builder for bytes written by hand.
#pragma once

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/transfer/MathTransfer.h"
#include "tools/writers/SerializedFileWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

const ClassID kClassStoredAsset = 231;

class StoredAsset : public NamedObject
{
public:
    StoredAsset(MemoryLabel label, int mode) : NamedObject(label, mode) {}
    int DynamicClassID() const override { return kClassStoredAsset; }
    static const char* GetClassStringStatic() { return "StoredAsset"; }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassStoredAsset, kClassNamedObject, NamedObject::RegisterClass, "StoredAsset",
                              sizeof(StoredAsset), ProduceObject<StoredAsset>, false);
    }

    QORTA_DECLARE_OBJECT_SERIALIZE(StoredAsset)

    int32_t m_Count = 0;
    Vector3f m_Position;
    PPtr<Object> m_Target;
};

template<class TransferFunction>
void StoredAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Target, "m_Target");
}

// QORTA_IMPLEMENT_OBJECT_SERIALIZE(StoredAsset) is in SerializedFileTests.cpp.

// Stored (m_FileID, m_PathID) becomes instance ID 1000 × m_FileID + 2 × m_PathID.
class TestReferencePersistence : public ObjectPersistence
{
public:
    Object* LoadObjectImmediately(int) override { return nullptr; }
    Object* LoadObjectById(int) override { return nullptr; }
    bool IsLoadableInstanceID(int) override { return false; }
    void DetachObjectFromFile(int, int) override {}
    void InstanceIDToFileReference(int, FileReference& reference) override { reference = FileReference{ 0, 0 }; }
    void FileReferenceToInstanceID(const FileReference& reference, int& instanceID) override
    {
        // Corrupt files store any numbers; the rule wraps instead of overflowing.
        instanceID = (int)(1000u * (uint32_t)reference.fileID + 2u * (uint32_t)reference.pathID);
    }
};

class SerializedFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        StoredAsset::RegisterClass();
        SetObjectPersistence(&m_Persistence);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        SetObjectPersistence(nullptr);
        Object::CleanupRegistry();
    }

    // A registered asset that the fixture destroys.
    StoredAsset* NewAsset(const char* name, int32_t count, Vector3f position, int targetInstanceID = 0)
    {
        StoredAsset* asset = static_cast<StoredAsset*>(
            Object::CreateByClassID(kClassStoredAsset, 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetObjectName(name);
        asset->m_Count = count;
        asset->m_Position = position;
        asset->m_Target = PPtr<Object>(targetInstanceID);
        m_Objects.push_back(asset);
        return asset;
    }
    // Keeps an object made by a read for the fixture to destroy.
    Object* Keep(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }

    TestReferencePersistence m_Persistence;
    std::vector<Object*> m_Objects;
};

// Bytes as the format tables give them, written without the writer.
class HandBytes
{
public:
    HandBytes& Little32(uint32_t value) { return Put(value, 4, false); }
    HandBytes& Little16(uint16_t value) { return Put(value, 2, false); }
    HandBytes& Big32(uint32_t value) { return Put(value, 4, true); }
    HandBytes& Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return Little32(bits);
    }
    HandBytes& CString(const std::string& text)
    {
        m_Bytes += text;
        m_Bytes += '\0';
        return *this;
    }
    HandBytes& Raw(const std::string& bytes)
    {
        m_Bytes += bytes;
        return *this;
    }
    HandBytes& ZerosTo(size_t size)
    {
        m_Bytes.resize(size, '\0');
        return *this;
    }
    size_t Size() const { return m_Bytes.size(); }
    const std::string& Bytes() const { return m_Bytes; }

private:
    HandBytes& Put(uint64_t value, int size, bool bigEndian)
    {
        for (int i = 0; i < size; ++i)
            m_Bytes += (char)(uint8_t)(value >> (8 * (bigEndian ? size - 1 - i : i)));
        return *this;
    }
    std::string m_Bytes;
};

// Opens bytes as a file held in memory blocks.
class MemoryFile
{
public:
    explicit MemoryFile(const std::string& bytes) : m_Blocks(bytes, kSerializedFileMemoryBlockSize) {}
    bool Open(AssetFileStream& stream, size_t baseOffset = 0, uint32_t flags = 0)
    {
        return stream.OpenMemory(m_Blocks.BlockAddresses(), m_Blocks.Length(), baseOffset, flags);
    }

private:
    TestMemoryBlocks m_Blocks;
};
