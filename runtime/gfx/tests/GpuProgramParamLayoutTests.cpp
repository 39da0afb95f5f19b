// Program parameter layouts: sizes, the built-in entries, the sorted order
// of gathered values, constant buffers, usage reports, and the patches kept
// when values are gathered for recording.
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramPatches.h"
#include "runtime/gfx/PropertyUsageCollector.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/PropertySheet.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Every test starts with freshly initialised module state, because the property names and the
// global sheet are shared by all layouts and sheets. Name order follows registration order, so
// names left over from another test could change the order the tests expect.
class GpuProgramParamLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cleanup comes first so that state left by earlier code in the same process is
        // dropped before the module starts again.
        Tintwork::CleanupModule();
        Tintwork::InitializeModule();
    }
    void TearDown() override { Tintwork::CleanupModule(); }

    // Copies the bytes out instead of casting the pointer, since an offset into a byte buffer need
    // not be aligned for T. The caller keeps offset + sizeof(T) within the buffer, and T has to be
    // a plain copyable type.
    template<class T>
    static T Read(const std::vector<uint8_t>& buffer, size_t offset)
    {
        T value;
        std::memcpy(&value, buffer.data() + offset, sizeof(T));
        return value;
    }
};

TEST_F(GpuProgramParamLayoutTest, TwoVectorsAndAMatrixGatherInNameOrder)
{
    // Registered in this order, so the name order is _A, _B, _M whatever the
    // order the program lists them in.
    const FastPropertyName a("_A"), b("_B"), m("_M");
    GpuProgramParamLayout layout;
    layout.AddMatrixParam(0, kShaderParamFloat, "_M", 4, 4, -1, nullptr);
    layout.AddVectorParam(1, kShaderParamFloat, 4, "_B", -1, nullptr);
    layout.AddVectorParam(2, kShaderParamFloat, 1, "_A", -1, nullptr);
    // Each vector takes 16 bytes however many components it has, and the matrix takes a 4-byte
    // count plus 64 bytes of floats: 16 + 16 + 68 = 100.
    EXPECT_EQ(layout.GetValuesSize(), 100);
    // Adding parameters only marks the layout as changed. Sorting waits for the first gather or
    // lookup.
    EXPECT_EQ(layout.GetState(), GpuProgramParamLayout::kChanged);

    Tintwork::PropertySheet sheet;
    sheet.SetFloatProperty(a, 2.5f);
    sheet.SetVectorProperty(b, Vector4f(1, 2, 3, 4).GetPtr());
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 100);
    sheet.SetFloatArray(m, 16, matrix);

    // Eight bytes more than the layout needs, filled with a pattern, so that a write past the end
    // shows.
    std::vector<uint8_t> buffer(layout.GetValuesSize() + 8, 0xCD);
    // The first pointer is where the values go and the second is the start of the whole buffer.
    // Here they are equal. The result points just past the last value written.
    uint8_t* end = layout.GatherValues(sheet, buffer.data(), buffer.data(), nullptr, nullptr);
    EXPECT_EQ(end - buffer.data(), 100);
    EXPECT_EQ(layout.GetState(), GpuProgramParamLayout::kSorted);
    EXPECT_EQ(Read<Vector4f>(buffer, 0), Vector4f(2.5f, 0, 0, 0)) << "a one-column value is a float";
    EXPECT_EQ(Read<Vector4f>(buffer, 16), Vector4f(1, 2, 3, 4));
    // The matrix comes last, at 32, and starts with its float count. The sixteen floats follow at
    // 36 and end at 100.
    EXPECT_EQ(Read<int32_t>(buffer, 32), 16);
    EXPECT_EQ(std::memcmp(buffer.data() + 36, matrix, sizeof(matrix)), 0);
    EXPECT_EQ(buffer[100], 0xCD) << "nothing written past the byte size";

    ASSERT_EQ(layout.GetIndex().size(), 3u);
    // Gathering has put the index in name order too: _A comes first and _M last, the reverse of
    // how they were added.
    EXPECT_EQ(layout.GetIndex()[0].m_Name, a);
    EXPECT_EQ(layout.GetIndex()[2].m_Name, m);
}

TEST_F(GpuProgramParamLayoutTest, PerObjectMatricesAndTheScaleOnlyFillTheirBuiltinEntries)
{
    // Entry is the position in the built-in table where the name has to land.
    struct Case
    {
        const char* name;
        bool matrix;
        int entry;
    } const cases[] = {
        {"glstate_matrix_mvp", true, 0},
        {"_World2Object", true, 3},
        {"glstate_matrix_texture7", true, 13},
        {"_glesNormalMatrix", true, 14},
        {"qorta_Scale", false, 15},
    };
    for (const Case& c : cases)
    {
        GpuProgramParamLayout layout;
        const int cb = layout.AddConstantBuffer("_PerDraw", 256, 0);
        if (c.matrix)
            layout.AddMatrixParam(7, kShaderParamFloat, c.name, 4, 3, cb, nullptr);
        else
            layout.AddVectorParam(7, kShaderParamFloat, 4, c.name, cb, nullptr);
        // A built-in value takes no room in the gathered stream and does not enter its constant
        // buffer's list. The device supplies it when the program is used, so the layout still
        // counts as empty.
        EXPECT_EQ(layout.GetValuesSize(), 0) << c.name;
        EXPECT_EQ(layout.GetState(), GpuProgramParamLayout::kEmpty) << c.name;
        EXPECT_TRUE(layout.GetConstantBuffers()[0].m_ValueParams.empty()) << c.name;
        // Walking the whole table shows that the name bound its own entry and no neighbouring one.
        for (int i = 0; i < BuiltinShaderParamIndices::kEntryCount; ++i)
        {
            const BuiltinShaderParamIndices::Entry& entry = layout.GetBuiltinParams().entries[i];
            if (i != c.entry)
            {
                EXPECT_FALSE(entry.IsBound()) << c.name << " entry " << i;
                continue;
            }
            EXPECT_EQ(entry.shaderIndex, 7) << c.name;
            EXPECT_EQ(entry.rows, 4) << c.name;
            // A vector is stored with its component count in rows and 0 columns, which is how an
            // entry tells it from a matrix.
            EXPECT_EQ(entry.columns, c.matrix ? 3 : 0) << c.name;
            // The entry keeps the name index of the constant buffer, not the number that
            // AddConstantBuffer returned.
            EXPECT_EQ(entry.constantBuffer, FastPropertyName("_PerDraw").index) << c.name;
        }
    }
}

TEST_F(GpuProgramParamLayoutTest, FindValueParamNamesItsConstantBuffer)
{
    GpuProgramParamLayout layout;
    const int first = layout.AddConstantBuffer("_First", 64, 0);
    const int second = layout.AddConstantBuffer("_Second", 64, 1);
    layout.AddVectorParam(0, kShaderParamFloat, 4, "_Own", -1, nullptr);
    layout.AddVectorParam(0, kShaderParamFloat, 4, "_InFirst", first, nullptr);
    layout.AddMatrixParam(16, kShaderParamFloat, "_InSecond", 4, 4, second, nullptr);
    // A number that names no buffer has nowhere to go.
    layout.AddVectorParam(0, kShaderParamFloat, 4, "_Lost", 5, nullptr);
    // The two vectors and the matrix make 100 bytes. The value aimed at buffer 5 adds nothing,
    // because only buffers 0 and 1 exist.
    EXPECT_EQ(layout.GetValuesSize(), 16 + 16 + 68);

    struct Case
    {
        const char* name;
        // -1 stands for the layout's own list, 0 and up for a constant buffer. _Own and _InFirst
        // both have index 0, so only this number tells them apart.
        int buffer; // -2: not found
        int index;
    } const cases[] = {{"_Own", -1, 0}, {"_InFirst", first, 0}, {"_InSecond", second, 16}, {"_Lost", -2, 0}};
    for (const Case& c : cases)
    {
        // Set before the lookup to a number that no list has. It must still be -2 after a failed
        // search, which shows that the output is left alone when nothing is found.
        int buffer = -2;
        const GpuProgramParamLayout::ValueParam* param = layout.FindValueParam(FastPropertyName(c.name), &buffer);
        EXPECT_EQ(buffer, c.buffer) << c.name;
        if (c.buffer == -2)
            EXPECT_EQ(param, nullptr) << c.name;
        else
        {
            ASSERT_NE(param, nullptr) << c.name;
            EXPECT_EQ(param->m_Index, c.index) << c.name;
        }
    }
    // No values were gathered here, so the lookups themselves brought the list into sorted order.
    EXPECT_EQ(layout.GetState(), GpuProgramParamLayout::kSorted);
}

// A gathered vector holds 4 floats and a matrix 16: a reflected size that
// does not fit them is left out, built-in entries included, so whoever
// uploads the packed values may trust rows x columns.
TEST_F(GpuProgramParamLayoutTest, SizesOutsideOneToFourAreLeftOut)
{
    struct Case
    {
        const char* name;
        bool matrix;
        // For a vector this is passed as the component count and the columns are unused.
        int rows; // components for a vector
        int columns;
        bool kept;
    } const cases[] = {
        {"_V", false, 1, 0, true},          {"_V", false, 4, 0, true},
        {"_V", false, 0, 0, false},         {"_V", false, 5, 0, false},
        {"_V", false, -1, 0, false},        {"_V", false, 257, 0, false},
        {"_M", true, 4, 4, true},           {"_M", true, 1, 4, true},
        {"_M", true, 0, 4, false},          {"_M", true, 4, 0, false},
        {"_M", true, 8, 8, false},          {"_M", true, 257, 4, false},
        {"_M", true, 4, -3, false},         {"qorta_Scale", false, 5, 0, false},
        {"glstate_matrix_mvp", true, 4, 5, false},
    };
    // The sizes of 257 matter because 257 is 0x101: cut down to one byte it would become 1 and
    // look like a valid size. The two built-in names must be refused as well, so the size check
    // has to apply before a built-in entry is filled.
    for (const Case& c : cases)
    {
        GpuProgramParamLayout layout;
        if (c.matrix)
            layout.AddMatrixParam(3, kShaderParamFloat, c.name, c.rows, c.columns, -1, nullptr);
        else
            layout.AddVectorParam(3, kShaderParamFloat, c.rows, c.name, -1, nullptr);
        const bool builtin = layout.GetBuiltinParams().AnyBound();
        // A kept value may land in the value list or in a built-in entry, so either one counts.
        EXPECT_EQ(!layout.GetValueParams().empty() || builtin, c.kept) << c.name << " " << c.rows << "x" << c.columns;
        if (!c.kept)
        {
            // A refused value must leave no trace: no bytes reserved and no change of state.
            EXPECT_EQ(layout.GetValuesSize(), 0) << c.name << " " << c.rows << "x" << c.columns;
            EXPECT_EQ(layout.GetState(), GpuProgramParamLayout::kEmpty);
        }
    }
}

// The index packs positions and constant-buffer numbers into 16 bits each:
// whatever does not fit is left out rather than wrapped into another list.
TEST_F(GpuProgramParamLayoutTest, ListsStopWhereTheIndexCanNoLongerReachThem)
{
    // 0x8000 is 32768, so the usable positions run from 0 to 32767.
    const int kMaxPerList = 0x8000;
    GpuProgramParamLayout layout;
    char name[32];
    // The loop includes its limit, so it adds one value more than a list can hold. The last one,
    // _P32768, has to be dropped.
    for (int i = 0; i <= kMaxPerList; ++i)
    {
        std::snprintf(name, sizeof(name), "_P%05d", i);
        layout.AddVectorParam(i, kShaderParamFloat, 4, name, -1, nullptr);
    }
    EXPECT_EQ(layout.GetValueParams().size(), size_t(kMaxPerList));
    // 32768 values of 16 bytes make 524288 bytes, so the dropped value is not counted in the size
    // either.
    EXPECT_EQ(layout.GetValuesSize(), kMaxPerList * 16);
    int buffer = -2;
    const GpuProgramParamLayout::ValueParam* last = layout.FindValueParam(FastPropertyName("_P32767"), &buffer);
    ASSERT_NE(last, nullptr);
    // The last value that fits is found at its own position, 32767. Had the one after it wrapped
    // round, it could have shown up here or in another list.
    EXPECT_EQ(last->m_Index, kMaxPerList - 1);
    EXPECT_EQ(buffer, -1);
    EXPECT_EQ(layout.FindValueParam(FastPropertyName("_P32768"), &buffer), nullptr);

    GpuProgramParamLayout buffers;
    int number = -1;
    for (int i = 0; i <= kMaxPerList; ++i)
        number = buffers.AddConstantBuffer("_Block", 16, i);
    // The buffer past the limit is still created and numbered 32768. What the index cannot hold is
    // a value placed inside it.
    EXPECT_EQ(number, kMaxPerList);
    buffers.AddVectorParam(0, kShaderParamFloat, 4, "_InLastBlock", number, nullptr);
    buffers.AddVectorParam(0, kShaderParamFloat, 4, "_InBlockBefore", number - 1, nullptr);
    // Only the vector in buffer 32767 was kept. The one in buffer 32768 was dropped when it was
    // added, not later at the lookup.
    EXPECT_EQ(buffers.GetValuesSize(), 16);
    EXPECT_EQ(buffers.FindValueParam(FastPropertyName("_InLastBlock"), &buffer), nullptr);
    ASSERT_NE(buffers.FindValueParam(FastPropertyName("_InBlockBefore"), &buffer), nullptr);
    EXPECT_EQ(buffer, kMaxPerList - 1);
    std::vector<uint8_t> packed(buffers.GetValuesSize());
    // The gather has to step through all 32769 buffers and still write just the one vector. The
    // sheet is empty, so the value itself does not matter.
    EXPECT_EQ(buffers.GatherValues(Tintwork::PropertySheet(), packed.data(), packed.data(), nullptr, nullptr) - packed.data(),
              16);
}

// Built-in values past the ends of the device's lists (a property name from a
// script may be any integer) read as not set instead of past the storage.
TEST_F(GpuProgramParamLayoutTest, BuiltinValuesPastTheListsAreNotSet)
{
    Tintwork::PropertySheet sheet;
    // Built-in names carry their kind in the top two bits and a list position below them. Position
    // kShaderVecCount is the first one past the vectors, and the matrix name is built in the same
    // way.
    const FastPropertyName vector(int32_t(0x40000000u + kShaderVecCount));
    const FastPropertyName matrix(int32_t(0x80000000u + kShaderMatCount));
    // The sum is 0xFFFFFFF0, which is -16 as a signed index. A position this large must not be
    // used to reach into the texture list.
    const FastPropertyName texture(int32_t(0xC0000000u + 0x3FFFFFF0u));
    Tintwork::PropertySource source = Tintwork::kPropertySourceSheet;
    // A name that is not set still yields a readable zero vector instead of a null pointer, so
    // callers may read the result without a check.
    EXPECT_EQ(*sheet.LookupVector(vector, source), Vector4f());
    EXPECT_EQ(source, Tintwork::kPropertySourceNotSet);
    sheet.LookupFloat(vector, source);
    EXPECT_EQ(source, Tintwork::kPropertySourceNotSet);
    sheet.LookupFloatArray(matrix, 16, source);
    EXPECT_EQ(source, Tintwork::kPropertySourceNotSet);
    EXPECT_EQ(sheet.LookupTexture(texture, 2, source), nullptr);
    EXPECT_EQ(source, Tintwork::kPropertySourceNotSet);
    // The last valid position is still answered by the device's values, which pins the limit
    // exactly: count - 1 is in, count is out.
    sheet.LookupVector(FastPropertyName(int32_t(0x40000000u + kShaderVecCount - 1)), source);
    EXPECT_EQ(source, Tintwork::kPropertySourceBuiltin);
}

// Each list gathers in name order, and the index finds every value whatever
// the order the program listed them in.
TEST_F(GpuProgramParamLayoutTest, ConstantBufferValuesGatherAndFindInNameOrder)
{
    const char* const names[] = {"_N0", "_N1", "_N2", "_N3", "_N4", "_N5", "_N6", "_N7"};
    // Constructing a name registers it, and the object itself is not needed afterwards. This fixes
    // the order _N0 to _N7 before the layout sees the names in reverse.
    for (const char* name : names)
        FastPropertyName registered(name);
    GpuProgramParamLayout layout;
    const int cb = layout.AddConstantBuffer("_Block", 128, 0);
    // Reversed, and split between the own list and the buffer.
    for (int i = 7; i >= 0; --i)
        layout.AddVectorParam(i, kShaderParamFloat, 4, names[i], i % 2 == 0 ? -1 : cb, nullptr);

    Tintwork::PropertySheet sheet;
    for (int i = 0; i < 8; ++i)
        sheet.SetVectorProperty(FastPropertyName(names[i]), Vector4f(float(i), 0, 0, 0).GetPtr());
    std::vector<uint8_t> buffer(layout.GetValuesSize());
    layout.GatherValues(sheet, buffer.data(), buffer.data(), nullptr, nullptr);
    const float expected[8] = {0, 2, 4, 6, 1, 3, 5, 7}; // own list, then the buffer's
    // Each vector carries its number in x, so the first float of each 16-byte step tells which
    // value landed there.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Read<float>(buffer, size_t(i) * 16), expected[i]) << i;

    for (int i = 0; i < 8; ++i)
    {
        int number = -2;
        const GpuProgramParamLayout::ValueParam* param = layout.FindValueParam(FastPropertyName(names[i]), &number);
        ASSERT_NE(param, nullptr) << names[i];
        // The index given when the parameter was added must stay with its name. If sorting moved
        // the values without updating the index, a lookup would return a neighbour.
        EXPECT_EQ(param->m_Index, i);
        EXPECT_EQ(number, i % 2 == 0 ? -1 : cb) << names[i];
    }
}

TEST_F(GpuProgramParamLayoutTest, TexturesAndBuffersFollowTheValues)
{
    GpuProgramParamLayout layout;
    layout.AddBufferParam(3, "_Particles", nullptr);
    layout.AddTextureParam(1, 2, "_MainTex", 2, nullptr);
    layout.AddVectorParam(0, kShaderParamFloat, 4, "_Tint", -1, nullptr);
    // A buffer takes 4 bytes, a texture record 80 and the vector 16. They were added in reverse,
    // yet the vector is gathered at 0, the texture at 16 and the buffer at 96.
    EXPECT_EQ(layout.GetValuesSize(), 4 + 80 + 16);
    EXPECT_NE(layout.FindTextureParam(FastPropertyName("_MainTex"), 2), nullptr);
    EXPECT_EQ(layout.FindTextureParam(FastPropertyName("_MainTex"), 4), nullptr) << "dimension must match";

    Tintwork::PropertySheet sheet;
    sheet.SetTextureFromID(FastPropertyName("_MainTex"), 42, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    sheet.FindTextureEntry(FastPropertyName("_MainTex"))->SetTexGenMode(3);
    sheet.FindTextureEntry(FastPropertyName("_MainTex"))->SetMipBias(-0.5f);
    sheet.SetBuffer(FastPropertyName("_Particles"), 9);
    std::vector<uint8_t> buffer(layout.GetValuesSize());
    EXPECT_EQ(layout.GatherValues(sheet, buffer.data(), buffer.data(), nullptr, nullptr) - buffer.data(), 100);
    const TextureBindingRecord record = Read<TextureBindingRecord>(buffer, 16);
    EXPECT_EQ(record.textureID, 42);
    // The low bits hold 2, and the texgen mode sits four bits up: 3 << 4 is 48. The identity flag
    // is set because the texture has a scale of 1 and no matrix of its own.
    EXPECT_EQ(record.flags, 2u | (3u << 4) | TextureBindingRecord::kIdentityMatrix);
    EXPECT_EQ(record.mipBias, -0.5f);
    // For a buffer the stream holds only its number, as a 4-byte integer.
    EXPECT_EQ(Read<int32_t>(buffer, 96), 9);
}

TEST_F(GpuProgramParamLayoutTest, UsageCollectorHearsOfNonBuiltinNamesOnce)
{
    PropertyUsageCollector usage;
    GpuProgramParamLayout layout;
    layout.AddVectorParam(0, kShaderParamFloat, 4, "_Color", -1, &usage);
    layout.AddVectorParam(1, kShaderParamFloat, 4, "_Color", -1, &usage);
    layout.AddVectorParam(2, kShaderParamFloat, 4, "_Time", -1, &usage);
    layout.AddMatrixParam(3, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, &usage);
    layout.AddMatrixParam(4, kShaderParamFloat, "_Extra", 4, 4, -1, &usage);
    layout.AddTextureParam(0, 0, "_MainTex", 2, &usage);
    layout.AddTextureParam(1, 1, "white", 2, &usage);
    layout.AddBufferParam(0, "_Data", &usage);
    // The four are _Color twice, _Time and _Extra. The mvp matrix went to its built-in entry
    // instead.
    EXPECT_EQ(layout.GetValueParams().size(), 4u) << "a repeated name is kept twice";
    // The names reported are _Color, _Extra, _MainTex and _Data. _Time, the mvp matrix and "white"
    // are built in and supplied by the device, so the collector does not hear of them.
    EXPECT_EQ(usage.GetNames().size(), 4u);
    EXPECT_FALSE(usage.Contains(FastPropertyName("_Time")));
    // A repeated name counts once: 16 for _Color, 68 for _Extra, 80 for the texture and 4 for the
    // buffer make 168.
    EXPECT_EQ(usage.GetByteCount(), 16 + 68 + 80 + 4);
}

// Values gathered for recording: each source decides whether a patch is kept.
TEST_F(GpuProgramParamLayoutTest, RecordingKeepsPatchesForValuesThatMayChange)
{
    // Registered first, so that it sorts first and the value under test sits at offset 16.
    const FastPropertyName lead("_Lead");
    const FastPropertyName own("_Own"), global("_Global"), fromDefaults("_Default");
    const FastPropertyName builtin("_Time");
    BuiltinShaderParamValues& builtins = Tintwork::BuiltinValuesForLookups();
    // These values are shared by every lookup in the process, so the 7 set here is what the _Time
    // case must read.
    builtins.SetVectorParam(kShaderVecTime, Vector4f(7, 0, 0, 0));
    Tintwork::PropertySheet& globalSheet = *Tintwork::GlobalPropertySheet();
    globalSheet.SetFloatProperty(global, 3.0f);
    Tintwork::PropertySheet sheet;
    sheet.SetFloatProperty(own, 1.0f);
    sheet.SetVectorProperty(lead, Vector4f(0, 0, 0, 0).GetPtr()); // the sheet's own: no patch
    Tintwork::PropertySource where;
    // The address is taken after the value has been set, because a patch is expected to point at
    // this very storage and not at a copy.
    const float* globalStorage = globalSheet.LookupFloat(global, where);

    // Storage is the address a patch should remember. Null means either that no patch is kept or
    // that the value has to be found by name again.
    struct Case
    {
        FastPropertyName name;
        bool patched;
        const void* storage;
        float value;
    } const cases[] = {
        {own, false, nullptr, 1.0f},
        {global, true, globalStorage, 3.0f},
        {builtin, true, &builtins.GetVectorParam(kShaderVecTime).x, 7.0f},
        // No sheet has it: the shared zero, re-read by name at playback.
        {fromDefaults, true, nullptr, 0.0f},
    };
    for (const Case& c : cases)
    {
        GpuProgramParamLayout layout;
        layout.AddVectorParam(0, kShaderParamFloat, 4, "_Lead", -1, nullptr);
        layout.AddVectorParam(1, kShaderParamFloat, 1, c.name.GetName(), -1, nullptr);
        GpuProgramPatchSet patches;
        // The 8 bytes in front separate the start of the buffer from the start of the values. With
        // both at the same place, an offset counted from the wrong one would go unnoticed.
        std::vector<uint8_t> buffer(8 + layout.GetValuesSize());
        bool missing = false;
        layout.GatherValues(sheet, buffer.data() + 8, buffer.data(), &patches, &missing);
        // A name that no sheet holds is not reported as missing here, because its patch can look
        // it up again later.
        EXPECT_FALSE(missing);
        EXPECT_EQ(Read<float>(buffer, 8 + 16), c.value) << c.name.GetName();
        // The value under test has one component, so its patch belongs in the float list. _Lead
        // comes from the sheet being recorded and adds no vector patch.
        EXPECT_TRUE(patches.vectors.empty() && patches.matrices.empty() && patches.textures.empty());
        // A value from the sheet itself is fixed at recording time. Global, built-in and absent
        // values can change before playback, so each of them keeps a patch.
        ASSERT_EQ(patches.floats.size(), c.patched ? 1u : 0u) << c.name.GetName();
        if (!c.patched)
            continue;
        EXPECT_EQ(patches.floats[0].name, c.name);
        EXPECT_EQ(patches.floats[0].offset, 8 + 16) << "offsets count from the buffer start";
        EXPECT_EQ(patches.floats[0].storage, c.storage) << c.name.GetName();
    }
}

TEST_F(GpuProgramParamLayoutTest, RecordingKeepsTexturePatchesForGlobalAndBuiltinTextures)
{
    const BuiltinShaderParamValues& builtins = Tintwork::BuiltinValuesForLookups();
    Tintwork::GlobalPropertySheet()->SetTextureFromID(FastPropertyName("_Shared"), 5, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    Tintwork::PropertySheet sheet;
    // The sheet holds this name with a null texture. That counts as set, so the lookup stops here
    // and no patch is kept.
    sheet.SetTextureProperty(FastPropertyName("_Own"), nullptr);

    GpuProgramParamLayout layout;
    layout.AddTextureParam(0, 0, "_Own", 2, nullptr);
    layout.AddTextureParam(1, 1, "_Shared", 2, nullptr);
    layout.AddTextureParam(2, 2, "white", 2, nullptr);
    layout.AddTextureParam(3, 3, "_Nowhere", 2, nullptr);
    GpuProgramPatchSet patches;
    std::vector<uint8_t> buffer(layout.GetValuesSize());
    bool missing = false;
    layout.GatherValues(sheet, buffer.data(), buffer.data(), &patches, &missing);
    EXPECT_FALSE(missing);
    // Four textures give two patches, for _Shared and white. _Nowhere, found in no sheet, gets
    // none and is not reported as missing either.
    ASSERT_EQ(patches.textures.size(), 2u);
    EXPECT_EQ(patches.textures[0].textureName, FastPropertyName("_Shared"));
    // Records are 80 bytes each and in name order, so the second one starts at 80.
    EXPECT_EQ(patches.textures[0].offset, 80);
    EXPECT_EQ(patches.textures[0].shaderIndex, 1);
    EXPECT_EQ(patches.textures[0].flags, uint32_t(GpuProgramTexturePatch::kTextureCanChange));
    // A built-in texture is patched through the device's own entry, so a later change to that
    // entry can still be picked up.
    EXPECT_EQ(patches.textures[1].entry, &builtins.GetTextureParam(kShaderTexWhite));
    // The record already holds the current texture number. The patch comes on top of it and does
    // not leave a gap.
    EXPECT_EQ(Read<int32_t>(buffer, 80), 5);

    patches.Clear();
    EXPECT_TRUE(patches.IsEmpty());
    EXPECT_GE(patches.textures.capacity(), 2u) << "emptied, storage kept";
}

// A combiner slot's texture matrix from the global sheet: the record holds it
// scaled by the entry's scale, and the patch says the matrix can change.
TEST_F(GpuProgramParamLayoutTest, RecordTexturePatchReadsANamedMatrix)
{
    const FastPropertyName textureName("_Decal"), matrixName("_DecalMatrix");
    // Stored column by column, so the translation 5, 6, 7 sits in elements 12 to 14.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    Tintwork::GlobalPropertySheet()->SetFloatArray(matrixName, 16, matrix);
    Tintwork::PropertySheet sheet;
    // The 2.0 is the scale in x and the 1.0 after it the scale in y, and they are combined with
    // the global matrix below.
    sheet.SetTextureFromID(textureName, 77, 1, 1, 1.0f, 1.0f, 2.0f, 1.0f);

    uint8_t buffer[16 + sizeof(TextureBindingRecord)];
    GpuProgramPatchSet patches;
    // The 2 is the texture's dimension and the 4 its shader index. The record is written 16 bytes
    // into the buffer, which is the offset the patch has to report.
    EXPECT_TRUE(RecordTexturePatch(&patches, textureName, matrixName, 2, 4, buffer + 16, buffer, sheet));
    TextureBindingRecord record;
    std::memcpy(&record, buffer + 16, sizeof(record));
    EXPECT_EQ(record.textureID, 77);
    EXPECT_EQ(record.flags & TextureBindingRecord::kIdentityMatrix, 0u);
    EXPECT_EQ(record.matrix[0], 2.0f);
    // Scaling multiplies the whole x row: 1 becomes 2 and the translation 5 becomes 10. The y
    // scale is 1, so 6 stays as it is.
    EXPECT_EQ(record.matrix[12], 10.0f) << "the x row is scaled, translation included";
    EXPECT_EQ(record.matrix[13], 6.0f);
    ASSERT_EQ(patches.textures.size(), 1u);
    // The texture is in the recorded sheet and cannot change, while the matrix comes from the
    // global sheet and can. Only the matrix flag is set.
    EXPECT_EQ(patches.textures[0].flags, uint32_t(GpuProgramTexturePatch::kMatrixCanChange));
    EXPECT_EQ(patches.textures[0].offset, 16);
    EXPECT_EQ(patches.textures[0].shaderIndex, 4);

    // A matrix that can change on a texture no sheet holds: nothing to patch
    // through, and the caller hears of it.
    patches.Clear();
    // A false result tells the caller that the recording cannot follow later changes of the
    // matrix. The patch list stays empty instead of holding half a patch.
    EXPECT_FALSE(RecordTexturePatch(&patches, FastPropertyName("_Nowhere"), matrixName, 2, 4, buffer + 16, buffer,
                                    sheet));
    EXPECT_TRUE(patches.IsEmpty());

    // Neither texture nor matrix can change: no patch is needed, none is kept.
    patches.Clear();
    // An empty matrix name means that the texture has no matrix of its own to look up, so nothing
    // here depends on the global sheet.
    EXPECT_TRUE(RecordTexturePatch(&patches, textureName, FastPropertyName(), 2, 4, buffer + 16, buffer, sheet));
    EXPECT_TRUE(patches.IsEmpty());
}

TEST_F(GpuProgramParamLayoutTest, RecordVectorPatchWithoutANameGoesComponentByComponent)
{
    Tintwork::GlobalPropertySheet()->SetFloatProperty(FastPropertyName("_Cutoff"), 0.25f);
    Tintwork::PropertySheet sheet;

    // The reference as a whole has no name. Component 1 is looked up by its own name and the other
    // three are constants.
    VectorPropertyReference reference;
    reference.components[0].value = 1.0f;
    reference.components[1].name = FastPropertyName("_Cutoff");
    reference.components[2].value = 3.0f;
    reference.components[3].value = 4.0f;
    float out[8] = {};
    GpuProgramPatchSet patches;
    // The result is the four components put together, with the global _Cutoff already filled in as
    // the second one.
    EXPECT_EQ(RecordVectorPatch(&patches, reference, out + 4, reinterpret_cast<uint8_t*>(out), sheet),
              Vector4f(1.0f, 0.25f, 3.0f, 4.0f));
    EXPECT_EQ(out[5], 0.25f);
    ASSERT_EQ(patches.floats.size(), 1u);
    // The vector starts at out + 4, which is byte 16, and component 1 lies 4 bytes further on, at
    // 20. The offset counts from the start of the buffer.
    EXPECT_EQ(patches.floats[0].offset, 20);
    // Only the named component can change. A patch for the whole vector would also overwrite the
    // three constants at playback.
    EXPECT_TRUE(patches.vectors.empty());
}
} // namespace
