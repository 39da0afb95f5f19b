// Property sheets: texture companions and scale, float-array slices, the
// lookups' order of sources, dimension checks and blending.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/Texture.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// The least a texture needs to be bound in a sheet: dimension 4, which the mismatch messages call
// a cubemap, and a size of 8x8. The functions for device copies do nothing, so the tests need no
// device resources.
class CubeTexture : public Texture
{
public:
    CubeTexture() : Texture(kMemTexture, 0) {}
    int DynamicClassID() const override { return kClassTexture; }
    int ReadDimension() const override { return 4; }
    bool CopyImageOut(const PixelBufferView&, int) override { return false; }
    int ReadDataWidth() const override { return 8; }
    int ReadDataHeight() const override { return 8; }
    bool IncludesMipLevels() const override { return false; }
    int ReadMipCount() const override { return 1; }
    void DropDeviceCopy(bool) override {}
    void RestoreDeviceCopy() override {}
};

class PropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleaning up first drops whatever ran before. The lookup tests depend on this: a value
        // left in the global sheet would be found where a default is expected.
        Tintwork::CleanupModule();
        Tintwork::InitializeModule();
    }
    void TearDown() override { Tintwork::CleanupModule(); }

    static Vector4f VectorOf(const Tintwork::PropertySheet& sheet, const char* name)
    {
        // The vector has to exist already, since the result is read without a check. Tests call
        // this only after a texture or vector has been set.
        const float* v = sheet.GetVector(FastPropertyName(name));
        return Vector4f(v[0], v[1], v[2], v[3]);
    }
};

// Setting a texture property, even to null, creates two vectors beside it. The _ST vector holds
// scale in x and y and offset in z and w, so its neutral value is 1 1 0 0; the texel size of no
// texture is all ones.
TEST_F(PropertySheetTest, ATextureRecordMakesItsCompanionVectors)
{
    Tintwork::PropertySheet sheet;
    sheet.SetTextureProperty(FastPropertyName("_MainTex"), nullptr);
    EXPECT_TRUE(sheet.HasProperty(FastPropertyName("_MainTex")));
    EXPECT_EQ(VectorOf(sheet, "_MainTex_ST"), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(VectorOf(sheet, "_MainTex_TexelSize"), Vector4f(1, 1, 1, 1));

    // "white_TexelSize" is one of the device's vectors: the device storage is
    // written, the sheet gets no vector of that name.
    int builtin = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("white_TexelSize", builtin));
    // The 9s are there to be overwritten: without them the ones found later could have been in the
    // storage from the start.
    Tintwork::BuiltinValuesForLookups().SetVectorParam(builtin, Vector4f(9, 9, 9, 9));
    const Tintwork::PropertySheet::TextureProperty& white = sheet.SetTextureProperty(FastPropertyName("white"), nullptr);
    // The addresses are compared, not the values: the record points straight at the device's
    // storage, so a write through it is seen there at once.
    EXPECT_EQ(white.texelSize, &Tintwork::BuiltinValuesForLookups().GetVectorParam(builtin).x);
    EXPECT_EQ(Tintwork::BuiltinValuesForLookups().GetVectorParam(builtin), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(VectorOf(sheet, "white_ST"), Vector4f(1, 1, 0, 0));
}

TEST_F(PropertySheetTest, ScaleBackToOneKeepsTheMatrixMarkedChanged)
{
    Tintwork::PropertySheet sheet;
    const FastPropertyName name("_MainTex");
    // Texture 7 is 4x4 with a texel size of 0.25 and a UV scale of 0.5 by 1. The uneven UV scale
    // shows in the next check which axis was multiplied: 2 * 0.5 = 1 and 2 * 1 = 2.
    sheet.SetTextureFromID(name, 7, 4, 4, 0.25f, 0.25f, 0.5f, 1.0f);
    sheet.SetTextureScale(name, 2, 2);
    EXPECT_EQ(VectorOf(sheet, "_MainTex_ST"), Vector4f(1, 2, 0, 0)) << "scale times the UV scale";
    sheet.SetTextureScale(name, 1, 1);
    const TexturePropertyEntry* entry = sheet.FindTextureEntry(name);
    EXPECT_EQ(entry->m_ScaleOffset[0], 1.0f);
    EXPECT_EQ(entry->m_Matrix.m_Data[0], 1.0f);
    // The flag records that the matrix was touched and is not worked out again from its values.
    // Scale and matrix are back at 1 here, yet the flag must stay false.
    EXPECT_FALSE(entry->m_MatrixIsIdentity);
    sheet.SetTextureOffset(name, 0.5f, 0);
    // Only the scale is multiplied by the UV scale: x is 1 * 0.5 = 0.5, while the offset 0.5
    // arrives in z unchanged.
    EXPECT_EQ(VectorOf(sheet, "_MainTex_ST"), Vector4f(0.5f, 1, 0.5f, 0));
    EXPECT_EQ(VectorOf(sheet, "_MainTex_TexelSize"), Vector4f(0.25f, 0.25f, 4, 4));
}

// A slice remembers its current count, not the room it once had. After 16 and then 4 floats the
// next 16 no longer fit, although the pool has the space, so a new slice starts at 16 and the pool
// grows to 32. The 2 floats after that reuse the new slice.
TEST_F(PropertySheetTest, FloatArraysReuseASliceUntilItIsTooSmall)
{
    Tintwork::PropertySheet sheet;
    const FastPropertyName name("_Bones");
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    struct Case
    {
        int count;
        int start;
        size_t poolSize;
    } const cases[] = {{16, 0, 16}, {4, 0, 16}, {16, 16, 32}, {2, 16, 32}};
    for (const Case& c : cases)
    {
        sheet.SetFloatArray(name, c.count, values);
        int count = -1;
        const float* stored = sheet.GetFloatArray(name, &count);
        EXPECT_EQ(count, c.count);
        // The position is measured against the pool's current start, because growing may move the
        // pool and with it any address taken earlier.
        EXPECT_EQ(stored - sheet.GetFloatPool().data(), c.start) << c.count;
        EXPECT_EQ(sheet.GetFloatPool().size(), c.poolSize) << c.count;
    }
}

TEST_F(PropertySheetTest, AFloatArrayCopiedFromTheSameSheetSurvivesThePoolGrowing)
{
    // Each copy needs a new slice: the pool grows (and moves) while the values
    // being copied still live in it.
    Tintwork::PropertySheet sheet;
    // Values from 1 to 16, none of them zero, so a slice that was only cleared and not copied
    // fails at its first element.
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i + 1);
    sheet.SetFloatArray(FastPropertyName("_Source"), 16, values);
    const char* const copies[] = {"_Copy1", "_Copy2", "_Copy3", "_Copy4"};
    const char* from = "_Source";
    for (const char* copy : copies)
    {
        int count = 0;
        // This pointer leads into the pool that the next call enlarges, so SetFloatArray must not
        // read through it after the old memory is gone.
        const float* stored = sheet.GetFloatArray(FastPropertyName(from), &count);
        ASSERT_EQ(count, 16);
        sheet.SetFloatArray(FastPropertyName(copy), count, stored);
        // The copy is fetched anew, as the pointer from before the call may no longer be valid.
        const float* copied = sheet.GetFloatArray(FastPropertyName(copy), &count);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(copied[i], float(i + 1)) << copy << " [" << i << "]";
        // The next round copies the copy just made, so every round reads the newest slice and an
        // error in one would be carried on.
        from = copy;
    }
}

// The sheet holds 4 floats. Asked for 16, it is passed over for the global sheet and then for the
// identity matrix, whose first value is 1. Asked for 20, more than a matrix, the lookup gives the
// 4 there are, so a caller must go by the returned count. Asked for 3, it reports 3 and not 4.
TEST_F(PropertySheetTest, LookupFloatArrayWantsEnoughFloats)
{
    Tintwork::PropertySheet sheet;
    const FastPropertyName name("_Short");
    const float four[4] = {5, 6, 7, 8};
    sheet.SetFloatArray(name, 4, four);
    const float sixteen[16] = {9};

    struct Case
    {
        const char* what;
        bool globalHasIt;
        int wanted;
        Tintwork::PropertySource source;
        int count;
        float first;
    } const cases[] = {
        {"too short, no global: identity", false, 16, Tintwork::kPropertySourceDefaults, 16, 1.0f},
        {"more than a matrix: what there is", false, 20, Tintwork::kPropertySourceSheet, 4, 5.0f},
        {"short enough", false, 3, Tintwork::kPropertySourceSheet, 3, 5.0f},
        {"too short: the global sheet's", true, 16, Tintwork::kPropertySourceGlobalSheet, 16, 9.0f},
    };
    for (const Case& c : cases)
    {
        // The global array stays once it is set, so the case that needs it has to come last:
        // before it, the first case would find 9 instead of the identity.
        if (c.globalHasIt)
            Tintwork::GlobalPropertySheet()->SetFloatArray(name, 16, sixteen);
        int count = -1;
        Tintwork::PropertySource source = Tintwork::kPropertySourceNotSet;
        const float* values = Tintwork::LookupFloatArray(&sheet, name, c.wanted, &count, &source);
        EXPECT_EQ(source, c.source) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(values[0], c.first) << c.what;
    }
}

TEST_F(PropertySheetTest, LookupTextureFallsBackThroughTheDefaultTexture)
{
    Tintwork::PropertySheet sheet;
    const FastPropertyName white("white"), mainTex("_MainTex"), detail("_Detail"), grey("_Grey");
    // Neither _MainTex nor _Detail has a texture of its own, so both lookups go on with the
    // default name. White leads to the built-in entry and _Grey to the one in the global sheet.
    sheet.SetTextureProperty(mainTex, nullptr).entry->m_DefaultTextureName = white;
    sheet.SetTextureProperty(detail, nullptr).entry->m_DefaultTextureName = grey;
    Tintwork::GlobalPropertySheet()->SetTextureFromID(grey, 31, 1, 1, 1, 1, 1, 1);
    Tintwork::GlobalPropertySheet()->SetTextureFromID(FastPropertyName("_Shared"), 32, 1, 1, 1, 1, 1, 1);
    sheet.SetTextureFromID(FastPropertyName("_Own"), 33, 1, 1, 1, 1, 1, 1);

    const TexturePropertyEntry* whiteEntry = &Tintwork::BuiltinValuesForLookups().GetTextureParam(white.BuiltinIndex());
    // The dimension can rule out a hit: _Own is found for 2, but for 4 the default entry of
    // dimension 4 is returned in its place. Dimension 5 accepts the entries of _MainTex and
    // _Shared.
    struct Case
    {
        const char* name;
        int dimension;
        Tintwork::PropertySource source;
        const TexturePropertyEntry* entry;
    } const cases[] = {
        {"_MainTex", 5, Tintwork::kPropertySourceBuiltin, whiteEntry},
        {"_Detail", 2, Tintwork::kPropertySourceGlobalSheet, Tintwork::GlobalPropertySheet()->FindTextureEntry(grey)},
        {"_Own", 2, Tintwork::kPropertySourceSheet, sheet.FindTextureEntry(FastPropertyName("_Own"))},
        {"_Own", 4, Tintwork::kPropertySourceDefaults, Tintwork::DefaultTextureEntry(4)},
        {"_Shared", 5, Tintwork::kPropertySourceGlobalSheet,
         Tintwork::GlobalPropertySheet()->FindTextureEntry(FastPropertyName("_Shared"))},
        {"_Nowhere", 3, Tintwork::kPropertySourceDefaults, Tintwork::DefaultTextureEntry(3)},
    };
    for (const Case& c : cases)
    {
        Tintwork::PropertySource source = Tintwork::kPropertySourceNotSet;
        // Entries are compared by address, so an equal copy would not do: the lookup must return
        // the very entry its source owns.
        EXPECT_EQ(Tintwork::LookupTexture(&sheet, FastPropertyName(c.name), c.dimension, &source), c.entry) << c.name;
        EXPECT_EQ(source, c.source) << c.name << " " << c.dimension;
    }
    EXPECT_EQ(Tintwork::DefaultTextureEntry(3)->m_DeclaredDimension, 3);
}

TEST_F(PropertySheetTest, ACubeOnATwoDPropertyLogsTwiceAndStaysBound)
{
    // Declared before the sheet and so destroyed after it: the sheet's entries can unlink from a
    // texture that still exists.
    CubeTexture cube;
    Tintwork::PropertySheet sheet;
    const FastPropertyName flat("_Flat"), any("_Any");
    sheet.SetTextureProperty(flat, nullptr).entry->m_DeclaredDimension = 2;
    // Capturing starts after the property is declared, so the count below covers only the two
    // assignments of the cube.
    LogCapture log;
    sheet.SetTextureProperty(any, &cube);
    EXPECT_TRUE(log.Messages().empty()) << "a property of any dimension takes every texture";
    sheet.SetTextureProperty(flat, &cube);
    const std::vector<std::string> messages = log.Messages();
    // One assignment gives two messages, the first without and the second with the property's
    // name.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("Error assigning cubemap texture to 2D texture property: Dimensions must match"),
              std::string::npos);
    EXPECT_NE(messages[1].find("Error assigning cubemap texture to 2D texture property '_Flat': Dimensions must match"),
              std::string::npos);
    EXPECT_EQ(sheet.FindTextureEntry(flat)->m_Dimension, 4);
    EXPECT_EQ(sheet.FindTextureEntry(flat)->m_Texture, &cube);
    // The cube counts the entries that refer to it: one for _Any and one for _Flat. The mismatch
    // did not keep the second from being linked.
    EXPECT_EQ(cube.PropertyEntryCount(), 2);
    {
        // A copied sheet links its own entries to the same texture; they go with it.
        Tintwork::PropertySheet copy(sheet);
        EXPECT_EQ(cube.PropertyEntryCount(), 4);
        EXPECT_EQ(VectorOf(copy, "_Flat_TexelSize"), VectorOf(sheet, "_Flat_TexelSize"));
    }
    // The copy's two entries must take themselves off the cube's list when the copy dies, or the
    // cube would keep pointers to freed entries.
    EXPECT_EQ(cube.PropertyEntryCount(), 2);
    // Entry and texture point at each other: the entry's link index has to find that same entry in
    // the texture's list, even after others were removed from it.
    EXPECT_EQ(cube.PropertyEntryAt(sheet.FindTextureEntry(flat)->m_LinkIndex), sheet.FindTextureEntry(flat));
}

TEST_F(PropertySheetTest, TheMismatchMessageNamesALongPropertyInFull)
{
    CubeTexture cube;
    Tintwork::PropertySheet sheet;
    // 601 characters, too long for a message put together in a small fixed buffer, which would cut
    // off the name or the words after it.
    const std::string longName = "_" + std::string(600, 'N');
    const FastPropertyName name(longName.c_str());
    sheet.SetTextureProperty(name, nullptr).entry->m_DeclaredDimension = 2;
    LogCapture log;
    sheet.SetTextureProperty(name, &cube);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("texture property '" + longName + "': Dimensions must match"), std::string::npos);
}

// The result takes its names from the first sheet. A value missing from the second blends towards
// 0: at t = 0.5, _OnlyA and _Tint go from 2 to 1, while _Both goes from 2 halfway to 4 and gives
// 3. A name found only in the second sheet is left out.
TEST_F(PropertySheetTest, LerpBlendsTheFirstSheetsValues)
{
    Tintwork::PropertySheet a, b, out;
    a.SetFloatProperty(FastPropertyName("_Both"), 2.0f);
    b.SetFloatProperty(FastPropertyName("_Both"), 4.0f);
    a.SetFloatProperty(FastPropertyName("_OnlyA"), 2.0f);
    b.SetFloatProperty(FastPropertyName("_OnlyB"), 8.0f);
    a.SetVectorProperty(FastPropertyName("_Tint"), Vector4f(2, 2, 2, 2).GetPtr());
    struct Case
    {
        float t;
        float both, onlyA, tintX;
    } const cases[] = {{0.0f, 2.0f, 2.0f, 2.0f}, {0.5f, 3.0f, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        // The same output sheet serves both cases, so the second blend has to replace the values
        // of the first.
        Tintwork::Lerp(out, a, b, c.t);
        EXPECT_EQ(*out.GetFloat(FastPropertyName("_Both")), c.both) << c.t;
        EXPECT_EQ(*out.GetFloat(FastPropertyName("_OnlyA")), c.onlyA) << c.t;
        EXPECT_EQ(VectorOf(out, "_Tint").x, c.tintX) << c.t;
        EXPECT_FALSE(out.HasProperty(FastPropertyName("_OnlyB")));
    }
}
} // namespace
