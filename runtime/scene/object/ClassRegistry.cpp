// The class registry's storage, the class-callback table and the derivation
// matrix that answers "does class A derive from class B" with one bit test.
#include "runtime/scene/object/ClassRegistry.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/StlAllocator.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace
{
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

typedef std::map<ClassID, ClassRecord, std::less<ClassID>, StlAllocator<std::pair<const ClassID, ClassRecord>, kMemPermanent>> ClassMap;
typedef std::map<const char*, ClassID, CStringLess, StlAllocator<std::pair<const char* const, ClassID>, kMemPermanent>> ClassNameMap;
typedef std::vector<uint32_t, StlAllocator<uint32_t, kMemBaseObject>> BitWords;

struct ClassRegistryStorage
{
    ClassMap classes;
    ClassNameMap names;
    BitWords registered; // bit k: class k is registered
    BitWords derivation; // bit (derived * kClassIDRange + base)
};

struct ClassCallbacks
{
    ClassCallback registerClass;
    ClassCallback initializeClass;
    ClassCallback postInitializeClass;
    ClassCallback cleanupClass;
};
typedef std::vector<ClassCallbacks, StlAllocator<ClassCallbacks, kMemPermanent>> ClassCallbackTable;

ClassRegistryStorage* gRegistry = nullptr;
ClassCallbackTable* gClassCallbacks = nullptr;

const int kDerivationBitCount = kClassIDRange * kClassIDRange; // 55696

bool IsInClassIDRange(ClassID classID)
{
    return classID >= 0 && classID < kClassIDRange;
}

bool TestBit(const BitWords& words, int bit)
{
    size_t word = (size_t)bit >> 5;
    return word < words.size() && (words[word] >> (bit & 31) & 1u) != 0;
}

void AssignBit(BitWords& words, int bit, bool value)
{
    uint32_t mask = 1u << (bit & 31);
    if (value)
        words[(size_t)bit >> 5] |= mask;
    else
        words[(size_t)bit >> 5] &= ~mask;
}

enum ClassCallbackKind { kInitializeKind, kPostInitializeKind, kCleanupKind };

void RunClassCallbacks(ClassCallbackKind kind)
{
    // Indexing rather than iterators: a callback may register classes and grow the table.
    for (size_t i = 0; gClassCallbacks != nullptr && i < gClassCallbacks->size(); ++i)
    {
        const ClassCallbacks& entry = (*gClassCallbacks)[i];
        ClassCallback function = kind == kInitializeKind ? entry.initializeClass
                               : kind == kPostInitializeKind ? entry.postInitializeClass : entry.cleanupClass;
        if (function != nullptr)
            function();
    }
}
} // namespace

void Object::InitializeRegistry()
{
    if (gRegistry == nullptr)
        gRegistry = QORTA_NEW(ClassRegistryStorage, kMemBaseObject)();
    CreateObjectMap();
}

void Object::CleanupRegistry()
{
    DestroyObjectMap();
    QORTA_DELETE(gRegistry, kMemBaseObject);
    gRegistry = nullptr;
}

void RegisterClassCallbacks(ClassID classID, ClassCallback registerClass, ClassCallback initializeClass,
                            ClassCallback postInitializeClass, ClassCallback cleanupClass)
{
    if (!IsInClassIDRange(classID))
    {
        LogStringFormat(kLogModeFatal, 0, "ClassID: %d is outside the class-ID range", classID);
        return;
    }
    if (gClassCallbacks == nullptr)
        gClassCallbacks = QORTA_NEW(ClassCallbackTable, kMemBaseObject)();
    if (gClassCallbacks->size() < (size_t)classID + 1)
        gClassCallbacks->resize((size_t)classID + 1, ClassCallbacks{});

    ClassCallbacks& entry = (*gClassCallbacks)[classID];
    if (entry.registerClass || entry.initializeClass || entry.postInitializeClass || entry.cleanupClass)
    {
        char message[512];
        snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        EmitLogMessage(message, 0, "", 1255, kLogModeFatal, 0, 0);
    }
    entry = ClassCallbacks{registerClass, initializeClass, postInitializeClass, cleanupClass};
}

void RegisterAllClasses()
{
    if (gRegistry == nullptr)
        return;
    // Classes registered directly, with no callbacks entered, still need
    // their derivation table.
    for (size_t i = 0; gClassCallbacks != nullptr && i < gClassCallbacks->size(); ++i)
    {
        ClassCallback registerClass = (*gClassCallbacks)[i].registerClass;
        if (registerClass != nullptr)
            registerClass();
    }

    ClassRegistryStorage& registry = *gRegistry;
    registry.derivation.assign((kDerivationBitCount + 31) / 32, 0u);
    registry.registered.assign((kClassIDRange + 31) / 32, 0u);
    for (ClassID k = 0; k < kClassIDRange; ++k)
        AssignBit(registry.registered, k, registry.classes.count(k) != 0);

    for (const auto& [derivedID, derived] : registry.classes)
    {
        if (!IsInClassIDRange(derivedID))
            continue;
        for (const auto& [baseID, base] : registry.classes)
        {
            if (!IsInClassIDRange(baseID))
                continue;
            bool derives = false;
            for (const ClassRecord* walk = &derived; walk != nullptr && !derives; walk = walk->base)
                derives = walk == &base;
            AssignBit(registry.derivation, derivedID * kClassIDRange + baseID, derives);
        }
    }
}

void InitializeAllClasses() { RunClassCallbacks(kInitializeKind); }
void PostInitializeAllClasses() { RunClassCallbacks(kPostInitializeKind); }

void CleanupAllClasses()
{
    RunClassCallbacks(kCleanupKind);
    QORTA_DELETE(gClassCallbacks, kMemBaseObject);
    gClassCallbacks = nullptr;
}

void Object::RegisterClass()
{
    AddClassRecord(kClassObject, kClassIDNone, "Object", sizeof(Object), nullptr, true);
}

void Object::AddClassRecord(ClassID classID, ClassID baseClassID, const char* name, int objectSize,
                            ObjectFactory factory, bool isAbstract)
{
    if (gRegistry == nullptr || name == nullptr)
        return;
    // The derivation matrix and the object header hold no larger IDs.
    if (!IsInClassIDRange(classID))
    {
        LogStringFormat(kLogModeFatal, 0, "ClassID: %d is outside the class-ID range", classID);
        return;
    }
    if (gRegistry->classes.count(classID) != 0)
        return;
    ClassRecord record{FindClassRecord(baseClassID), factory, classID, name, objectSize, isAbstract};
    const ClassRecord& stored = gRegistry->classes.emplace(classID, record).first->second;
    gRegistry->names.emplace(stored.name, classID);
}

const ClassRecord* Object::FindClassRecord(ClassID classID)
{
    if (gRegistry == nullptr)
        return nullptr;
    ClassMap::const_iterator found = gRegistry->classes.find(classID);
    return found == gRegistry->classes.end() ? nullptr : &found->second;
}

const char* Object::ClassNameForID(ClassID classID)
{
    static const char kEmptyName[] = "";
    const ClassRecord* record = FindClassRecord(classID);
    return record != nullptr ? record->name : kEmptyName;
}

ClassID Object::ClassIDForName(const char* name)
{
    if (gRegistry == nullptr || name == nullptr)
        return kClassIDNone;
    ClassNameMap::const_iterator found = gRegistry->names.find(name);
    return found == gRegistry->names.end() ? kClassIDNone : found->second;
}

ClassID Object::BaseClassIDOf(ClassID classID)
{
    const ClassRecord* record = FindClassRecord(classID);
    if (record == nullptr)
        return kClassIDNone;
    return record->base != nullptr ? record->base->classID : kClassObject;
}

bool Object::IsDerivedFromClassID(ClassID derivedClassID, ClassID baseClassID)
{
    // IDs outside the table (corrupt data, stored IDs unknown here) answer
    // false rather than read past the matrix.
    if (gRegistry == nullptr || !IsInClassIDRange(derivedClassID) || !IsInClassIDRange(baseClassID))
        return false;
    return TestBit(gRegistry->derivation, derivedClassID * kClassIDRange + baseClassID);
}

void Object::CollectDerivedClassIDs(ClassID baseClassID, std::vector<ClassID>& output, int onlyConcrete)
{
    if (gRegistry == nullptr)
        return;
    for (const auto& [classID, record] : gRegistry->classes)
        if (IsDerivedFromClassID(classID, baseClassID) && (onlyConcrete != 1 || !record.isAbstract))
            output.push_back(classID);
}
