// Fixed-function state from property references: values taken from the sheet
// now, or the references handed to a recording device.
#include "runtime/gfx/PropertyRefAppliers.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Stands in for a device and keeps the last arguments it was given. Immediate and recorded calls
// write to separate fields, so a test can tell which of the two ways a state took as well as which
// value arrived.
class RefRecordingDevice : public RecordingGfxDevice
{
public:
    // Sets the inherited flag directly. Switching to recording leaves the captured fields as they
    // are, so a test that wants to see a call missing has to reset them itself.
    void SetRecording(bool recording) { m_IsRecording = recording; }

    void ApplyBlendState(const DeviceBlendState*, float alphaRef) override { blendRef = alphaRef; }
    void ApplyBlendStateRecorded(const DeviceBlendState*, const GfxPropertyRef& alphaRef,
                                 const Tintwork::PropertySheet*) override
    {
        recordedBlendRef = alphaRef;
    }
    // The third colour is accepted but not kept, so these tests can't check it.
    void ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf&,
                             const ColorRGBAf& emission, float shininess) override
    {
        this->ambient = ambient, this->diffuse = diffuse, this->emission = emission, this->shininess = shininess;
    }
    void ApplyMaterialColorsRecorded(const GfxMaterialParamsRef& params, const Tintwork::PropertySheet*) override
    {
        recordedMaterial = params;
    }
    void ApplyFog(const GfxFogParams& fog) override { this->fog = fog; }

    // Starts at a value none of the tests passes as a reference, so -1 still being there means the
    // immediate call was not made.
    float blendRef = -1.0f;
    GfxPropertyRef recordedBlendRef;
    ColorRGBAf ambient, diffuse, emission;
    float shininess = -1.0f;
    GfxMaterialParamsRef recordedMaterial;
    GfxFogParams fog;
};

class PropertyRefAppliersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module has to be up before a sheet is created, which is why the sheet is held by
        // pointer and not as a plain member.
        Tintwork::InitializeModule();
        m_Sheet = std::make_unique<Tintwork::PropertySheet>();
    }
    void TearDown() override
    {
        // The sheet must go before the module does. Left to the fixture's destructor, it would
        // outlive CleanupModule, since members are destroyed after TearDown.
        m_Sheet.reset();
        Tintwork::CleanupModule();
    }
    static GfxColorRef Channels(float r, float g, float b, float a)
    {
        // Only the values are set. The names keep their defaults, which stand for no property, so
        // the result acts as a constant colour.
        GfxColorRef color;
        const float values[4] = {r, g, b, a};
        for (int c = 0; c < 4; ++c)
            color.channel[c].value = values[c];
        return color;
    }

    RefRecordingDevice m_Device;
    std::unique_ptr<Tintwork::PropertySheet> m_Sheet;
};

TEST_F(PropertyRefAppliersTest, ValuesComeFromTheSheetUnlessRecording)
{
    const FastPropertyName cutoff("_Cutoff");
    m_Sheet->SetFloatProperty(cutoff, 0.25f);
    // The reference carries both a constant and a name. The sheet's 0.25 wins over 0.9 as long as
    // the name is set; with name -1 the constant is used.
    const GfxPropertyRef ref{0.9f, cutoff.index};
    ApplyBlendStateWithRef(m_Device, nullptr, ref, m_Sheet.get());
    EXPECT_FLOAT_EQ(0.25f, m_Device.blendRef);
    ApplyBlendStateWithRef(m_Device, nullptr, GfxPropertyRef{0.9f, -1}, m_Sheet.get());
    EXPECT_FLOAT_EQ(0.9f, m_Device.blendRef);

    m_Device.SetRecording(true);
    // Clears the 0.9 left by the call before, so the check below shows that recording bypasses the
    // immediate call.
    m_Device.blendRef = -1.0f;
    ApplyBlendStateWithRef(m_Device, nullptr, ref, m_Sheet.get());
    EXPECT_FLOAT_EQ(-1.0f, m_Device.blendRef);
    // The name itself is handed on, not the 0.25 it stands for at this moment.
    EXPECT_EQ(cutoff.index, m_Device.recordedBlendRef.name);
}

TEST_F(PropertyRefAppliersTest, ColoursFromChannelsOrAVectorProperty)
{
    const FastPropertyName color("_Color");
    const float value[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    m_Sheet->SetVectorProperty(color, value);
    GfxColorRef byVector = Channels(9, 9, 9, 9);
    // A vector name overrides all four channels: the 9s must not show up anywhere, and blue,
    // element 2 of the property, is 0.3.
    byVector.vectorName = color.index;
    const GfxColorRef constant = Channels(0.5f, 0.6f, 0.7f, 0.8f);
    ApplyMaterialColorsWithRefs(m_Device, byVector, constant, constant, constant, GfxPropertyRef{3.0f, -1}, m_Sheet.get());
    EXPECT_FLOAT_EQ(0.3f, m_Device.ambient.b);
    EXPECT_FLOAT_EQ(0.7f, m_Device.diffuse.b);
    EXPECT_FLOAT_EQ(3.0f, m_Device.shininess);

    // Recording takes a vector property at its current value.
    m_Device.SetRecording(true);
    ApplyMaterialColorsWithRefs(m_Device, byVector, constant, constant, constant, GfxPropertyRef{3.0f, -1}, m_Sheet.get());
    EXPECT_FLOAT_EQ(0.4f, m_Device.recordedMaterial.ambient[3].value);
    // Name -1 turns the recorded channel into a constant. Unlike the blend reference, the colour
    // no longer follows the sheet once it is recorded.
    EXPECT_EQ(-1, m_Device.recordedMaterial.ambient[3].name);
}

TEST_F(PropertyRefAppliersTest, FogFieldsByName)
{
    // Each test gets a new fixture and device, so recording is off again and the fog arrives
    // through the immediate call. With name -1 in every scalar reference the constants must come
    // out in their own fields; start, end and density differ so that a swap would show.
    ApplyFogWithRefs(m_Device, 1, GfxPropertyRef{10.0f, -1}, GfxPropertyRef{20.0f, -1}, GfxPropertyRef{0.5f, -1},
                     Channels(1, 0, 0, 1), m_Sheet.get());
    EXPECT_EQ(1, m_Device.fog.mode);
    EXPECT_FLOAT_EQ(10.0f, m_Device.fog.start);
    EXPECT_FLOAT_EQ(20.0f, m_Device.fog.end);
    EXPECT_FLOAT_EQ(0.5f, m_Device.fog.density);
    EXPECT_FLOAT_EQ(1.0f, m_Device.fog.color.r);
}
} // namespace
