// The math value types' stored forms: type names, member names, flags and
// versions in the layout, and their bytes against the field tables.
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/transfer/MathTransfer.h"

#include <gtest/gtest.h>

namespace
{
// One member of each math type, with mostly distinct numbers so that swapped members or components
// change the bytes. The matrix has no initializer here; the byte test fills it before writing.
struct MathValues
{
    Vector2f m_Vector2 = Vector2f(1, 2);
    Vector3f m_Vector3 = Vector3f(3, 4, 5);
    Vector4f m_Vector4 = Vector4f(6, 7, 8, 9);
    Quaternionf m_Rotation = Quaternionf(0.5f, 0.25f, 0.125f, 1);
    ColorRGBAf m_Color = ColorRGBAf(0.5f, 1, 0, 0.25f);
    ColorRGBA32 m_Packed = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    Rectf m_Rect = Rectf(1, 2, 30, 40);
    AABB m_Bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    Matrix4x4f m_Matrix;

    // The order of these calls fixes the order of the stored bytes, and the same template serves
    // the writer, the reader and the layout builder. Moving a line breaks the expected byte
    // string.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vector2, "m_Vector2");
        transfer.Transfer(m_Vector3, "m_Vector3");
        transfer.Transfer(m_Vector4, "m_Vector4");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_Packed, "m_Packed");
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Bounds, "m_Bounds");
        transfer.Transfer(m_Matrix, "m_Matrix");
    }
};

// Appends each float's four bytes as they lie in memory, with no padding or count between them, so
// the results can be joined into one expected record.
std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes;
}
} // namespace

TEST(MathTransfer, StoredBytesFollowTheFieldTables)
{
    MathValues values;
    // Each element spells its own position, for example row 2, column 3 holds 23, so a transposed
    // matrix cannot compare equal.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            values.m_Matrix.Get(row, column) = (float)(10 * row + column);

    // The record is 176 bytes: 17 floats (68), the packed color (4, red first), 10 floats for the
    // rectangle and bounds (40) and 16 matrix floats (64).
    std::string expected = Floats({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 0.5f, 0.25f, 0.125f, 1, 0.5f, 1, 0, 0.25f }) +
                           std::string("\x11\x22\x33\x44", 4) + Floats({ 1, 2, 30, 40, 1, 2, 3, 4, 5, 6 }) +
                           Floats({ 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33 });
    EXPECT_EQ(WriteWithBody(values), expected) << "the matrix is stored row by row";

    MathValues read;
    // A new MathValues already carries the same packed color as the source, so these members are
    // reset first; the checks below then depend on what was read.
    read.m_Matrix = Matrix4x4f();
    read.m_Packed = ColorRGBA32();
    EXPECT_EQ(ReadWithBody(read, expected), expected.size());
    EXPECT_EQ(memcmp(read.m_Matrix.m_Data, values.m_Matrix.m_Data, sizeof(read.m_Matrix.m_Data)), 0);
    EXPECT_EQ(read.m_Packed.r, 0x11);
    EXPECT_EQ(read.m_Packed.a, 0x44);
    EXPECT_EQ(read.m_Bounds, values.m_Bounds);
}

TEST(MathTransfer, LayoutsNameEveryMember)
{
    MathValues values;
    TypeTree root;
    LayoutTransfer layout(root, 0, &values, sizeof(values));
    // The members must be transferred while the base field is open, so that they become children
    // of the root. The paths below therefore start at a member name, without "Base".
    layout.BeginField("Base", "MathValues", &values, 0);
    values.Transfer(layout);
    layout.EndField();

    struct Case
    {
        const char* path;
        const char* type;
        int byteSize;
        int version;
        uint32_t metaFlags;
        const char* children;
    };
    // Both color types are stored under the name "ColorRGBA". The version and the children tell
    // them apart: version 1 has four floats in 16 bytes, version 2 has a single 4-byte "rgba".
    const Case cases[] = {
        { "m_Vector2", "Vector2f", 8, 1, kVectorNodeMeta, "x y" },
        { "m_Vector3", "Vector3f", 12, 1, kVectorNodeMeta, "x y z" },
        { "m_Vector4", "Vector4f", 16, 1, kVectorNodeMeta, "x y z w" },
        { "m_Rotation", "Quaternionf", 16, 1, kVectorNodeMeta, "x y z w" },
        { "m_Color", "ColorRGBA", 16, 1, kVectorNodeMeta, "r g b a" },
        { "m_Color.g", "float", 4, 1, kVectorNodeMeta | kMetaFlag1, "" },
        { "m_Packed", "ColorRGBA", 4, 2, 0, "rgba" },
        { "m_Packed.rgba", "unsigned int", 4, 1, kMetaFlag1, "" },
        { "m_Rect", "Rectf", 16, 2, 0, "x y width height" },
        { "m_Bounds", "AABB", 24, 1, 0, "m_Center m_Extent" },
        { "m_Bounds.m_Extent", "Vector3f", 12, 1, kVectorNodeMeta, "x y z" },
        { "m_Matrix", "Matrix4x4f", 64, 1, 0,
          "e00 e01 e02 e03 e10 e11 e12 e13 e20 e21 e22 e23 e30 e31 e32 e33" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        const TypeTree* node = TypeTree::FindByPath(root, test.path);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->m_Type.c_str(), test.type);
        EXPECT_EQ(node->m_ByteSize, test.byteSize);
        EXPECT_EQ(node->m_Version, test.version);
        EXPECT_EQ(node->m_MetaFlag, test.metaFlags);
        // Joins the child names in stored order with single spaces, so one comparison covers
        // names, count and order; a leaf gives an empty string.
        std::string children;
        for (const TypeTree& child : node->m_Children)
            children += (children.empty() ? "" : " ") + std::string(child.m_Name.c_str());
        EXPECT_EQ(children, test.children);
    }
}
