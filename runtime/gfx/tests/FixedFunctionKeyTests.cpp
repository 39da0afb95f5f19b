// Condensing the device state into a fixed-function key: flags, light
// nibbles, units and what the key leaves to the device.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fftest;

namespace
{
// Checks how device state is condensed into a fixed-function key. In the table-driven test, each
// row changes a freshly reset state through a callback, builds the key from it and compares the
// fields along with whatever was logged meanwhile. The remaining tests cover fog modes that are
// not set and texture units outside the active count. The graphics capabilities are global and
// also influence the key, so they have to be restored separately from the state.
struct KeyCase
{
    const char* name;
    std::function<void(DeviceStateGLES&)> set;
    uint16_t flags;
    uint8_t lightCount;
    uint32_t lightTypes;
    int8_t alphaFunc;
    int8_t fogMode;
    const char* logged; // error expected in the log, or null
};

class FixedFunctionKeyTest : public ::testing::Test
{
protected:
    FixedFunctionKeyTest() { ResetFixedFunctionState(m_State); }
    // One row switches on a global capability. Resetting it here keeps that from reaching tests in
    // other files.
    ~FixedFunctionKeyTest() override { GetGfxCaps().ResetToDefaults(); }

    DeviceStateGLES m_State;
};

TEST_F(FixedFunctionKeyTest, StateRows)
{
    // Light types take four bits each with light 0 lowest, and an unused light reads as F. With
    // all eight unused, the word is all ones.
    const uint32_t kNone = 0xFFFFFFFFu;
    const KeyCase cases[] = {
        {"defaults", [](DeviceStateGLES&) {}, 0, 0, kNone, 0, 0, nullptr},
        {"lighting without lights", [](DeviceStateGLES& s) { s.lightingEnabled = 1; }, 0x01 | 0x04, 0, kNone, 0, 0,
         nullptr},
        {"two directional lights, specular",
         [](DeviceStateGLES& s) {
             // The light types keep their reset value 1, directional. Two lights fill the two
             // lowest nibbles with 1, giving 0xFFFFFF11, and 0x04 stays set because no other type
             // is present.
             s.lightingEnabled = 1;
             s.lightCount = 2;
             s.separateSpecular = 1;
         },
         0x01 | 0x02 | 0x04, 2, 0xFFFFFF11u, 0, 0, nullptr},
        {"spot and point lights",
         [](DeviceStateGLES& s) {
             // Light 1 keeps its default type 1 between spot (0) and point (2), so the nibbles
             // read 210 from the right end up. A light that is not directional clears 0x04.
             s.lightingEnabled = 1;
             s.lightCount = 3;
             s.lightTypes[0] = 0;
             s.lightTypes[2] = 2;
         },
         0x01, 3, 0xFFFFF210u, 0, 0, nullptr},
        {"lights counted only with lighting on", [](DeviceStateGLES& s) { s.lightCount = 3; }, 0, 0, kNone, 0, 0,
         nullptr},
        {"colour material emission",
         [](DeviceStateGLES& s) {
             s.lightingEnabled = 1;
             s.colorMaterial = 1;
         },
         0x01 | 0x04 | 0x40, 0, kNone, 0, 0, nullptr},
        {"colour material ambient and diffuse",
         [](DeviceStateGLES& s) {
             s.lightingEnabled = 1;
             s.colorMaterial = 2;
         },
         0x01 | 0x04 | 0x20, 0, kNone, 0, 0, nullptr},
        {"colour material 3",
         [](DeviceStateGLES& s) {
             // An unknown mode sets neither colour material flag and is reported in the log, while
             // the rest of the key is built as usual.
             s.lightingEnabled = 1;
             s.colorMaterial = 3;
         },
         0x01 | 0x04, 0, kNone, 0, 0, "Unsupported color material mode"},
        {"no vertex colours", [](DeviceStateGLES& s) { s.vertexColorsPresent = 0; }, 0x10, 0, kNone, 0, 0, nullptr},
        {"points", [](DeviceStateGLES& s) { s.currentTopology = 5; }, 0x08, 0, kNone, 0, 0, nullptr},
        {"alpha greater", [](DeviceStateGLES& s) { s.alphaTestFunction = 5; }, 0, 0, kNone, 5, 0, nullptr},
        {"alpha never", [](DeviceStateGLES& s) { s.alphaTestFunction = 1; }, 0, 0, kNone, 1, 0, nullptr},
        {"alpha always", [](DeviceStateGLES& s) { s.alphaTestFunction = 8; }, 0, 0, kNone, 0, 0, nullptr},
        {"alpha unknown", [](DeviceStateGLES& s) { s.alphaTestFunction = -1; }, 0, 0, kNone, 0, 0, nullptr},
        {"alpha tested by QCOM",
         [](DeviceStateGLES& s) {
             // Same function as in the "alpha greater" row, but here the device does the test
             // itself, so the key carries 0 and the shader needs no discard.
             s.alphaTestFunction = 5;
             GetGfxCaps().hasQCOMAlphaTest = 1;
         },
         0, 0, kNone, 0, 0, nullptr},
        {"fog exponential squared", [](DeviceStateGLES& s) { s.fogMode = 3; }, 0, 0, kNone, 0, 3, nullptr},
    };
    for (const KeyCase& item : cases)
    {
        ResetFixedFunctionState(m_State);
        // The capability is not part of m_State, so resetting the state does not undo it. The fog
        // row after the QCOM row relies on this line.
        GetGfxCaps().hasQCOMAlphaTest = 0;
        item.set(m_State);
        // Created after the row's changes, so it covers just the building of the key.
        LogCapture log;
        const FixedFunctionKey key = KeyOf(m_State);
        EXPECT_EQ(item.flags, key.flags) << item.name;
        EXPECT_EQ(item.lightCount, key.lightCount) << item.name;
        EXPECT_EQ(item.lightTypes, key.lightTypes) << item.name;
        EXPECT_EQ(item.alphaFunc, key.alphaFunc) << item.name;
        EXPECT_EQ(item.fogMode, key.fogMode) << item.name;
        const auto messages = log.Messages();
        // A row that expects an error needs exactly one message, and the other rows need silence,
        // so a stray warning fails too.
        if (item.logged)
            EXPECT_TRUE(messages.size() == 1 && messages[0].find(item.logged) != std::string::npos) << item.name;
        else
            EXPECT_TRUE(messages.empty()) << item.name;
    }
}

TEST_F(FixedFunctionKeyTest, FogModeNotYetSetIsOff)
{
    FixedFunctionKey key;
    BuildFixedFunctionKey(m_State, nullptr, key);
    EXPECT_EQ(0, key.fogMode);
    // A null pointer and -1 both stand for a mode that was never set, and both must end up as 0,
    // the value for no fog.
    const int32_t unset = -1;
    BuildFixedFunctionKey(m_State, &unset, key);
    EXPECT_EQ(0, key.fogMode);
}

TEST_F(FixedFunctionKeyTest, UnitsBeyondTheCountStayNeutral)
{
    m_State.activeTextureUnitCount = 12; // more than the key holds
    // Dimension 4 is a cube map, which sets bit 1 of the cube mask for unit 1, hence 0x02.
    m_State.textureUnits[1].textureDimension = 4;
    m_State.textureUnits[2].SetTexGen(3);
    m_State.textureUnits[3].identityMatrix = 0;
    m_State.textureUnits[4].projectedMatrix = 1;
    m_State.textureUnits[4].identityMatrix = 0;
    m_State.textureUnits[5].colorCombiner = 7;
    FixedFunctionKey key = KeyOf(m_State);
    // Twelve active units are cut down to the eight that the key has room for.
    EXPECT_EQ(8, key.unitCount);
    EXPECT_EQ(0x02, key.cubeMask);
    // Unit 2 transforms because it generates coordinates, 3 by its matrix,
    // 4 projectively; unit 1 (cube, identity) does not.
    EXPECT_EQ(0x1u << 4 | 0x1u << 6 | 0x3u << 8, key.texMatrixFlags);
    EXPECT_EQ(3, key.texGen[2]);
    EXPECT_EQ(7u, key.colorCombiner[5]);
    // Colour and alpha combiners are separate: setting the colour one leaves alpha at its reset
    // value.
    EXPECT_EQ(kModulate, key.alphaCombiner[5]);

    // Units 2 to 5 keep the settings made above. Only the count hides them now, so leftovers on
    // inactive units must not reach the key.
    m_State.activeTextureUnitCount = 2;
    key = KeyOf(m_State);
    EXPECT_EQ(2, key.unitCount);
    EXPECT_EQ(kModulate, key.colorCombiner[1]);
    for (int k = 2; k < 8; ++k)
    {
        EXPECT_EQ(0xFFFFFFFFu, key.colorCombiner[k]) << k;
        EXPECT_EQ(0xFFFFFFFFu, key.alphaCombiner[k]) << k;
        EXPECT_EQ(0, key.texGen[k]) << k;
    }
    // Each unit has two bits here. Units 2 to 4 are inactive now, and units 0 and 1 have identity
    // matrices and generate no coordinates.
    EXPECT_EQ(0u, key.texMatrixFlags);
}
} // namespace
