// SubstanceArchive: the stored package bytes, the linked data kept per
// prototype, and the class callbacks that own the procedural-material system.
#include "runtime/shaders/procedural/SubstanceArchive.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <cstring>
#include <vector>

// Holds the package bytes that the linker pushes, and a map from prototype name to a block of
// already linked data. SaveLinkedData copies a block in, GetLinkedData lends the pointer out, and
// blocks are freed only in the destructor. m_Pushed and m_PushedPrototypes are scratch state that
// PackSubstances sets and clears within one batch. Registering this class also ties the lifetime
// of the procedural system to it.
SubstanceArchive::SubstanceArchive(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

SubstanceArchive::~SubstanceArchive()
{
    // Unregistering may wait for the worker, which may itself need the map.
    if (SubstanceSystem* system = SubstanceSystemInstance())
    {
        UnlockObjectMap();
        system->UnregisterArchive(this);
        LockObjectMap();
    }
    // Materials that outlive their archive must not link from it again: with
    // no package their next link breaks them.
    std::vector<Object*> materials;
    Object::FindAllDerivedObjectPointers(ProceduralMaterial::kClassID, &materials, 0);
    for (Object* object : materials)
        if (static_cast<ProceduralMaterial*>(object)->m_Package == this)
            static_cast<ProceduralMaterial*>(object)->m_Package = nullptr;
    // The map holds raw pointers, so the blocks must be freed before clear() forgets them.
    for (auto& kept : m_LinkedData)
        QORTA_FREE(kMemSubstance, kept.second);
    m_LinkedData.clear();
    m_PushedPrototypes.clear();
}

// Takes a copy, so the caller keeps its buffer. A size of 0 leaves an empty package, for which
// GetPackageData answers null.
void SubstanceArchive::SetPackageData(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_PackageData.assign(bytes, bytes + size);
}

bool SubstanceArchive::SaveLinkedData(const EngineString& prototype, const void* data, size_t size)
{
    // An existing block is never replaced, because linked records use the pointer from
    // GetLinkedData directly and would be left pointing at freed memory.
    if (m_LinkedData.count(prototype) != 0)
    {
        LogString(kLogModeWarning, "Trying to save linked substance data to a package that already has it");
        return false;
    }
    // An empty block takes the same path as a failed allocation, so a stored entry is never null.
    void* copy = size != 0 ? QORTA_MALLOC_ALIGNED(kMemSubstance, size, 32) : nullptr;
    if (copy == nullptr)
    {
        LogString(kLogModeWarning, "Could not allocate memory for a Substance package linked data");
        return false;
    }
    memcpy(copy, data, size);
    m_LinkedData[prototype] = copy;
    return true;
}

bool SubstanceArchive::HasLinkedData(const EngineString& prototype) const { return m_LinkedData.count(prototype) != 0; }

void* SubstanceArchive::GetLinkedData(const EngineString& prototype) const
{
    // A find rather than operator[], which would add a null entry and make HasLinkedData answer
    // true.
    auto found = m_LinkedData.find(prototype);
    return found != m_LinkedData.end() ? found->second : nullptr;
}

Object* SubstanceArchive::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<SubstanceArchive>(label, creationMode);
}

void SubstanceArchive::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassNamedObject, NamedObject::RegisterClass, "SubstanceArchive",
                          sizeof(SubstanceArchive), Produce, false);
}

void RegisterClass_SubstanceArchive()
{
    RegisterClassCallbacks(SubstanceArchive::kClassID, SubstanceArchive::RegisterClass, CreateSubstanceSystem, nullptr,
                           DestroySubstanceSystem);
}

// Only the package bytes are stored; linked blocks and batch state exist at run time alone.
template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    transfer.AlignTo4();
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
