// Property names: built-in encodings (aliases included), run-time indices in
// order of first use, the names given back, and names kept by their users
// across a cleanup of the table.
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/CachedShaderNames.h"
#include "runtime/gfx/FastPropertyName.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Pins the 32-bit values that property names turn into. The top two bits hold the kind (01
// built-in vector, 10 built-in matrix, 11 built-in texture, 00 a name numbered at run time) and
// the low 30 bits hold the index. The tests go from text to value, from value back to text, and
// from hash to value. Run-time numbers come from one static table, so the expected indices depend
// on the order in which a test first uses its names. The last tests cover cached names, which
// outlive the table, and vector writes addressed through them.
class FastPropertyNameTest : public ::testing::Test
{
protected:
    // The table is shared by the whole process. Without this, names left by an earlier test would
    // shift the run-time indices, which are expected to start at 0.
    void SetUp() override { FastPropertyName::CleanupNameTable(); }
    void TearDown() override { FastPropertyName::CleanupNameTable(); }
};

TEST_F(FastPropertyNameTest, BuiltinNamesAndAliasesEncodeTheirKindAndIndex)
{
    struct Case
    {
        const char* name;
        // The complete encoded value, kind bits included: 0x4000000A is vector 10, 0x80000005
        // matrix 5 and 0xC000000D texture 13.
        uint32_t value;
    } const cases[] = {
        {"qorta_LightColor0", 0x40000000},
        {"qorta_LightPosition2", 0x4000000A},
        {"glstate_light2_position", 0x4000000A},
        {"glstate_light3_diffuse", 0x40000003},
        {"glstate_light1_attenuation", 0x40000019},
        {"glstate_light0_spotDirection", 0x40000010},
        {"white_TexelSize", 0x40000055},
        {"qorta_RandomRotation16_TexelSize", 0x40000064},
        {"_glesFogParams", 0x40000075},
        {"qorta_MatrixV", 0x80000000},
        {"_World2Shadow", 0x80000005},
        {"qorta_World2Shadow", 0x80000005},
        {"qorta_World2Shadow0", 0x80000005},
        {"qorta_World2Shadow3", 0x80000008},
        {"_LightMatrix0", 0x8000000E},
        {"white", 0xC0000000},
        {"qorta_RandomRotation16", 0xC000000D},
    };
    for (const Case& c : cases)
    {
        FastPropertyName name(c.name);
        // The index is signed, so matrix and texture values are negative in it. The cast compares
        // the bit patterns instead.
        EXPECT_EQ(uint32_t(name.index), c.value) << c.name;
        EXPECT_TRUE(name.IsBuiltin()) << c.name;
    }
}

TEST_F(FastPropertyNameTest, OrdinaryNamesCountFromZeroInOrderOfFirstUse)
{
    // The per-object matrices and the scale are bound by program layouts, so
    // as property names they are ordinary.
    EXPECT_EQ(FastPropertyName("glstate_matrix_mvp").index, 0);
    EXPECT_EQ(FastPropertyName("qorta_Scale").index, 1);
    EXPECT_EQ(FastPropertyName("_Color").index, 2);
    EXPECT_EQ(FastPropertyName("_color").index, 3);
    // A repeated name gets its old value back and uses up no number, which is why the next new
    // name gets 4 and not 5.
    EXPECT_EQ(FastPropertyName("glstate_matrix_mvp").index, 0);
    EXPECT_EQ(FastPropertyName("_White").index, 4) << "names compare case-sensitively";
    EXPECT_FALSE(FastPropertyName("_Color").IsBuiltin());
}

TEST_F(FastPropertyNameTest, GetNameGivesTheListNameOrNoninit)
{
    // The alias is built in and takes no run-time number, so "_Color" becomes run-time name 0. The
    // other names in the table below are built in too, which leaves index 1 unassigned.
    FastPropertyName alias("glstate_light2_position");
    FastPropertyName color("_Color");
    struct Case
    {
        // Holds a ready value, not text, because several rows start from raw integers that no name
        // produced. For example, -2 is 0xFFFFFFFE: its kind bits say texture, but its index lies
        // far past the end of that list.
        FastPropertyName name;
        const char* text;
    } const cases[] = {
        {FastPropertyName(), "<noninit>"},
        {alias, "qorta_LightPosition2"},
        {FastPropertyName("qorta_World2Shadow1"), "_World2Shadow1"},
        {FastPropertyName("grey"), "grey"},
        {color, "_Color"},
        {FastPropertyName(1), "<noninit>"},
        {FastPropertyName(0x3FFFFFFF), "<noninit>"},
        // Values past the ends of the built-in lists (scripts hand in any
        // integer as a property name) have no name.
        {FastPropertyName(int32_t(0x40000000u + kShaderVecCount)), "<noninit>"},
        {FastPropertyName(int32_t(0x80000000u + kShaderMatCount)), "<noninit>"},
        {FastPropertyName(int32_t(0xC0000000u + kShaderTexCount)), "<noninit>"},
        {FastPropertyName(int32_t(0x7FFFFFFF)), "<noninit>"},
        {FastPropertyName(-2), "<noninit>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name.GetName(), c.text) << c.name.index;
}

TEST_F(FastPropertyNameTest, TheNameListsEndWhereTheirCountsSay)
{
    // Looking up count - 1 ties each count to the last entry of its list, so a name added or
    // dropped without its count shows up here.
    EXPECT_STREQ(BuiltinVectorParamName(kShaderVecCount - 1), "_glesFogParams");
    EXPECT_STREQ(BuiltinVectorParamName(kShaderVecScreenParams), "_ScreenParams");
    EXPECT_STREQ(BuiltinMatrixParamName(kShaderMatCount - 1), "_LightMatrix0");
    EXPECT_STREQ(BuiltinTextureParamName(kShaderTexCount - 1), "qorta_RandomRotation16");
    EXPECT_STREQ(BuiltinPerObjectMatrixParamName(kShaderInstanceMatCount - 1), "_glesNormalMatrix");
    // Starts at a value no lookup can give, so a search that reports success without storing an
    // index is noticed.
    int index = -1;
    EXPECT_TRUE(FindBuiltinPerObjectMatrixParam("glstate_matrix_texture7", index));
    EXPECT_EQ(index, 13);
    EXPECT_TRUE(FindBuiltinScaleParam("qorta_Scale", index));
    EXPECT_EQ(index, 0);
    // Differs from the built-in "qorta_LightColor0" only in case, so the built-in lookup must be
    // case-sensitive.
    EXPECT_FALSE(FindBuiltinVectorParam("qorta_lightcolor0", index));
    EXPECT_FALSE(FindBuiltinTextureParam("", index));
}

// A built-in value of each kind stays in its 30-bit range after the kind bits.
TEST_F(FastPropertyNameTest, EveryListNameEncodesBackToItself)
{
    // Goes from index to name and back. A name listed twice would fail here, because one text
    // cannot encode to two indices.
    for (int i = 0; i < kShaderVecCount; ++i)
        EXPECT_EQ(FastPropertyName(BuiltinVectorParamName(i)).index, int32_t(0x40000000u | uint32_t(i))) << i;
    for (int i = 0; i < kShaderMatCount; ++i)
        EXPECT_EQ(FastPropertyName(BuiltinMatrixParamName(i)).index, int32_t(0x80000000u | uint32_t(i))) << i;
    for (int i = 0; i < kShaderTexCount; ++i)
        EXPECT_EQ(FastPropertyName(BuiltinTextureParamName(i)).index, int32_t(0xC0000000u | uint32_t(i))) << i;
}

TEST_F(FastPropertyNameTest, HashNameIsTheMaskedZlibCrc)
{
    // The full CRC-32 of this text is 0xCBF43926. Clearing the top four bits leaves the 28-bit
    // value 0x0BF43926.
    EXPECT_EQ(FastPropertyName::HashName("123456789"), 0x0BF43926u) << "CRC-32 check value, top four bits cleared";
    EXPECT_EQ(FastPropertyName::HashName("_MainTex"), 0x0D6A83C9u);
    EXPECT_EQ(FastPropertyName::HashName(""), 0u);
}

TEST_F(FastPropertyNameTest, FindByHashSearchesTheRegisteredNames)
{
    // Hashing a name does not register it: this hash finds nothing now, and still nothing below
    // once other names are in the table.
    const uint32_t mainTex = FastPropertyName::HashName("_MainTex");
    EXPECT_EQ(FastPropertyName::FindByHash(mainTex).index, -1) << "no table yet";

    // "_PnT9j" and "_PAafa" share their 28-bit hash; the later one in name
    // order ("_PnT9j", registered first) wins.
    const FastPropertyName later("_PnT9j");
    const FastPropertyName earlier("_PAafa");
    const FastPropertyName color("_Color");
    const FastPropertyName white("white");
    ASSERT_EQ(FastPropertyName::HashName("_PnT9j"), FastPropertyName::HashName("_PAafa"));
    struct Case
    {
        // The first row searches with the hash of "_PAafa" yet expects the index of "_PnT9j",
        // since the hash alone cannot tell the two apart.
        uint32_t hash;
        int32_t index;
    } const cases[] = {
        {FastPropertyName::HashName("_PAafa"), later.index},
        {FastPropertyName::HashName("_Color"), color.index},
        {FastPropertyName::HashName("white"), white.index},
        {mainTex, -1},
        {FastPropertyName::HashName("_color"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastPropertyName::FindByHash(c.hash).index, c.index) << std::hex << c.hash;
    // The colliding names must still be separate entries, otherwise the first row would prove
    // nothing about which of them wins.
    EXPECT_NE(earlier.index, later.index);
}

TEST_F(FastPropertyNameTest, APropertyNameFollowsTheTableAcrossItsCleanup)
{
    // Creating the cached name takes no number. "_First" is registered after it and still gets 0,
    // so the name enters the table at the first Get().
    const CachedPropertyName cached("_ReflectionKept");
    EXPECT_EQ(FastPropertyName("_First").index, 0);
    EXPECT_EQ(cached.Get().index, 1);
    EXPECT_EQ(cached.Get().index, 1);
    FastPropertyName::CleanupNameTable();
    // The same run-time index is another name's now.
    EXPECT_EQ(FastPropertyName("_Other").index, 0);
    EXPECT_EQ(FastPropertyName("_Second").index, 1);
    // A remembered 1 would now mean "_Second". Get() has to notice the cleanup and register its
    // text again, which gives the next free number, 2.
    EXPECT_EQ(cached.Get().index, 2);
    EXPECT_EQ(cached.Get(), FastPropertyName("_ReflectionKept"));
}

TEST_F(FastPropertyNameTest, ABuiltinVectorIsWrittenByItsNameAndOtherNamesWriteNothing)
{
    struct Case
    {
        const char* name;
        bool builtinVector;
    } const cases[] = {
        {"_SinTime", true},
        {"_World2Shadow", false}, // a built-in matrix
        {"_NotBuiltin", false},
    };
    for (const Case& c : cases)
    {
        // Fresh values for each row, so a write from an earlier row cannot be mistaken for one of
        // this row.
        BuiltinShaderParamValues values;
        const uint32_t writes = values.VectorWriteCount();
        SetBuiltinVectorByName(values, CachedPropertyName(c.name), Vector4f(1, 2, 3, 4));
        // Comparing write counts also catches a write to a wrong slot, which reading back a single
        // parameter would miss.
        EXPECT_EQ(values.VectorWriteCount() != writes, c.builtinVector) << c.name;
        int index = -1;
        if (c.builtinVector && FindBuiltinVectorParam(c.name, index))
            EXPECT_EQ(values.GetVectorParam(index).z, 3.0f) << c.name;
    }
}
} // namespace
