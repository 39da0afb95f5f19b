// Test support for the settings managers: a registry holding one settings
// class, stored bytes through the engine's own write and read passes, a
// readable dump of a type tree, and slot recorders.
#pragma once

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/transfer/TransferFlags.h"
#include "runtime/transfer/TypeTree.h"

#include <cstdint>
#include <cstring>
#include <string>

inline std::string StoredBytes(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, 0);
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}

inline void ReadStoredBytes(Object& object, const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    ReadObjectFromMemory(object, data, 0);
}

template<class T>
T StoredValueAt(const std::string& bytes, size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template<class T>
void PatchStoredValue(std::string& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof(T));
}

// One line a node: indentation by depth, type, name, then the meta flags
// (alignment bits apart), a version other than 1, and "align" where the
// stream aligns after the field.
inline void DumpTypeTree(const TypeTree& node, int depth, std::string& out)
{
    const uint32_t kAlignBits = kAlignAfterFieldMeta | kChildAlignsMeta;
    out += std::string((size_t)depth * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str();
    if ((node.m_MetaFlag & ~kAlignBits) != 0)
    {
        char flags[16];
        snprintf(flags, sizeof(flags), " 0x%x", node.m_MetaFlag & ~kAlignBits);
        out += flags;
    }
    if (node.m_Version != 1)
        out += " v" + std::to_string(node.m_Version);
    if ((node.m_MetaFlag & kAlignAfterFieldMeta) != 0)
        out += " align";
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        DumpTypeTree(child, depth + 1, out);
}

inline std::string DumpObjectLayout(Object& object)
{
    TypeTree layout;
    BuildObjectLayout(object, layout, 0);
    std::string out;
    DumpTypeTree(layout, 0, out);
    return out;
}

// A registry with Object and the given classes; every settings slot is empty
// before and after each test.
class SettingsRegistryTest
{
protected:
    void SetUpRegistry(std::initializer_list<ClassCallback> registerClasses)
    {
        ClearSlots();
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        for (ClassCallback registerClass : registerClasses)
            registerClass();
    }
    void TearDownRegistry()
    {
        ClearSlots();
        Object::CleanupRegistry();
    }
    static void ClearSlots()
    {
        Registered<GfxDeviceSlots>() = {};
        Registered<LODManagerSlots>() = {};
        Registered<ScreenManagerSlots>() = {};
        Registered<CursorSlots>() = {};
    }
};
