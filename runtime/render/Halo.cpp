// Halos: the manager's entries, the one-strip draw, the component's entry
// and the lights' halo slots.
#include "runtime/render/Halo.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns a list of points into camera-facing glows drawn as one strip. Entries live in HaloManager
// and are addressed by number: a Halo component adds one in JoinUpdateLists and refreshes it in
// UpdateEntry, while lights reach the same calls through function slots that
// HaloManager::InitializeClass fills. AwakeAfterLoad puts the manager on the camera render driver,
// whose DrawForCamera call leads to Render. Render locks a vertex chunk, lets WriteHaloStrip cull,
// fade and fill it, then draws what was written. Components and lights look the manager up at each
// use and do without it when it is null.
const char kHaloShaderName[] = "Hidden/Internal-Halo";
const int kHaloMaterialHideFlags = 13;
// Kept by instance ID: a scene unload that takes hidden objects along makes
// it again on the next use.
int gHaloMaterialID = 0;

// The result is a single bit to test against a camera's culling mask: layer 5 gives 32. Without a
// game object the halo counts as being on layer 0.
uint32_t LayerMaskOf(const Qorta::GameObject* gameObject)
{
    if (gameObject == nullptr)
        return 1u;
    const uint32_t layer = uint32_t(gameObject->GetLayer());
    // A negative layer becomes a huge unsigned number, so it ends up here with the layers above
    // 31. Their mask of 0 matches no camera, and a shift by 32 or more, which is undefined, is
    // avoided.
    return layer < 32u ? 1u << layer : 0u;
}

// Returns 0 when there is no manager. Real handles start at 1, so 0 can stand for "no entry".
int LightAddHalo()
{
    HaloManager* manager = HaloManagerInstance();
    return manager != nullptr ? manager->AddHalo() : 0;
}

void LightUpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask)
{
    if (HaloManager* manager = HaloManagerInstance())
        manager->UpdateHalo(handle, position, color, size, layerMask);
}

void LightDeleteHalo(int handle)
{
    if (HaloManager* manager = HaloManagerInstance())
        manager->RemoveHalo(handle);
}
} // namespace

// The caller must provide room for min(count, kMaxDrawnHalos) * 21 vertices, since in the worst
// case nothing is culled.
int WriteHaloStrip(const HaloEntry* entries, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                   HaloVertex* out)
{
    // The cap applies before culling: with 4000 entries, those past the first 3120 are left out
    // even if many of the earlier ones are culled.
    const int n = std::min(count, kMaxDrawnHalos);
    int written = 0;
    for (int i = 0; i < n; ++i)
    {
        const HaloEntry& entry = entries[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(entry.position);
        const float s = entry.size;
        // A size or position that is not a number would make the fade's
        // integer conversion undefined; such a halo is not drawn.
        if (std::isnan(s) || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            continue;
        // The camera looks along negative z, so a halo needs a depth of at least its own size.
        // With s = 5, z = -4 is skipped and z = -5 passes. The mask test drops entries on layers
        // the camera does not show.
        if (!(p.z <= -s) || (entry.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA32 color = entry.color;
        // Fades the halo in between depths s and 2s, so that it does not pop. With s = 5 and z =
        // -7.5, k is 128 and a channel of 128 becomes 128 * 129 >> 8 = 64; from z = -10 on the
        // colour is unchanged. A size of zero cannot get past both depth tests, so the division by
        // s never sees it.
        if (p.z > -2.0f * s)
        {
            // Between s and 2s k runs from 0 to 255; outside it only by rounding.
            const int k = std::clamp(int(std::floor(-255.0f * p.z / s - 255.0f + 0.5f)), 0, 255);
            auto fade = [k](uint8_t c) { return uint8_t((uint32_t(c) * uint32_t(k + 1)) >> 8); };
            color = ColorRGBA32(fade(color.r), fade(color.g), fade(color.b), fade(color.a));
        }
        // The centre is pulled towards the camera by a third of the size, which makes the fan a
        // shallow cone instead of a flat square.
        const HaloVertex c{Vector3f(p.x, p.y, p.z + 0.333f * s), color, Vector2f(0.5f, 0.5f)};
        const HaloVertex rim[8] = {
            {Vector3f(p.x - s, p.y, p.z), color, Vector2f(0.0f, 0.5f)},
            {Vector3f(p.x - s, p.y - s, p.z), color, Vector2f(0.0f, 0.0f)},
            {Vector3f(p.x, p.y - s, p.z), color, Vector2f(0.5f, 0.0f)},
            {Vector3f(p.x + s, p.y - s, p.z), color, Vector2f(1.0f, 0.0f)},
            {Vector3f(p.x + s, p.y, p.z), color, Vector2f(1.0f, 0.5f)},
            {Vector3f(p.x + s, p.y + s, p.z), color, Vector2f(1.0f, 1.0f)},
            {Vector3f(p.x, p.y + s, p.z), color, Vector2f(0.5f, 1.0f)},
            {Vector3f(p.x - s, p.y + s, p.z), color, Vector2f(0.0f, 1.0f)},
        };
        HaloVertex* v = out + written * kHaloVerticesPerHalo;
        *v++ = c;
        // Alternating centre and rim makes every second strip triangle empty and leaves eight real
        // ones. The ninth step repeats rim[0] to close the fan. The extra centres before and after
        // give 1 + 18 + 2 = 21 vertices, and the triangles that join one halo to the next have no
        // area.
        for (int r = 0; r < 9; ++r)
        {
            *v++ = c;
            *v++ = rim[r % 8];
        }
        *v++ = c;
        *v++ = c;
        // Counts drawn halos, not entries looked at, so culled ones leave no gap in the output.
        ++written;
    }
    return written;
}

HaloManager::HaloManager(MemoryLabel label, int creationMode) : LevelGameManager(label, creationMode) {}

// The driver refers to this object as a renderable, so the manager has to leave its list before it
// goes away.
HaloManager::~HaloManager()
{
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->RemoveRenderable(*this);
}

Object* HaloManager::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<HaloManager>(label, creationMode);
}

void HaloManager::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
    {
        // Removing first keeps a single registration when the manager is awakened more than once.
        driver->RemoveRenderable(*this);
        driver->AddRenderable(*this, kHaloRenderQueue);
    }
}

int HaloManager::AddHalo()
{
    HaloEntry entry{Vector3f(0, 0, 0), ColorRGBA32(0, 0, 0, 255), 1.0f, 0, 1u};
    // Entries are appended and the last one has the highest handle, so adding one to it is unique
    // among the live entries. A number can come back: with 1, 2 and 3 in use, removing 3 and
    // adding again gives 3. An owner must therefore forget its handle once it has removed the
    // entry.
    entry.handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    m_Entries.push_back(entry);
    return entry.handle;
}

// An unknown handle, 0 included, changes nothing.
void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask)
{
    for (HaloEntry& entry : m_Entries)
        if (entry.handle == handle)
        {
            entry.position = position;
            entry.color = color;
            entry.size = size;
            entry.layerMask = layerMask;
            return;
        }
}

void HaloManager::RemoveHalo(int handle)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [handle](const HaloEntry& entry) { return entry.handle == handle; }),
                    m_Entries.end());
}

Qorta::Material* HaloManager::GetMaterial()
{
    // An ID whose object is gone yields null here, which leads to a new material below.
    Qorta::Material* material = dynamic_cast<Qorta::Material*>(Object::InstanceIDToObjectNoLock(gHaloMaterialID));
    if (material == nullptr)
    {
        ScriptMapper* mapper = ScriptMapperInstance();
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kHaloShaderName) : nullptr;
        material = shader != nullptr ? Qorta::Material::CreateWithShader(shader, kHaloMaterialHideFlags) : nullptr;
        // If the shader is not found the ID goes back to 0, so the next call tries again.
        gHaloMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}

void HaloManager::Render(CameraCullOutput& output)
{
    // Halos take no part in replacement-shader rendering.
    if (m_Entries.empty() || output.replacementShader != nullptr || !HasCurrentGfxDevice())
        return;
    Qorta::Material* material = GetMaterial();
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    if (material == nullptr || camera == nullptr)
        return;
    // Sizes the lock for the case that every halo is visible; UnlockChunk later reports the
    // smaller count really used.
    const int n = std::min(int(m_Entries.size()), kMaxDrawnHalos);
    GfxDevice& device = CurrentGfxDevice();
    DynamicVBO& vbo = device.AccessDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.LockChunk(kHaloChannelMask, n * kHaloVerticesPerHalo, 0, kChunkStrip, vertices, indices) ||
        vertices == nullptr)
        return;
    const int written = WriteHaloStrip(m_Entries.data(), n, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(),
                                       static_cast<HaloVertex*>(vertices));
    // The chunk must be unlocked before the early return for zero halos, or it would stay locked.
    vbo.UnlockChunk(written * kHaloVerticesPerHalo, 0);
    if (written == 0)
        return;

    Matrix4x4f savedView, savedWorld;
    device.ReadViewMatrix(savedView.GetPtr());
    device.ReadWorldMatrix(savedWorld.GetPtr());
    const Matrix4x4f identity;
    // The vertices are already in view space, so view and world must not transform them again.
    // Both matrices are put back afterwards for whatever the device draws next.
    device.AssignViewMatrix(identity.GetPtr());
    device.AssignWorldMatrix(identity.GetPtr());
    if (const ShaderChannelBinding* channels = material->SetPassWithShader(0, material->GetShaderOrError(), 0))
        vbo.DrawLastChunk(static_cast<const ChannelAssigns&>(*channels));
    device.AssignViewMatrix(savedView.GetPtr());
    device.AssignWorldMatrix(savedWorld.GetPtr());
}

void HaloManager::RegisterClass()
{
    RegisterClassWithBase(kClassHaloManager, kClassLevelGameManager, LevelGameManager::RegisterClass, "HaloManager",
                          sizeof(HaloManager), Factory, false);
}

void HaloManager::InitializeClass()
{
    LightEffectSlots& slots = Registered<LightEffectSlots>();
    slots.AddHalo = LightAddHalo;
    slots.UpdateHalo = LightUpdateHalo;
    slots.DeleteHalo = LightDeleteHalo;
}

void HaloManager::CleanupClass()
{
    LightEffectSlots& slots = Registered<LightEffectSlots>();
    // Clears the slots only while they still hold this class's functions; the first slot is tested
    // on behalf of all three.
    if (slots.AddHalo == LightAddHalo)
    {
        slots.AddHalo = nullptr;
        slots.UpdateHalo = nullptr;
        slots.DeleteHalo = nullptr;
    }
}

HaloManager* HaloManagerInstance() { return dynamic_cast<HaloManager*>(GlobalManagerAt(kHaloManagerSlot)); }

// --- the component

Halo::Halo(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

// Covers a component destroyed while it still has an entry. LeaveUpdateLists sets the handle to 0,
// so nothing is removed twice.
Halo::~Halo()
{
    if (m_Handle != 0)
        if (HaloManager* manager = HaloManagerInstance())
            manager->RemoveHalo(m_Handle);
}

Object* Halo::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Halo>(label, creationMode); }

void Halo::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Called for its side effect: the material is made at load time rather than during the first
    // draw.
    HaloManager::GetMaterial();
    if ((mode & 1) == 0)
        UpdateEntry();
}

void Halo::JoinUpdateLists()
{
    HaloManager* manager = HaloManagerInstance();
    if (manager == nullptr)
        return;
    // Joining twice in a row must not leave the earlier entry behind, as its handle is about to be
    // overwritten.
    if (m_Handle != 0)
        manager->RemoveHalo(m_Handle);
    m_Handle = manager->AddHalo();
    UpdateEntry();
}

void Halo::LeaveUpdateLists()
{
    if (m_Handle != 0)
        if (HaloManager* manager = HaloManagerInstance())
            manager->RemoveHalo(m_Handle);
    m_Handle = 0;
}

// Copies position, colour, size and layer into the manager's entry. The entry does not follow the
// component by itself, so a change shows up only after this runs. It does nothing before
// JoinUpdateLists has obtained a handle.
void Halo::UpdateEntry()
{
    HaloManager* manager = HaloManagerInstance();
    if (m_Handle == 0 || manager == nullptr)
        return;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    manager->UpdateHalo(m_Handle, transform != nullptr ? transform->WorldPosition() : Vector3f(0, 0, 0), m_Color,
                        m_Size, LayerMaskOf(gameObject));
}

void Halo::RegisterClass()
{
    RegisterClassWithBase(kClassHalo, kClassBehaviour, Behaviour::RegisterClass, "Halo", sizeof(Halo), Factory,
                          false);
}

void Halo::InitializeClass()
{
    // Moves the glow along with its object by copying the new position whenever the transform
    // reports a change.
    RegisterMessageHandler(
        kClassHalo, kTransformChanged,
        [](Object* receiver, int, MessageData&) { static_cast<Halo*>(receiver)->UpdateEntry(); },
        kMessageParameterInt);
}

HaloLayer::HaloLayer(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

Object* HaloLayer::Factory(MemoryLabel label, int creationMode) { return ProduceObject<HaloLayer>(label, creationMode); }

void HaloLayer::RegisterClass()
{
    RegisterClassWithBase(kClassHaloLayer, kClassBehaviour, Behaviour::RegisterClass, "HaloLayer", sizeof(HaloLayer),
                          Factory, false);
}

void RegisterClass_Halo()
{
    RegisterClassCallbacks(kClassHalo, Halo::RegisterClass, Halo::InitializeClass, nullptr, nullptr);
}

void RegisterClass_HaloLayer()
{
    RegisterClassCallbacks(kClassHaloLayer, HaloLayer::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_HaloManager()
{
    // Passes a clean-up function, unlike the two component classes, because InitializeClass leaves
    // function pointers in slots that the lights share.
    RegisterClassCallbacks(kClassHaloManager, HaloManager::RegisterClass, HaloManager::InitializeClass, nullptr,
                           HaloManager::CleanupClass);
}

// HaloManager's Transfer hands on base-class data alone, so entries are not stored; components add
// theirs again when they join.
QORTA_IMPLEMENT_OBJECT_SERIALIZE(HaloManager)
QORTA_IMPLEMENT_OBJECT_SERIALIZE(Halo)
QORTA_IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)
