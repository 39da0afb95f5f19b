// Stored bytes by our write pass and a read of them; a type tree printed one
// node a line ("<indent><type> <name>[ v<version>][ m1][ m800][ align]").
#pragma once

#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/TypeTree.h"

#include <string>

// Turns objects into strings that can be compared. WriteStored and ReadStored carry an object to
// its stored bytes and back, while TypeTreeText lets the object describe its layout into a fresh
// root node, which DumpTypeTree then flattens depth first.
inline std::string WriteStored(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, 0);
    // The length is passed because stored bytes may hold zeros, which would end a C string early.
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}
inline void ReadStored(Object& object, const std::string& stored)
{
    DynamicArray<UInt8> data;
    data.assign(stored.begin(), stored.end());
    ReadObjectFromMemory(object, data, 0);
}

inline void DumpTypeTree(const TypeTree& node, int depth, std::string& out)
{
    out += std::string((size_t)depth * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str();
    // Version 1 goes unprinted, so a node at version 2 shows " v2" and an unmarked line means 1.
    if (node.m_Version != 1)
        out += " v" + std::to_string(node.m_Version);
    if ((node.m_MetaFlag & 1) != 0)
        out += " m1";
    if ((node.m_MetaFlag & 0x800) != 0)
        out += " m800";
    if ((node.m_MetaFlag & kAlignAfterFieldMeta) != 0)
        out += " align";
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        DumpTypeTree(child, depth + 1, out);
}

template<class T>
std::string TypeTreeText(T& object)
{
    TypeTree root;
    // The layout pass fills root through this object, so the dump has to wait until
    // SerializeTypeTree has run.
    LayoutTransfer layout(root, 0, &object, sizeof(T));
    object.SerializeTypeTree(layout);
    std::string out;
    DumpTypeTree(root, 0, out);
    return out;
}
