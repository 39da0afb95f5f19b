// One node of a layout description: a field's name, type name, byte size,
// flags and version, with its children in visit order. A class's tree says
// how its objects are stored.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>
#include <list>
#include <string>

typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemTypeTree>> TypeTreeString;

class TypeTree
{
public:
    typedef std::list<TypeTree, StlAllocator<TypeTree, kMemTypeTree>> TypeTreeList;

    TypeTree();
    // A copy takes names, sizes, index, array mark, version and meta flags of
    // every node; byte offsets and data pointers describe one object and stay behind.
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Appends an empty child whose father is this node.
    TypeTree& AddChild();

    // Walks field names joined by dots, each the first child of exactly that name.
    static const TypeTree* FindByPath(const TypeTree& node, const char* path);
    // Byte size, field name, type name, version, the align bit and the number
    // of children agree node by node.
    static bool IsEqualLayout(const TypeTree& a, const TypeTree& b);

    TypeTreeList m_Children;
    TypeTree* m_Father;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    int32_t m_ByteSize;
    int32_t m_Index;
    int32_t m_IsArray;
    int32_t m_Version;
    uint32_t m_MetaFlag;
    int32_t m_ByteOffset;
    void* m_DirectPtr;

private:
    void CopyLayoutFrom(const TypeTree& other);
};
