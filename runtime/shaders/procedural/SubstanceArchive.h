// SubstanceArchive: the package procedural materials are generated from (the
// kit's assembly bytes), and the linked data kept per prototype between links
// of materials that ask for it.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class SubstanceArchive : public NamedObject
{
public:
    enum : ClassID
    {
        kClassID = 184
    };
    typedef std::vector<uint8_t, StlAllocator<uint8_t, kMemDynamicArray>> PackageBytes;

    SubstanceArchive(MemoryLabel label, int creationMode);
    ~SubstanceArchive() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "SubstanceArchive"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    const uint8_t* GetPackageData() const { return m_PackageData.empty() ? nullptr : m_PackageData.data(); }
    uint32_t GetPackageSize() const { return (uint32_t)m_PackageData.size(); }
    void SetPackageData(const void* data, size_t size);

    // False (with a warning) when the prototype already keeps data or the
    // copy could not be made.
    bool SaveLinkedData(const EngineString& prototype, const void* data, size_t size);
    bool HasLinkedData(const EngineString& prototype) const;
    // Null when none is kept; the size is not kept (the block's header has it).
    void* GetLinkedData(const EngineString& prototype) const;

    // Per-batch linking state (cleared after every batch).
    bool m_Pushed = false;
    std::set<EngineString> m_PushedPrototypes;

    QORTA_DECLARE_OBJECT_SERIALIZE(SubstanceArchive)

private:
    PackageBytes m_PackageData;
    std::map<EngineString, void*> m_LinkedData;
};

void RegisterClass_SubstanceArchive();
