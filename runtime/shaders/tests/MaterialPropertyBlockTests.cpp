// Property blocks: setters against entries of another shape, float and
// texture entries sharing one shape, first-entry searches, components,
// linear-space colours, cleared storage and views of outside storage.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// Checks a block as two linked stores: a list of entries that each give a name, a shape and an
// offset, and one flat array of 32-bit words that the offsets point into. Add calls append an
// entry, Set calls write into the one already carrying the name, and Find calls return a pointer
// into the words. A refused write is visible only in the log, so the shape test searches captured
// messages for this text.
const char kShapeError[] = "The material property is different from already stored property.";

// Gives the raw word a float is stored as, for comparing with the block's integer words; memcpy
// avoids reading a float through an integer pointer.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Runs the work under a capture that lives only for this call, and matches by substring, so text
// around the expected message doesn't matter.
bool Logs(const std::function<void()>& work, const std::string& text)
{
    LogCapture capture;
    work();
    for (const std::string& message : capture.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(MaterialPropertyBlocks, SettersRefuseAnEntryOfAnotherShape)
{
    const FastPropertyName name("_Shape");
    const float vector[4] = {1, 2, 3, 4};
    const float matrix[16] = {};
    // Each row stores one shape and then writes another under the same name, for example four
    // words stored and a single float set.
    const struct
    {
        const char* stored;
        std::function<void(MaterialPropertyBlock&)> set;
    } cases[] = {
        {"vector", [&](MaterialPropertyBlock& b) { b.SetFloat(name, 5.0f); }},
        {"float", [&](MaterialPropertyBlock& b) { b.SetVector(name, vector); }},
        {"float", [&](MaterialPropertyBlock& b) { b.SetMatrix(name, matrix); }},
        {"matrix", [&](MaterialPropertyBlock& b) { b.SetTexture(name, 2, 9); }},
        {"vector", [&](MaterialPropertyBlock& b) { b.SetComponent(name, 1.0f, 3, 0); }},
    };
    for (const auto& c : cases)
    {
        MaterialPropertyBlock block;
        if (std::string(c.stored) == "vector")
            block.AddVector(name, vector);
        else if (std::string(c.stored) == "float")
            block.AddFloat(name, 7.0f);
        else
            block.AddMatrix(name, matrix);
        // The words are copied before the write, since a refused setter must leave both them and
        // the entry count as they were.
        const DynamicArray<uint32_t> before(block.GetValues());
        EXPECT_TRUE(Logs([&] { c.set(block); }, kShapeError)) << c.stored;
        EXPECT_EQ(1u, block.GetEntries().size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), block.GetValues().begin())) << c.stored;
    }
}

TEST(MaterialPropertyBlocks, FloatAndTextureEntriesShareTheirShape)
{
    const FastPropertyName name("_Tex");
    MaterialPropertyBlock block;
    block.AddTexture(name, 2, 17);
    EXPECT_EQ(17, block.GetTexture(name));
    // Both shapes are a single word, so the float is accepted: the word now holds the bits of 0.5
    // in place of 17, while the entry keeps its dimension 2.
    block.SetFloat(name, 0.5f);
    EXPECT_EQ(Bits(0.5f), block.GetValues()[0]);
    EXPECT_EQ(2, block.GetEntries()[0].texDim);

    const FastPropertyName other("_Float");
    block.AddFloat(other, 1.0f);
    // A plain float entry reads as texture 0, so the bits of 1.0 are not handed out as a texture
    // ID.
    EXPECT_EQ(0, block.GetTexture(other));
    // Setting a texture turns the float entry into a texture entry in place by giving it a
    // dimension; no third entry appears.
    block.SetTexture(other, 4, 23);
    EXPECT_EQ(23, block.GetTexture(other));
    EXPECT_EQ(4, block.GetEntries()[1].texDim);
    EXPECT_EQ(2u, block.GetEntries().size());
}

TEST(MaterialPropertyBlocks, SearchesFindTheFirstEntryAndComponentsStartAtZero)
{
    const FastPropertyName name("_Twice");
    MaterialPropertyBlock block;
    block.AddFloat(name, 1.0f);
    // Add does not look for an existing name, so the second value sits behind the first and
    // searches stop at 1.0.
    block.AddFloat(name, 2.0f);
    ASSERT_NE(nullptr, block.FindFloat(name));
    EXPECT_EQ(1.0f, *block.FindFloat(name));
    EXPECT_EQ(nullptr, block.FindVector(name));

    const FastPropertyName vector("_Vector");
    // No entry has this name yet, so a zeroed vector of four is appended and then component 2
    // written, giving 0, 0, 9, 0. The two floats above take words 0 and 1, hence its offset of 2.
    block.SetComponent(vector, 9.0f, 4, 2);
    const float* words = block.FindVector(vector);
    ASSERT_NE(nullptr, words);
    EXPECT_EQ(0.0f, words[0]);
    EXPECT_EQ(9.0f, words[2]);
    EXPECT_EQ(0.0f, words[3]);
    EXPECT_EQ(int32_t(2), block.GetEntries()[2].offset);
}

TEST(MaterialPropertyBlocks, EntriesWithoutElementsHoldNoWords)
{
    const FastPropertyName name("_Empty");
    // A negative size must count as no elements, just like zero.
    for (int arraySize : {0, -3})
    {
        MaterialPropertyBlock block;
        block.AddFloat(FastPropertyName("_Before"), 1.0f);
        // A null source is fine here because there is nothing to copy; the one word left is that
        // of "_Before".
        block.AddValues(name, nullptr, 1, 4, arraySize);
        EXPECT_EQ(1u, block.GetValues().size());
        // A search must not hand out words past the end of the values.
        EXPECT_EQ(nullptr, block.FindVector(name)) << arraySize;
        // The same empty entry in the one-word shape, which the float and texture lookups would
        // otherwise accept.
        block.AddValues(name, nullptr, 1, 1, arraySize);
        EXPECT_EQ(nullptr, block.FindFloat(name)) << arraySize;
        EXPECT_EQ(0, block.GetTexture(name));
    }
}

TEST(MaterialPropertyBlocks, ClearKeepsStorageAndViewsPointOutside)
{
    MaterialPropertyBlock block;
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    block.AddMatrix(FastPropertyName("_M"), matrix);
    const uint32_t* storage = block.GetValues().data();
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    // One word fits easily in the room the 16 matrix words took, so the address must not change.
    block.AddFloat(FastPropertyName("_F"), 3.0f);
    EXPECT_EQ(storage, block.GetValues().data());

    MaterialPropertyBlock::Entry entries[1] = {{FastPropertyName("_V").index, 1, 4, 0, 0, 1, 0}};
    uint32_t values[4] = {Bits(1), Bits(2), Bits(3), Bits(4)};
    // The view works directly on the two arrays, which therefore have to outlive it.
    MaterialPropertyBlock view(entries, 1, values, 4);
    EXPECT_EQ(values, view.GetValues().data());
    EXPECT_FALSE(view.GetValues().owns_data());
    ASSERT_NE(nullptr, view.FindVector(FastPropertyName("_V")));
    EXPECT_EQ(3.0f, view.FindVector(FastPropertyName("_V"))[2]);
    view.Clear();
    EXPECT_EQ(Bits(3), values[2]); // the outside storage is untouched
}

TEST(MaterialPropertyBlocks, ColoursAreHeldInLinearSpace)
{
    // The registry is rebuilt from nothing, with the base class registered before the class
    // derived from it.
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    Object::RegisterClass();
    PlayerSettings::RegisterClass();
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
    // The setting and the device hook below are put in place together, before the first colour is
    // written, because conversion happens on writing.
    settings->m_ActiveColorSpace = 1;
    SetGlobalManagerSlot(kPlayerSettingsSlot, settings);
    Registered<GfxDeviceSlots>().HasSRGBTextureSupport = [] { return true; };

    MaterialPropertyBlock block;
    const FastPropertyName name("_Color");
    // The channels cover both parts of the sRGB curve: 0.5 takes the power part and becomes about
    // 0.214, while 0.04 lies below the 0.04045 limit and is divided by 12.92. Alpha stays 0.5.
    block.SetColor(name, ColorRGBAf(0.5f, 0.04f, 1.0f, 0.5f));
    const float* words = block.FindVector(name);
    EXPECT_FLOAT_EQ(std::pow(0.555f / 1.055f, 2.4f), words[0]);
    EXPECT_FLOAT_EQ(0.04f / 12.92f, words[1]);
    EXPECT_EQ(1.0f, words[2]);
    EXPECT_EQ(0.5f, words[3]);
    ColorRGBAf back;
    ASSERT_TRUE(block.GetColor(name, back));
    // Reading converts back, and the round trip through powers is not exact, hence the tolerance.
    EXPECT_NEAR(0.5f, back.r, 1e-4f);
    EXPECT_NEAR(0.04f, back.g, 1e-4f);
    block.SetColorComponent(name, 0.5f, 4, 3); // alpha converted too
    EXPECT_FLOAT_EQ(std::pow(0.555f / 1.055f, 2.4f), block.FindVector(name)[3]);
    EXPECT_FALSE(block.GetColor(FastPropertyName("_Missing"), back));

    // The slot is emptied before the settings are destroyed, so the manager table never points at
    // a dead object.
    SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
    DestroyObjectNoChecks(settings);
    Registered<GfxDeviceSlots>().HasSRGBTextureSupport = nullptr;
    Object::CleanupRegistry();
}
} // namespace
