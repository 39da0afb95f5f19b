// Copying, path search and layout comparison of type trees.
#include "runtime/transfer/TypeTree.h"

#include "runtime/transfer/TransferFlags.h"

#include <cstring>

TypeTree::TypeTree()
    : m_Father(nullptr), m_ByteSize(-1), m_Index(-1), m_IsArray(0), m_Version(1), m_MetaFlag(0), m_ByteOffset(-1),
      m_DirectPtr(nullptr)
{
}

TypeTree::TypeTree(const TypeTree& other) : TypeTree()
{
    CopyLayoutFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
        CopyLayoutFrom(other);
    return *this;
}

void TypeTree::CopyLayoutFrom(const TypeTree& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = -1;
    m_DirectPtr = nullptr;
    m_Children.clear();
    for (const TypeTree& child : other.m_Children)
        AddChild().CopyLayoutFrom(child);
}

TypeTree& TypeTree::AddChild()
{
    m_Children.emplace_back();
    TypeTree& child = m_Children.back();
    child.m_Father = this;
    return child;
}

const TypeTree* TypeTree::FindByPath(const TypeTree& node, const char* path)
{
    const TypeTree* current = &node;
    while (current != nullptr && path != nullptr)
    {
        const char* dot = strchr(path, '.');
        size_t length = dot != nullptr ? (size_t)(dot - path) : strlen(path);
        const TypeTree* match = nullptr;
        for (const TypeTree& child : current->m_Children)
        {
            if (child.m_Name.size() == length && memcmp(child.m_Name.data(), path, length) == 0)
            {
                match = &child;
                break;
            }
        }
        current = match;
        path = dot != nullptr ? dot + 1 : nullptr;
    }
    return current;
}

bool TypeTree::IsEqualLayout(const TypeTree& a, const TypeTree& b)
{
    if (a.m_ByteSize != b.m_ByteSize || a.m_Name != b.m_Name || a.m_Type != b.m_Type || a.m_Version != b.m_Version ||
        (a.m_MetaFlag & kAlignAfterFieldMeta) != (b.m_MetaFlag & kAlignAfterFieldMeta) ||
        a.m_Children.size() != b.m_Children.size())
        return false;
    TypeTreeList::const_iterator left = a.m_Children.begin();
    for (const TypeTree& right : b.m_Children)
        if (!IsEqualLayout(*left++, right))
            return false;
    return true;
}
