// Type trees built by the layout pass: sizes, array nodes, alignment marks,
// numbering, path search, layout equality and copies.
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace
{
struct Position3
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct LayoutSample
{
    int32_t m_Count = 0;
    std::vector<uint8_t> m_Bytes;
    EngineString m_Name;
    Position3 m_LocalPosition;
    PPtr<Object> m_Owner;
    uint8_t m_Flag = 0;
    int16_t m_Hidden = 0;
    int16_t m_Shown = 0;

    static const char* GetTypeString() { return "LayoutSample"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Bytes, "m_Bytes");
        transfer.AlignTo4();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaFlag10);
        transfer.Transfer(m_Owner, "m_Owner", kStrongReferenceMeta);
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Transfer(m_Hidden, "m_Hidden", kUnnumberedFieldMeta);
        transfer.Transfer(m_Shown, "m_Shown");
    }
};

struct Holder
{
    Position3 inner;
    std::vector<float> values;
    static const char* GetTypeString() { return "Holder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inner, "inner");
        transfer.Transfer(values, "values");
    }
};

TypeTree DescribeSample(LayoutSample& sample, uint32_t flags = 0)
{
    TypeTree root;
    LayoutTransfer transfer(root, flags, &sample, sizeof(sample));
    transfer.Transfer(sample, "Base");
    return root;
}

const TypeTree& Child(const TypeTree& node, const char* path)
{
    const TypeTree* found = TypeTree::FindByPath(node, path);
    EXPECT_NE(found, nullptr) << path;
    static const TypeTree kMissing;
    return found != nullptr ? *found : kMissing;
}

std::string Describe(const TypeTree& node)
{
    return std::string(node.m_Type.c_str()) + " " + node.m_Name.c_str() + " size " + std::to_string(node.m_ByteSize) +
           " flags " + std::to_string(node.m_MetaFlag) + " array " + std::to_string(node.m_IsArray);
}
}

TEST(LayoutTransfer, DescribesEveryFieldInVisitOrder)
{
    LayoutSample sample;
    TypeTree root = DescribeSample(sample);
    struct Case
    {
        const char* path;
        std::string description;
    };
    const Case cases[] = {
        { "m_Count", "int m_Count size 4 flags 0 array 0" },
        // A vector of bytes: the align after it marks the vector itself.
        { "m_Bytes", "vector m_Bytes size -1 flags 16384 array 0" },
        { "m_Bytes.Array", "Array Array size -1 flags 0 array 1" },
        { "m_Bytes.Array.size", "int size size 4 flags 0 array 0" },
        { "m_Bytes.Array.data", "UInt8 data size 1 flags 0 array 0" },
        // A string aligns inside its own field: its "Array" carries the mark,
        // and the 0x1 every string's characters have (the field itself has none).
        { "m_Name", "string m_Name size -1 flags 32768 array 0" },
        { "m_Name.Array", "Array Array size -1 flags 16385 array 1" },
        { "m_Name.Array.data", "char data size 1 flags 1 array 0" },
        { "m_LocalPosition", "Vector3f m_LocalPosition size 12 flags 16 array 0" },
        { "m_LocalPosition.z", "float z size 4 flags 16 array 0" },
        { "m_Owner", "PPtr<Object> m_Owner size 8 flags 64 array 0" },
        { "m_Owner.m_FileID", "int m_FileID size 4 flags 65 array 0" },
        { "m_Owner.m_PathID", "int m_PathID size 4 flags 65 array 0" },
        { "m_Flag", "UInt8 m_Flag size 1 flags 0 array 0" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Describe(Child(root, test.path)), test.description) << test.path;

    EXPECT_EQ(Describe(root), "LayoutSample Base size -1 flags 32768 array 0");
    EXPECT_EQ(root.m_Version, 3);
    EXPECT_EQ(root.m_Father, nullptr);
    EXPECT_EQ(Child(root, "m_LocalPosition.x").m_Father, &Child(root, "m_LocalPosition"));
    EXPECT_EQ(Child(root, "m_LocalPosition").m_ByteOffset, (int)offsetof(LayoutSample, m_LocalPosition));
    EXPECT_EQ(Child(root, "m_LocalPosition.y").m_ByteOffset, (int)(offsetof(LayoutSample, m_LocalPosition) + 4));
    EXPECT_EQ(Child(root, "m_Owner.m_PathID").m_ByteOffset, -1);
    EXPECT_EQ(Child(root, "m_Count").m_DirectPtr, &sample.m_Count);
}

TEST(LayoutTransfer, FixedSizesAddUpAndUnknownSizesReachTheRoot)
{
    Position3 position;
    TypeTree fixed;
    LayoutTransfer fixedTransfer(fixed, 0, &position, sizeof(position));
    fixedTransfer.Transfer(position, "Base");
    EXPECT_EQ(fixed.m_ByteSize, 12);
    EXPECT_EQ(fixed.m_Children.size(), 3u);

    Holder holder;
    TypeTree variable;
    LayoutTransfer variableTransfer(variable, 0, &holder, sizeof(holder));
    variableTransfer.Transfer(holder, "Base");
    EXPECT_EQ(variable.m_ByteSize, -1);
    EXPECT_EQ(Child(variable, "inner").m_ByteSize, 12);
    EXPECT_EQ(Child(variable, "values").m_ByteSize, -1);
}

TEST(LayoutTransfer, NumbersNodesAndSkipsUnnumberedOnesWhenAsked)
{
    LayoutSample sample;
    struct Case
    {
        uint32_t flags;
        int hidden;
        int shown;
    };
    // Base 0, m_Count 1, m_Bytes 2..5, m_Name 6..9, m_LocalPosition 10..13,
    // m_Owner 14..16, m_Flag 17.
    const Case cases[] = { { 0, 18, 19 }, { kSkipUnnumberedFields, -1, 18 } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.flags);
        TypeTree root = DescribeSample(sample, test.flags);
        EXPECT_EQ(root.m_Index, 0);
        EXPECT_EQ(Child(root, "m_Count").m_Index, 1);
        EXPECT_EQ(Child(root, "m_Flag").m_Index, 17);
        EXPECT_EQ(Child(root, "m_Hidden").m_Index, test.hidden);
        EXPECT_EQ(Child(root, "m_Shown").m_Index, test.shown);
    }
}

TEST(LayoutTransfer, RawBytesAreAnAlignedTypelessArray)
{
    TypeTree root;
    LayoutTransfer transfer(root, 0, nullptr, 0);
    transfer.BeginField("Base", "Blob", nullptr, 0);
    transfer.DescribeRawBytes("m_Data", 0);
    EXPECT_TRUE(transfer.HasRawBytesMark());
    transfer.ClearRawBytesMark();
    transfer.EndField();
    EXPECT_EQ(Describe(Child(root, "m_Data")), "TypelessData m_Data size -1 flags 16384 array 1");
    EXPECT_EQ(Describe(Child(root, "m_Data.size")), "int size size 4 flags 0 array 0");
    EXPECT_EQ(Describe(Child(root, "m_Data.data")), "UInt8 data size 1 flags 0 array 0");
    EXPECT_FALSE(transfer.HasRawBytesMark());
}

TEST(TypeTree, FindByPathMatchesWholeNamesOnly)
{
    LayoutSample sample;
    TypeTree root = DescribeSample(sample);
    struct Case
    {
        const char* path;
        const char* found; // type name of the node found, null for none
    };
    const Case cases[] = {
        { "m_LocalPosition.x", "float" }, { "m_LocalPosition", "Vector3f" }, { "m_LocalPosition.w", nullptr },
        { "m_Local", nullptr },           { "m_Name.Array.size", "int" },    { "m_Count.x", nullptr },
        { "", nullptr },
    };
    for (const Case& test : cases)
    {
        const TypeTree* node = TypeTree::FindByPath(root, test.path);
        if (test.found == nullptr)
            EXPECT_EQ(node, nullptr) << test.path;
        else if (node == nullptr)
            ADD_FAILURE() << test.path << " not found";
        else
            EXPECT_STREQ(node->m_Type.c_str(), test.found) << test.path;
    }
}

TEST(TypeTree, LayoutEqualityComparesWhatTheStoredFormatDependsOn)
{
    LayoutSample sample;
    const TypeTree original = DescribeSample(sample);
    struct Case
    {
        const char* name;
        void (*change)(TypeTree& root);
        bool equal;
    };
    const Case cases[] = {
        { "a copy", [](TypeTree&) {}, true },
        { "index", [](TypeTree& root) { root.m_Children.front().m_Index = 99; }, true },
        { "array mark", [](TypeTree& root) { root.m_Children.front().m_IsArray = 1; }, true },
        { "other meta bits", [](TypeTree& root) { root.m_Children.front().m_MetaFlag |= kStrongReferenceMeta; }, true },
        { "align bit", [](TypeTree& root) { root.m_Children.front().m_MetaFlag |= kAlignAfterFieldMeta; }, false },
        { "byte size", [](TypeTree& root) { root.m_Children.front().m_ByteSize = 8; }, false },
        { "field name", [](TypeTree& root) { root.m_Children.back().m_Name = "m_Other"; }, false },
        { "type name", [](TypeTree& root) { root.m_Children.back().m_Type = "SInt16 "; }, false },
        { "version", [](TypeTree& root) { root.m_Version = 4; }, false },
        { "extra child", [](TypeTree& root) { root.m_Children.back().AddChild(); }, false },
    };
    for (const Case& test : cases)
    {
        TypeTree changed(original);
        test.change(changed);
        EXPECT_EQ(TypeTree::IsEqualLayout(original, changed), test.equal) << test.name;
        EXPECT_EQ(TypeTree::IsEqualLayout(changed, original), test.equal) << test.name;
    }
}

TEST(TypeTree, CopiesKeepTheLayoutButNotTheObjectPlaces)
{
    LayoutSample sample;
    TypeTree original = DescribeSample(sample);
    TypeTree copy(original);
    const TypeTree& position = Child(copy, "m_LocalPosition");
    EXPECT_EQ(position.m_Father, &copy);
    EXPECT_EQ(Child(copy, "m_LocalPosition.x").m_Father, &position);
    EXPECT_EQ(position.m_ByteOffset, -1);
    EXPECT_EQ(position.m_DirectPtr, nullptr);
    EXPECT_EQ(position.m_ByteSize, 12);
    EXPECT_EQ(position.m_MetaFlag, (uint32_t)kMetaFlag10);
    EXPECT_EQ(copy.m_Version, 3);
    EXPECT_TRUE(TypeTree::IsEqualLayout(original, copy));

    TypeTree fresh;
    EXPECT_EQ(Describe(fresh), "  size -1 flags 0 array 0");
    EXPECT_EQ(fresh.m_Index, -1);
    EXPECT_EQ(fresh.m_Version, 1);
    EXPECT_EQ(fresh.m_ByteOffset, -1);
}
