// Lens flares: the image layouts, the quads of one flare, the manager's
// entries and fades, the components and the lights' flare slots.
#include "runtime/render/LensFlare.h"

#include "runtime/core/math/Ray.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Draws flares as camera-facing quads strung along the line from the light through the centre of
// the view. Flare components and lights hold a handle to a manager entry and push their state into
// it; each camera with a flare layer has its own fade value per entry. When a camera renders, its
// fades first move towards visible or hidden, then the entries with a fade above zero become quads
// in camera space. Handles are indexes into the entry array, and each camera's fade array has to
// stay as long as that array. The flare layer class also installs the slots through which cameras
// and lights reach the manager, and its cleanup destroys the manager.
const char kFlareShaderName[] = "Hidden/Internal-Flare";
const int kFlareMaterialHideFlags = 13;
const uint32_t kFlareChannelMask = 13;
int gFlareMaterialID = 0;
FlareManager* gFlareManager = nullptr;

// Keeps the material by instance ID instead of by pointer, so one that has been destroyed fails
// the lookup and is created again. If the mapper or the shader is not there yet, the ID stays 0
// and the next call tries again.
Qorta::Material* FlareMaterial()
{
    Qorta::Material* material = dynamic_cast<Qorta::Material*>(Object::InstanceIDToObjectNoLock(gFlareMaterialID));
    if (material == nullptr)
    {
        ScriptMapper* mapper = ScriptMapperInstance();
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kFlareShaderName) : nullptr;
        material = shader != nullptr ? Qorta::Material::CreateWithShader(shader, kFlareMaterialHideFlags) : nullptr;
        gFlareMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}

// Without a game object the flare counts as being on layer 0. A layer outside 0 to 31 gives an
// empty mask, which avoids an undefined shift and makes UpdateFades skip the entry.
uint32_t LayerMaskOf(const Qorta::GameObject* gameObject)
{
    if (gameObject == nullptr)
        return 1u;
    const uint32_t layer = uint32_t(gameObject->GetLayer());
    return layer < 32u ? 1u << layer : 0u;
}

// Layouts 0 and 1 pick column and row of their small images from j.
void SmallImage(uint32_t j, int& c, int& r)
{
    c = int(j & 1u);
    r = int(j >> 1);
}
} // namespace

// Returns the two horizontal edges, right one first, and then the two vertical ones. hx and hy are
// half a texel; pulling the edges in by that much keeps filtering from blending in the
// neighbouring image.
FlareImageRect FlareImageRectFor(int layout, uint32_t image, float hx, float hy)
{
    int c = 0, r = 0;
    if (layout == 0)
    {
        if (image == 0)
            return {1 - hx, hx, hy, 0.5f - hy};
        // Image 0 fills one half of the texture and the small images share the other half in two
        // columns and two rows. Image 4 gives j = 3, so column 1 and row 1: 0.5 to 1 across and
        // 0.75 to 1 down, before the inset.
        SmallImage(image - 1, c, r);
        return {0.5f * (c + 1) - hx, 0.5f * c + hx, 0.5f + 0.25f * r + hy, 0.5f + 0.25f * (float(r) + 1) - hy};
    }
    if (layout == 1)
    {
        switch (image)
        {
        case 0: return {1 - hx, 0, 0, 0.5f - hy};
        case 1: return {0.5f - hx, 0, 0.5f, 0.75f - hy};
        case 2: return {0.5f - hx, 0, 0.75f, 1 - hy};
        default: break;
        }
        // The small images are a quarter wide and an eighth high, in two columns. Image 6 gives j
        // = 3, so column 1 and row 1: 0.75 to 1 across and 0.625 to 0.75 down, before the inset.
        SmallImage(image - 3, c, r);
        return {0.75f + 0.25f * c - hx, 0.5f + 0.25f * c + hx, 0.5f + 0.125f * r + hy, 0.625f + 0.125f * float(r) - hy};
    }
    // One image a cell of an N x N grid; a layout of 1 less than 2 would make
    // N zero or negative: such a layout is read as one whole image.
    const uint32_t n = layout >= 2 ? uint32_t(layout) - 1 : 1;
    // Images are numbered row by row. Layout 3 makes a 2 x 2 grid, where image 3 is row 1, column
    // 1 and covers 0.5 to 1 both ways.
    const uint32_t q = image / n, m = image % n;
    const float inv = 1.0f / float(n);
    return {(float(m) + 1) * inv - hx, float(m) * inv + hx, float(q) * inv + hy, (float(q) + 1) * inv - hy};
}

uint8_t FlareColorByte(float value)
{
    // Written as a negated test so that a value that is not a number also ends up as 0; converting
    // it to an integer would be undefined.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    // Truncates instead of rounding: 0.5 gives 127.
    return uint8_t(value * 255.0f);
}

// Writes four vertices per element, so out must have room for four times the element count. p is
// the flare in camera space, b its brightness already multiplied by the camera's fade, and t the
// colour of the light or component.
int WriteFlareQuads(Flare& flare, const Vector3f& p, float b, const ColorRGBAf& t, float fogFactor, FlareVertex* out)
{
    // A negative value means not worked out yet. The result is kept on the flare until
    // AwakeAfterLoad marks it stale again.
    if (flare.m_HalfTexel[0] < 0.0f)
    {
        Texture* texture = flare.m_FlareTexture.Resolve();
        const float* texel = texture != nullptr ? texture->GetTexelSize() : nullptr;
        flare.m_HalfTexel[0] = texel != nullptr ? 0.5f * texel[0] : 0.0f;
        flare.m_HalfTexel[1] = texel != nullptr ? 0.5f * texel[1] : 0.0f;
    }
    const float hx = flare.m_HalfTexel[0], hy = flare.m_HalfTexel[1];
    // Unit direction from the view centre to the flare, used to turn rotating elements. A flare
    // almost on the axis has no usable direction and takes (1, 0), which also avoids dividing by
    // zero.
    float nx = 1.0f, ny = 0.0f;
    const float length2 = p.x * p.x + p.y * p.y;
    if (length2 > 1e-5f)
    {
        const float length = std::sqrt(length2);
        nx = p.x / length;
        ny = p.y / length;
    }
    if (flare.m_UseFog)
        b *= 1.0f - fogFactor;
    FlareVertex* v = out;
    for (const FlareElement& e : flare.m_Elements)
    {
        const FlareImageRect rect = FlareImageRectFor(flare.m_TextureLayout, e.m_ImageIndex, hx, hy);
        // Growing the quad with depth cancels the perspective divide, so an element keeps its size
        // on screen however far away the flare is.
        float h = e.m_Size * p.z * 0.01f;
        if (e.m_Zoom)
            h *= b;
        // Position 0 sits on the light, 1 on the view axis and 2 as far beyond the axis on the
        // opposite side.
        const float cx = (1.0f - e.m_Position) * p.x, cy = (1.0f - e.m_Position) * p.y;
        // For direction (1, 0), h1 is 0 and h2 is 1.4 h, which turns the square into a diamond
        // with a corner on the line to the light. The factor 1.4 is close to the square root of 2,
        // so the rotated quad keeps about the size of the upright one.
        const float h1 = e.m_Rotate ? ny * 1.4f * h : h;
        const float h2 = e.m_Rotate ? nx * 1.4f * h : h;
        ColorRGBAf c = e.m_Color;
        // An element tinted by the light is dimmed by b only if it has m_Fade set; an element with
        // its own colour is dimmed regardless.
        if (e.m_UseLightColor)
        {
            c = ColorRGBAf(c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a);
            if (e.m_Fade)
                c = ColorRGBAf(c.r * b, c.g * b, c.b * b, c.a * b);
        }
        else
            c = ColorRGBAf(c.r * b, c.g * b, c.b * b, c.a * b);
        const ColorRGBA32 bytes(FlareColorByte(c.r), FlareColorByte(c.g), FlareColorByte(c.b), FlareColorByte(c.a));
        *v++ = {Vector3f(cx - h2, cy - h1, p.z), bytes, rect.u0, 1 - rect.va};
        *v++ = {Vector3f(cx + h1, cy - h2, p.z), bytes, rect.u1, 1 - rect.va};
        *v++ = {Vector3f(cx + h2, cy + h1, p.z), bytes, rect.u1, 1 - rect.vb};
        *v++ = {Vector3f(cx - h1, cy + h2, p.z), bytes, rect.u0, 1 - rect.vb};
    }
    return int(v - out);
}

// --- the manager

FlareManager& FlareManager::Get()
{
    // Created on first use, so callers need no setup order. The material is looked up on each call
    // too, which lets it appear once its shader can be found.
    if (gFlareManager == nullptr)
        gFlareManager = new FlareManager();
    FlareMaterial();
    return *gFlareManager;
}

void FlareManager::Destroy()
{
    delete gFlareManager;
    gFlareManager = nullptr;
}

int FlareManager::AddFlare()
{
    // Takes the first free slot before growing the array, since slots are not erased and existing
    // handles must keep their meaning. Apart from the used flag, a reused entry holds its former
    // values until UpdateFlare runs, so callers should follow up with that at once.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].used)
        {
            m_Entries[i].used = true;
            // Without this reset the new flare would begin with the fade its predecessor had in
            // each camera.
            for (auto& fades : m_Fades)
                fades.second[i] = 0.0f;
            return int(i);
        }
    FlareEntry entry;
    entry.used = true;
    m_Entries.push_back(entry);
    // Grows each camera's array along with the entries, so that one handle indexes both.
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0f);
    return int(m_Entries.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional,
                               float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                               uint32_t ignoreLayers)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[size_t(handle)];
    // Stored as an ID because the flare asset may be destroyed while the entry lives; RenderFlares
    // looks it up again and skips the entry when nothing is found.
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    // For a directional flare this is a direction, not a place.
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.fadeSpeed = fadeSpeed;
    entry.layerMask = int(layerMask);
    entry.ignoreLayers = int(ignoreLayers);
}

// Frees the slot without moving the others. The next AddFlare may hand out the same handle, so the
// caller has to forget it.
void FlareManager::RemoveFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Entries.size())
        m_Entries[size_t(handle)].used = false;
}

// Starts each known flare at 0 for this camera, and does so again if the camera is already
// present. The key is the camera's address, so RemoveCamera has to run before the camera goes
// away.
void FlareManager::AddCamera(Camera& camera) { m_Fades[&camera].assign(m_Entries.size(), 0.0f); }

void FlareManager::RemoveCamera(Camera& camera) { m_Fades.erase(&camera); }

// -1 means that the camera or the handle is unknown, as distinct from 0 for a flare that is faded
// out.
float FlareManager::GetFade(const Camera& camera, int handle) const
{
    auto found = m_Fades.find(&camera);
    if (found == m_Fades.end() || handle < 0 || size_t(handle) >= found->second.size())
        return -1.0f;
    return found->second[size_t(handle)];
}

void FlareManager::UpdateFades(Camera& camera, float deltaTime)
{
    auto found = m_Fades.find(&camera);
    if (found == m_Fades.end() || m_Entries.empty())
        return;
    std::vector<float>& fades = found->second;
    const Vector3f eye = camera.GetPosition();
    IRaycast* raycast = IRaycastInstance();
    for (size_t i = 0; i < m_Entries.size() && i < fades.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        // Skips flares that sit on a layer they ignore themselves. With ignore bits 6, a flare on
        // layer 1 has mask 2, and 2 & ~6 is 0, so its fade stays where it was.
        if (!entry.used || (uint32_t(entry.layerMask) & ~uint32_t(entry.ignoreLayers)) == 0)
            continue;
        // Fade speed 3 with a frame time of 0.02 gives a step of 0.06: about 17 frames to appear.
        // Fading out uses half the step and takes twice as long.
        const float step = entry.fadeSpeed * deltaTime;
        float target = 0.0f;
        const Vector3f viewport =
            camera.WorldToViewportPoint(entry.directional ? eye + entry.position : entry.position);
        // Directional flares have no distance, so the far plane applies to the others alone.
        const bool inside = viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f &&
                            (entry.directional || viewport.z < camera.GetFar());
        if (inside)
        {
            target = 1.0f;
            // With no raycast service, being inside the view is enough to count as visible.
            if (raycast != nullptr)
            {
                Vector3f direction;
                float length;
                if (entry.directional)
                {
                    // The entry holds the direction the light shines in, so the ray towards its
                    // source runs the opposite way. It has no end point and gets a fixed long
                    // reach instead.
                    direction = Vector3f(-entry.position.x, -entry.position.y, -entry.position.z);
                    length = 10000.0f;
                }
                else
                {
                    const Vector3f d = entry.position - eye;
                    length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                    // A flare exactly at the eye has no direction; any unit vector does for a ray
                    // of length 0 and avoids a division by zero.
                    direction = length > 0.0f ? Vector3f(d.x / length, d.y / length, d.z / length) : Vector3f(0, 0, 1);
                }
                RaycastServiceHit hit;
                // Ignored layers are left out of the ray's mask, so objects on them do not hide
                // the flare.
                if (raycast->Raycast(Ray(eye, direction), length, ~uint32_t(entry.ignoreLayers), hit))
                    target = 0.0f;
            }
        }
        float& f = fades[i];
        if (target > f)
            f = std::min(f + step, 1.0f);
        else if (target < f)
            f = std::max(f - step / 2.0f, 0.0f);
        // A fade speed that is not a number would leave the fade stuck there.
        if (!(f >= 0.0f))
            f = 0.0f;
    }
}

void FlareManager::RenderFlares()
{
    Qorta::Material* material = FlareMaterial();
    Shader* shader = material != nullptr ? material->GetShaderOrError() : nullptr;
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    if (shader == nullptr || camera == nullptr || !HasCurrentGfxDevice())
        return;
    // A camera that was not added by a flare layer has no fades and draws no flares.
    auto found = m_Fades.find(camera);
    if (found == m_Fades.end())
        return;
    const TimeManager* time = TimeManagerInstance();
    // Fades advance here, as part of drawing, so they move on each time this camera renders its
    // flares and stand still when it does not.
    UpdateFades(*camera, time != nullptr ? float(time->GetDeltaTime()) : 0.0f);
    const std::vector<float>& fades = found->second;

    GfxDevice& device = CurrentGfxDevice();
    // The quads are built in camera space, so both matrices become identity while they are drawn.
    // The loop below skips entries with continue and has no return, which guarantees that the
    // saved matrices are put back.
    Matrix4x4f savedWorld, savedView;
    device.ReadWorldMatrix(savedWorld.GetPtr());
    device.ReadViewMatrix(savedView.GetPtr());
    const Matrix4x4f identity;
    device.AssignViewMatrix(identity.GetPtr());
    device.AssignWorldMatrix(identity.GetPtr());
    static const FastPropertyName flareTexture("_FlareTexture");
    RenderSettings* settings = RenderSettingsInstance();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    Texture* lastTexture = nullptr;
    const ShaderChannelBinding* channels = nullptr;
    for (size_t i = 0; i < m_Entries.size() && i < fades.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        if (!entry.used || !(fades[i] > 0.0f))
            continue;
        Flare* flare = dynamic_cast<Flare*>(Object::InstanceIDToObjectNoLock(entry.flare));
        Texture* texture = flare != nullptr ? flare->m_FlareTexture.Resolve() : nullptr;
        if (texture == nullptr || flare->m_Elements.empty())
            continue;
        Vector3f p;
        if (entry.directional)
        {
            const Vector3f r = worldToCamera.MultiplyVector3(entry.position);
            // Places a directional flare towards its source, at twice the near distance. Since the
            // quads scale with depth, this distance does not affect their size on screen.
            const float k = -2.0f * camera->GetNear();
            p = Vector3f(r.x * k, r.y * k, r.z * k);
        }
        else
            p = worldToCamera.MultiplyPoint3(entry.position);
        // Sets the pass again only when the texture differs from the last one, so neighbouring
        // entries with the same texture share it. If setting the pass gave no channels, those
        // neighbours are skipped as well.
        if (texture != lastTexture)
        {
            if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
                sheet->SetTextureProperty(flareTexture, texture);
            channels = material->SetPassWithShader(0, shader, 0);
            lastTexture = texture;
        }
        if (channels == nullptr)
            continue;
        const float fog = settings != nullptr ? settings->CalcFogFactor(p.z) : 0.0f;
        const int vertexCount = int(flare->m_Elements.size()) * 4;
        // The scratch buffer is kept between flares and calls to avoid an allocation for each one.
        m_Scratch.resize(size_t(vertexCount));
        WriteFlareQuads(*flare, p, entry.brightness * fades[i], entry.color, fog, m_Scratch.data());
        DynamicVBO& vbo = device.AccessDynamicVBO();
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        if (!vbo.LockChunk(kFlareChannelMask, vertexCount, 0, kChunkQuads, vertices, indices) || vertices == nullptr)
            continue;
        // A raw copy, so the layout of FlareVertex has to match the vertex format that
        // kFlareChannelMask asks for. Change the two together.
        std::memcpy(vertices, m_Scratch.data(), sizeof(FlareVertex) * size_t(vertexCount));
        vbo.UnlockChunk(vertexCount, 0);
        vbo.DrawLastChunk(static_cast<const ChannelAssigns&>(*channels));
    }
    device.AssignViewMatrix(savedView.GetPtr());
    device.AssignWorldMatrix(savedWorld.GetPtr());
}

// --- the asset

Flare::Flare(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

Object* Flare::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Flare>(label, creationMode); }

void Flare::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // The texture may be different after loading, so the cached half texel is marked stale and
    // WriteFlareQuads reads it afresh.
    m_HalfTexel[0] = m_HalfTexel[1] = -1.0f;
}

void Flare::RegisterClass()
{
    RegisterClassWithBase(kClassFlare, kClassNamedObject, NamedObject::RegisterClass, "Flare", sizeof(Flare), Factory,
                          false);
}

// --- the components

LensFlare::LensFlare(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

LensFlare::~LensFlare()
{
    // Tests the pointer instead of calling Get, which would build a new manager if the old one is
    // already destroyed.
    if (m_Handle != -1 && gFlareManager != nullptr)
        gFlareManager->RemoveFlare(m_Handle);
}

Object* LensFlare::Factory(MemoryLabel label, int creationMode) { return ProduceObject<LensFlare>(label, creationMode); }

void LensFlare::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // Bits 1 and 2, so a new component ignores layers 1 and 2.
    m_IgnoreLayers.m_Bits = 6;
    m_Directional = false;
}

void LensFlare::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if ((mode & 1) == 0)
        UpdateEntry();
}

// Fills the entry right after taking the handle, because a reused slot may still describe another
// flare. Expects that no handle is held, as the old one would be overwritten and its slot never
// freed.
void LensFlare::JoinUpdateLists()
{
    m_Handle = FlareManager::Get().AddFlare();
    UpdateEntry();
}

void LensFlare::LeaveUpdateLists()
{
    if (m_Handle != -1)
        FlareManager::Get().RemoveFlare(m_Handle);
    // Keeps the destructor from freeing the slot again after it may have gone to another flare.
    m_Handle = -1;
}

// Pushes the component's whole state into its entry. Does nothing without a handle, so loading and
// transform messages may arrive while the component is not in the update lists.
void LensFlare::UpdateEntry()
{
    if (m_Handle == -1)
        return;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    Vector3f position(0, 0, 0);
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->WorldPosition();
    FlareManager::Get().UpdateFlare(m_Handle, m_Flare.Resolve(), position, m_Directional, m_Brightness, m_Color,
                                    m_FadeSpeed, LayerMaskOf(gameObject), m_IgnoreLayers.m_Bits);
}

void LensFlare::RegisterClass()
{
    RegisterClassWithBase(kClassLensFlare, kClassBehaviour, Behaviour::RegisterClass, "LensFlare", sizeof(LensFlare),
                          Factory, false);
}

void LensFlare::InitializeClass()
{
    // The manager holds a copy of the position, so a moved transform has to be pushed to it.
    RegisterMessageHandler(
        kClassLensFlare, kTransformChanged,
        [](Object* receiver, int, MessageData&) { static_cast<LensFlare*>(receiver)->UpdateEntry(); },
        kMessageParameterInt);
}

FlareLayer::FlareLayer(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

Object* FlareLayer::Factory(MemoryLabel label, int creationMode) { return ProduceObject<FlareLayer>(label, creationMode); }

// Enabling the layer registers the camera on the same game object; without a camera there it has
// no effect.
void FlareLayer::JoinUpdateLists()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (Camera* camera = gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->FindComponentExactClass(kClassCamera)) : nullptr)
        FlareManager::Get().AddCamera(*camera);
}

void FlareLayer::LeaveUpdateLists()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Finds the camera again through the game object, since the layer keeps no pointer to it.
    // Dropping the entry also drops the manager's key for that camera.
    if (Camera* camera = gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->FindComponentExactClass(kClassCamera)) : nullptr)
        FlareManager::Get().RemoveCamera(*camera);
}

void FlareLayer::RegisterClass()
{
    RegisterClassWithBase(kClassFlareLayer, kClassBehaviour, Behaviour::RegisterClass, "FlareLayer",
                          sizeof(FlareLayer), Factory, false);
}

void FlareLayer::InitializeClass()
{
    // The camera argument goes unused because RenderFlares takes the current camera from the
    // render driver, so the slot has to be called while that camera is current.
    Registered<CameraSlots>().RenderFlares = [](Camera&) { FlareManager::Get().RenderFlares(); };
    LightEffectSlots& slots = Registered<LightEffectSlots>();
    slots.AddFlare = [] { return FlareManager::Get().AddFlare(); };
    slots.UpdateFlare = [](int handle, Object* flare, const Vector3f& position, bool infinite, float brightness,
                           const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoredLayers) {
        FlareManager::Get().UpdateFlare(handle, flare, position, infinite, brightness, color, fadeSpeed, layerMask,
                                        ignoredLayers);
    };
    slots.DeleteFlare = [](int handle) { FlareManager::Get().RemoveFlare(handle); };
}

void FlareLayer::CleanupClass()
{
    // The slots are cleared before the manager is destroyed: a later call through one of them
    // would reach Get and create the manager anew.
    Registered<CameraSlots>().RenderFlares = nullptr;
    LightEffectSlots& slots = Registered<LightEffectSlots>();
    slots.AddFlare = nullptr;
    slots.UpdateFlare = nullptr;
    slots.DeleteFlare = nullptr;
    FlareManager::Destroy();
}

void RegisterClass_Flare() { RegisterClassCallbacks(kClassFlare, Flare::RegisterClass, nullptr, nullptr, nullptr); }

void RegisterClass_LensFlare()
{
    RegisterClassCallbacks(kClassLensFlare, LensFlare::RegisterClass, LensFlare::InitializeClass, nullptr, nullptr);
}

// Of the three classes only this one has a cleanup step, and it takes down the manager that lens
// flares and lights share.
void RegisterClass_FlareLayer()
{
    RegisterClassCallbacks(kClassFlareLayer, FlareLayer::RegisterClass, FlareLayer::InitializeClass, nullptr,
                           FlareLayer::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Flare)
QORTA_IMPLEMENT_OBJECT_SERIALIZE(LensFlare)
QORTA_IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
