// The light fixture.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/OcclusionComponents.h"
#include "runtime/render/Pipeline.h"
#include "runtime/render/Projector.h"
#include "runtime/render/WindZone.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

// Surrounds a light test with the state it needs and tears it down again. SetUp builds on the
// camera fixture, then adds a light manager, a settings object in its global slot, a recording
// device and effect slots filled with lambdas. Those lambdas append text to one shared static log,
// which tests compare as exact strings. NewLight then supplies lights that are already active and
// so appear in the manager's list.
std::vector<std::string>& LightTest::EffectLog()
{
    static std::vector<std::string> log;
    return log;
}

void LightTest::AddStandIns(std::vector<StandInClass>& standIns)
{
    CameraTest::AddStandIns(standIns);
    standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                  [](const StandInClass& c) { return c.classID == 108 || c.classID == 104; }),
                   standIns.end());
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Cubemap();
    RegisterClass_Light();
    RegisterClass_RenderSettings();
    RegisterClass_LightProbes();
    RegisterClass_WindZone();
    RegisterClass_Projector();
    RegisterClass_OcclusionArea();
    RegisterClass_OcclusionPortal();
    RegisterClass_Pipeline();
}

void LightTest::RegisterMoreHandlers()
{
    CameraTest::RegisterMoreHandlers();
    Light::InitializeClass();
}

// Reads back what set-up code stored in the device's built-in parameters, so it reflects the
// latest value and not a history of calls. The name has to be one that has a built-in index.
Vector4f LightRecordingDevice::Vector(const char* name)
{
    return GetBuiltinParamValues().GetVectorParam(FastPropertyName(name).BuiltinIndex());
}

Matrix4x4f LightRecordingDevice::Matrix(const char* name)
{
    return GetBuiltinParamValues().GetMatrixParam(FastPropertyName(name).BuiltinIndex());
}

void LightTest::SetUp()
{
    CameraTest::SetUp();
    CreateLightManager();
    m_Settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault));
    m_Settings->ResetToDefaults();
    SetGlobalManagerSlot(kRenderSettingsSlot, m_Settings);
    m_Device = QORTA_NEW(LightRecordingDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(m_Device);
    EffectLog().clear();
    // Static locals can be used by lambdas without a capture. Their initialisers run only once per
    // process, so the explicit reset below is what makes numbering start afresh for the next test.
    static int nextHalo = 0;
    static int nextFlare = 0;
    nextHalo = nextFlare = 0;
    LightEffectSlots& slots = Registered<LightEffectSlots>();
    // Counts before returning, so the first handle is 1 and 0 stays free to mean that a light has
    // no halo.
    slots.AddHalo = [] { EffectLog().push_back("add halo " + std::to_string(++nextHalo)); return nextHalo; };
    // Logs only the handle, the red byte and the size in rounded hundredths: a size of 5.0 is
    // written as 500.
    slots.UpdateHalo = [](int handle, const Vector3f&, ColorRGBA32 c, float size, uint32_t) {
        EffectLog().push_back("halo " + std::to_string(handle) + " " + std::to_string(c.r) + " " +
                              std::to_string(int(size * 100.0f + 0.5f)));
    };
    slots.DeleteHalo = [](int handle) { EffectLog().push_back("delete halo " + std::to_string(handle)); };
    // Counts after returning, so flare handles start at 0, unlike halo handles.
    slots.AddFlare = [] { EffectLog().push_back("add flare " + std::to_string(nextFlare)); return nextFlare++; };
    slots.UpdateFlare = [](int handle, Object*, const Vector3f&, bool infinite, float, const ColorRGBAf&, float fade,
                           uint32_t, uint32_t ignored) {
        EffectLog().push_back("flare " + std::to_string(handle) + (infinite ? " infinite" : "") + " fade " +
                              std::to_string(int(fade)) + " ignore " + std::to_string(ignored));
    };
    slots.DeleteFlare = [](int handle) { EffectLog().push_back("delete flare " + std::to_string(handle)); };
}

void LightTest::TearDown()
{
    // The base teardown runs while the effect slots, the device and the light manager are still in
    // place, so objects it destroys can still reach them. The slots are emptied and the manager
    // destroyed only afterwards.
    SetGlobalManagerSlot(kRenderSettingsSlot, nullptr);
    CameraTest::TearDown();
    Registered<LightEffectSlots>() = {};
    SetCurrentGfxDevice(nullptr);
    m_Device = nullptr;
    // The limit is global state that a test may lower, so it is put back for the tests that
    // follow.
    GetGfxCaps().maxLights = 8;
    DestroyLightManager();
}

Light* LightTest::NewLight(const char* name, int type, const Vector3f& position)
{
    Qorta::GameObject* gameObject = NewObject(name, false);
    // Position, defaults and type are all set before activation, so the light joins the manager
    // with its final values. ResetToDefaults comes before SetType because a reset afterwards could
    // overwrite the type.
    TransformOf(gameObject)->SetLocalPosition(position);
    Light* light = Add<Light>(gameObject, kClassLight);
    light->ResetToDefaults();
    light->SetType(type);
    gameObject->Activate();
    return light;
}

std::vector<std::string> LightTest::LightNames()
{
    std::vector<std::string> names;
    LightManagerInstance()->ForEach([&](Light& light) { names.push_back(light.GetGameObject().GetObjectName()); });
    return names;
}
