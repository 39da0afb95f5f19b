// Opening and closing type-tree nodes while a body runs under the layout pass.
#include "runtime/scene/transfer/LayoutTransfer.h"

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "runtime/transfer/TransferFlags.h"

// Each field opened becomes a child of the active node, and closing it adds its size and alignment
// mark to its father, so the tree grows through nested begin and end calls. A field's size must be
// set before it closes, because the father is summed at that moment. A size of -1 means variable
// and spreads up to the root.
LayoutTransfer::LayoutTransfer(TypeTree& root, uint32_t flags, const void* objectAddress, size_t objectSize)
    : m_Flags(flags), m_Root(root), m_ActiveNode(nullptr), m_ObjectAddress(reinterpret_cast<uintptr_t>(objectAddress)),
      m_ObjectSize(objectSize), m_NodeCounter(0), m_BytePosition(0), m_RawBytesMark(false)
{
}

void LayoutTransfer::BeginField(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags)
{
    TypeTree* node;
    if (m_ActiveNode == nullptr)
    {
        node = &m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        node = &m_ActiveNode->AddChild();
        // Flags pass down from father to child, except the child-aligns mark: that one travels
        // upward in EndField and would be wrong on a field without aligned children.
        node->m_MetaFlag = (metaFlags | m_ActiveNode->m_MetaFlag) & ~(uint32_t)kChildAlignsMeta;
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;

    // A skipped field takes no number, so the numbered ones stay consecutive.
    if ((node->m_MetaFlag & kUnnumberedFieldMeta) != 0 && (m_Flags & kSkipUnnumberedFields) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_NodeCounter++;

    uintptr_t field = reinterpret_cast<uintptr_t>(fieldAddress);
    // The lower bound is tested first because the unsigned subtraction would wrap. With an object
    // of 64 bytes at 0x1000, a field at 0x1010 gets offset 16; a temporary array element outside
    // it gets none.
    if (m_ObjectAddress != 0 && field != 0 && field >= m_ObjectAddress && field - m_ObjectAddress < m_ObjectSize)
        node->m_ByteOffset = (int32_t)(field - m_ObjectAddress);
    node->m_DirectPtr = const_cast<void*>(fieldAddress);
    m_ActiveNode = node;
}

void LayoutTransfer::EndField()
{
    if (m_ActiveNode == nullptr)
        return;
    TypeTree* child = m_ActiveNode;
    TypeTree* father = child->m_Father;
    m_ActiveNode = father;
    if (father == nullptr || child == &m_Root)
    {
        m_ActiveNode = nullptr;
        return;
    }
    // Four floats of 4 bytes make a father of 16; one variable child makes it -1 for good.
    if (child->m_ByteSize == -1 || father->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & kChildAlignsMeta) != 0)
        father->m_MetaFlag |= kChildAlignsMeta;
}

void LayoutTransfer::BeginArrayField(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags)
{
    BeginField(name, typeName, fieldAddress, metaFlags);
    m_ActiveNode->m_IsArray = 1;
    DescribeFixedField("size", "int", 4, 0);
}

void LayoutTransfer::EndArrayField()
{
    // Replaces the sum of the count and one element, and must precede EndField, which hands the
    // size to the father.
    if (m_ActiveNode != nullptr)
        m_ActiveNode->m_ByteSize = -1;
    EndField();
}

void LayoutTransfer::SetFieldVersion(int version)
{
    if (m_ActiveNode != nullptr)
        m_ActiveNode->m_Version = version;
}

void LayoutTransfer::SetActiveByteSize(int32_t size)
{
    if (m_ActiveNode != nullptr)
        m_ActiveNode->m_ByteSize = size;
}

void LayoutTransfer::AlignTo4()
{
    m_BytePosition = (m_BytePosition + 3) & ~(size_t)3;
    if (m_ActiveNode != nullptr && !m_ActiveNode->m_Children.empty())
    {
        // The field to be aligned has already closed, so it is the active node's last child.
        m_ActiveNode->m_Children.back().m_MetaFlag |= kAlignAfterFieldMeta;
        m_ActiveNode->m_MetaFlag |= kChildAlignsMeta;
    }
}

void LayoutTransfer::DescribeFixedField(const char* name, const char* typeName, int32_t size, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    SetActiveByteSize(size);
    EndField();
}

void LayoutTransfer::DescribeRawBytes(const char* name, uint32_t metaFlags)
{
    BeginArrayField(name, "TypelessData", nullptr, metaFlags);
    DescribeFixedField("data", "UInt8", 1, 0);
    m_RawBytesMark = true;
    EndArrayField();
    // The array is closed by now, so the mark lands on the array node itself, matching the padding
    // after a raw block in the stream.
    AlignTo4();
}

void LayoutTransfer::TransferReferenceID(int32_t&)
{
    DescribeFixedField("m_FileID", "int", 4, kMetaFlag1);
    DescribeFixedField("m_PathID", "int", 4, kMetaFlag1);
}

void BuildObjectLayout(Object& object, TypeTree& root, uint32_t flags)
{
    // BeginField appends children, so leftovers in a reused root would stay in the tree.
    root = TypeTree();
    const ClassRecord* record = Object::FindClassRecord(object.GetClassID());
    // Without a class record the size is 0 and no field gets an offset.
    LayoutTransfer transfer(root, flags, &object, record != nullptr ? (size_t)record->objectSize : 0);
    object.SerializeTypeTree(transfer);
}
