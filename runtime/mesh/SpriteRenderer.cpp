// The sprite renderer: its stored form, its sprite and tint, drawing single
// sprites through a dynamic-buffer chunk and runs of sprites as dynamic
// batches, and the animation binding of its sprite.
#include "runtime/mesh/SpriteRenderer.h"

#include "runtime/core/CoreRegistrations.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/simd/TransformVertices.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/BatchVertexTransform.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/VertexData.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cmath>
#include <cstring>

namespace
{
// Draws 2D sprites in one of two ways. A single sprite is copied untransformed into a chunk of the
// device's dynamic buffer, while a list of batch entries is cut into runs, each sent as one
// dynamic batch with a world matrix per sprite. Both ways take counts and pointers from the same
// checked sprite lookup, so a renderer without a usable sprite adds no geometry. Changing the
// sprite marks the bounds dirty and rewrites the texture entries of the renderer's property block,
// which the draw code later hands to the device. Class initialisation fills the shared names, the
// animation binding and the function slots through which other modules reach this code.
constexpr int kActiveColorSpaceLinear = 1;
constexpr uint32_t kSpriteSourceChannels = kVertexMaskPosition | kVertexMaskColor | kVertexMaskUV;
const char kDefaultSpriteMaterialName[] = "Sprites-Default.mat";
const char kSpritePropertyPath[] = "m_Sprite";

// Held without ownership: it is set by LoadDefaultMaterial and cleared, not deleted, in
// CleanupClass. The binding below it is owned here, created in InitializeClass and deleted in
// CleanupClass.
Qorta::Material* gDefaultSpriteMaterial = nullptr;
SpriteRendererAnimationBinding* gSpriteBinding = nullptr;

// Looked up when the class initialises, not once per process: a shader-system
// shutdown frees the name table, and the names then come back under new
// values. Before initialisation each use looks the name up.
FastPropertyName gMainTexName;
FastPropertyName gMainTexTexelSizeName;

FastPropertyName MainTexName()
{
    return gMainTexName.IsSet() ? gMainTexName : FastPropertyName("_MainTex");
}

FastPropertyName MainTexTexelSizeName()
{
    return gMainTexTexelSizeName.IsSet() ? gMainTexTexelSizeName : FastPropertyName("_MainTex_TexelSize");
}

// Passes the block to the device as a view of pointers and counts into the block's own arrays,
// with no copy made here, so the block must stay unchanged during the call. The casts rely on the
// block's entry and value storage having the same memory layout as the device's types. A null
// block makes no device call.
void AssignRendererBlock(GfxDevice& device, const MaterialPropertyBlock* block)
{
    if (block == nullptr)
        return;
    GfxPropertyBlockView view;
    view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
    view.entryCount = (int)block->GetEntries().size();
    view.values = reinterpret_cast<const float*>(block->GetValues().data());
    view.valueCount = (int)block->GetValues().size();
    device.AssignPropertyBlock(view);
}

// Returns the sprite if it can be drawn, otherwise null. Both geometry getters go through here, so
// for an unchanged sprite a non-zero count also means valid pointers. The scan visits each index
// on every call.
const Sprite* DrawableSprite(const SpriteRenderer& renderer)
{
    const Sprite* sprite = renderer.GetSprite().Resolve();
    if (sprite == nullptr)
        return nullptr;
    // Indices past the vertices would have the device read outside the
    // chunk the sprite was written into.
    const SpriteRenderData& data = sprite->GetRenderData();
    if (data.indices.empty())
        return nullptr;
    // With 4 vertices the valid indices are 0 to 3, so a single index of 4 rejects the whole
    // sprite. Indices without vertices are rejected by the same test.
    for (uint16_t index : data.indices)
        if (index >= data.vertices.size())
            return nullptr;
    return sprite;
}

// The cast is unchecked: the entry's renderer must really be a SpriteRenderer.
SpriteRenderer& SpriteOf(const BatchEntry& node) { return static_cast<SpriteRenderer&>(*node.renderer); }
} // namespace

// Converts one colour channel with the sRGB curve: 0.02 takes the straight part and gives about
// 0.0015, 0.5 takes the power part and gives about 0.214. Negative input stays on the straight
// part, so pow never sees a negative base.
float SpriteGammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    // Values of 1 and above are not clamped: 1 stays 1 and 2 becomes about 5.28.
    return std::pow(value, 2.4f);
}

// Turns the channels a pass reads into the vertex layout to write. Position, colour and UV are in
// the result whatever the pass asks for, and other channels except normal and tangent are dropped.
// A pass asking for position and tangent gets position, colour and UV; one asking for normal and
// tangent gets all five.
uint32_t SpriteChannelMask(uint32_t passChannelMask)
{
    // The sprite kernels write a tangent only together with a normal: a
    // layout with a tangent alone would not be what they write.
    const uint32_t extra = (passChannelMask & kVertexMaskNormal) != 0
                               ? passChannelMask & (kVertexMaskNormal | kVertexMaskTangent)
                               : 0;
    return extra | kSpriteSourceChannels;
}

void SetSpriteTextureProperties(MaterialPropertyBlock& block, Texture* texture)
{
    if (texture != nullptr)
    {
        // The vector set below holds the texel size in x and y and the data width and height in z
        // and w.
        block.SetTexture(MainTexName(), kTexDim2D, texture->ReadSamplingTextureID());
        const float texel[4] = {texture->GetTexelSize()[0], texture->GetTexelSize()[1], (float)texture->ReadDataWidth(),
                                (float)texture->ReadDataHeight()};
        block.SetVector(MainTexTexelSizeName(), texel);
    }
    else
    {
        // Both properties are written for a missing texture too, so a block that is reused does
        // not keep the values of an earlier texture.
        block.SetTexture(MainTexName(), kTexDim2D, 0);
        const float zero[4] = {0, 0, 0, 0};
        block.SetVector(MainTexTexelSizeName(), zero);
    }
}

SpriteRenderer::SpriteRenderer(MemoryLabel label, int creationMode) : Renderer(kRendererSprite, label, creationMode)
{
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

Object* SpriteRenderer::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<SpriteRenderer>(label, creationMode);
}

void SpriteRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassRenderer, Renderer::RegisterClass, "SpriteRenderer", sizeof(SpriteRenderer),
                          Produce, false);
}

void SpriteRenderer::InitializeClass()
{
    EventHookList::Register(EngineEventHooksInstance().lists[kHookGraphicsInitialized], LoadDefaultMaterial);
    gMainTexName = FastPropertyName("_MainTex");
    gMainTexTexelSizeName = FastPropertyName("_MainTex_TexelSize");
    // The null test keeps a repeated initialisation from replacing, and so leaking, a binding that
    // is still registered.
    if (gSpriteBinding == nullptr)
        gSpriteBinding = new SpriteRendererAnimationBinding();
    AnimationBindingRegistryInstance().Register(kClassID, kBindingTypeSprite, gSpriteBinding);
    Registered<BatchRendererSlots>().SpriteRenderMultiple = RenderMultiple;
    // A rectangle transform added beside the renderer takes its sprite's size and pivot.
    Registered<RectTransformSlots>().SpriteFit = [](Qorta::Component& component, Vector2f& size, Vector2f& boundsMin) {
        // The cast is unchecked, so the slot must be called with a SpriteRenderer. Without a
        // sprite it returns false and leaves both outputs untouched.
        const Sprite* sprite = static_cast<SpriteRenderer&>(component).GetSprite().Resolve();
        if (sprite == nullptr)
            return false;
        // Converts pixels to units: a rectangle 200 wide at 100 pixels per unit gives a width of
        // 2.
        size = Vector2f(sprite->GetRect().width / sprite->GetPixelsToUnits(),
                        sprite->GetRect().height / sprite->GetPixelsToUnits());
        const AABB bounds = sprite->ComputeLocalBounds(0.0f, 0.0f);
        boundsMin = Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y - bounds.m_Extent.y);
        return true;
    };
    // A 2D polygon collider added beside the renderer is fitted to its sprite.
    Registered<Polygon2DSlots>().ShownSprite = [](const Qorta::GameObject& gameObject) -> const Sprite* {
        // The lookup matches the exact class, which is what makes the static_cast on the next line
        // valid. A null result stays null through the cast.
        Qorta::Component* found = const_cast<Qorta::GameObject&>(gameObject).FindComponentExactClass(kClassID);
        const SpriteRenderer* renderer = static_cast<const SpriteRenderer*>(found);
        return renderer != nullptr ? renderer->GetSprite().Resolve() : nullptr;
    };
}

void SpriteRenderer::CleanupClass()
{
    EventHookList::Unregister(EngineEventHooksInstance().lists[kHookGraphicsInitialized], LoadDefaultMaterial);
    // Unregistered before it is deleted, so the registry does not keep a pointer to freed memory.
    AnimationBindingRegistryInstance().Unregister(kBindingTypeSprite, gSpriteBinding);
    delete gSpriteBinding;
    gSpriteBinding = nullptr;
    gDefaultSpriteMaterial = nullptr;
    // Unset names send MainTexName and MainTexTexelSizeName back to looking the name up on each
    // use, until the class is initialised again.
    gMainTexName = FastPropertyName();
    gMainTexTexelSizeName = FastPropertyName();
    Registered<BatchRendererSlots>().SpriteRenderMultiple = nullptr;
    Registered<Polygon2DSlots>().ShownSprite = nullptr;
}

// Runs from the graphics-initialised hook. If no finder has been put in the slot, the default
// material keeps its present value, which is null at start.
void SpriteRenderer::LoadDefaultMaterial()
{
    if (Qorta::Material* (*find)(const char*) = Registered<SpriteRendererSlots>().FindBuiltinMaterial)
        gDefaultSpriteMaterial = find(kDefaultSpriteMaterialName);
}

Qorta::Material* SpriteRenderer::GetDefaultMaterial() { return gDefaultSpriteMaterial; }

void RegisterClass_SpriteRenderer()
{
    RegisterClassCallbacks(kClassSpriteRenderer, SpriteRenderer::RegisterClass, SpriteRenderer::InitializeClass,
                           nullptr, SpriteRenderer::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

void SpriteRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    // The same two steps that SetSprite_INTERNAL takes after a change, done here without comparing
    // sprites, so that bounds and property block match the loaded state.
    MarkBoundsDirty();
    RefreshPropertyBlock();
}

void SpriteRenderer::ResetFromSiblings()
{
    SetMaterialCount(1);
    SetMaterialSlot(0, PPtr<Qorta::Material>(gDefaultSpriteMaterial));
}

// Brings the world matrix and bounds up to date. The order matters: the world box is computed last
// because it needs both the matrix and the local box, and it is recomputed on each call, whichever
// of the two was dirty.
void SpriteRenderer::RefreshTransformInfo()
{
    Transform* transform = TransformForRendering();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformInfoDirty)
    {
        int kind = 0;
        if (transform != nullptr)
            kind = transform->LocalToWorldMatrix(info.worldMatrix);
        else
            info.worldMatrix = Matrix4x4f::Identity();
        // The low two bits of the kind are replaced by 2 and the higher bits kept: a kind of 5
        // becomes 6.
        info.scale = 1.0f;
        // The matrix keeps the scale: normals are always renormalised.
        info.transformType = (kind & ~3) | 2;
    }
    if (m_LocalBoundsDirty)
        RefreshLocalBounds();
    TransformAABBByCorners(info.localAABB, info.worldMatrix, info.worldAABB);
}

// Without a sprite the local box is a point at the origin, so the world box shrinks to the
// transform's position.
void SpriteRenderer::RefreshLocalBounds()
{
    const Sprite* sprite = m_Sprite.Resolve();
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->ComputeLocalBounds(0.0f, 0.0f)
                                                  : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Setting the sprite already held returns early and costs no refresh. Any other value, null
// included, marks the bounds dirty.
void SpriteRenderer::SetSprite_INTERNAL(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    MarkBoundsDirty();
    RefreshPropertyBlock();
}

// Copies the sprite's texture into the property block. With no sprite the block is left as it is;
// nothing is drawn then, since the geometry counts are zero.
void SpriteRenderer::RefreshPropertyBlock()
{
    const Sprite* sprite = m_Sprite.Resolve();
    if (sprite == nullptr)
        return;
    MaterialPropertyBlock& block = EnsurePropertyBlock();
    SetSpriteTextureProperties(block, sprite->GetRenderData().texture.Resolve());
    // The hash is recomputed after the entries are written, so that it describes the new contents.
    UpdatePropertyBlockHash();
}

// Both counts are zero when the sprite cannot be drawn, and the index count is above zero
// otherwise. Callers therefore test the index count alone.
void SpriteRenderer::GetGeometryCounts(int& indexCount, int& vertexCount) const
{
    indexCount = vertexCount = 0;
    if (const Sprite* sprite = DrawableSprite(*this))
    {
        indexCount = (int)sprite->GetRenderData().indices.size();
        vertexCount = (int)sprite->GetRenderData().vertices.size();
    }
}

// The pointers refer to the sprite's own arrays: the caller must not free them, nor keep them past
// a change to the sprite. Both are null when the sprite cannot be drawn.
void SpriteRenderer::GetGeometryData(const void*& vertices, const uint16_t*& indices) const
{
    vertices = nullptr;
    indices = nullptr;
    if (const Sprite* sprite = DrawableSprite(*this))
    {
        static_assert(sizeof(SpriteVertex) == kSpriteSourceStride, "sprite vertices are 20 bytes");
        vertices = sprite->GetRenderData().vertices.data();
        indices = sprite->GetRenderData().indices.data();
    }
}

// Packs the tint into the four bytes stored with each vertex. In linear colour space red, green
// and blue are converted before packing, while alpha is left as it is. The memcpy keeps the bytes
// in their memory order and avoids reading them through a pointer of another type.
uint32_t SpriteRenderer::SpriteVertexColor() const
{
    ColorRGBAf color = m_Color;
    if (ActiveColorSpaceOrNone() == kActiveColorSpaceLinear)
    {
        color.r = SpriteGammaToLinear(color.r);
        color.g = SpriteGammaToLinear(color.g);
        color.b = SpriteGammaToLinear(color.b);
    }
    const ColorBytes bytes = PackColor32(color);
    uint32_t packed;
    memcpy(&packed, &bytes, 4);
    return packed;
}

// Builds the channel bindings from a bit mask, one bit per shader channel, each bound to its
// default slot. A mask of 5 binds channels 0 and 2.
void SpriteRenderer::RenderSubset(int subsetIndex, uint32_t channels)
{
    ChannelAssigns assigns;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channels & (1u << c)) != 0)
            assigns.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    RenderSubsetWithChannels(subsetIndex, assigns);
}

// Draws this one sprite. The subset index is ignored, as the sprite's geometry is drawn whole.
void SpriteRenderer::RenderSubsetWithChannels(int, const ChannelAssigns& channels)
{
    GfxDevice& device = CurrentGfxDevice();
    int indexCount = 0, vertexCount = 0;
    GetGeometryCounts(indexCount, vertexCount);
    if (indexCount == 0)
        return;
    const uint32_t mask = SpriteChannelMask(channels.GetSourceMask());
    DynamicVBO& buffer = device.AccessDynamicVBO();
    void* vertexDestination = nullptr;
    uint16_t* indexDestination = nullptr;
    // The chunk is locked for exactly the counts that are unlocked below. If the lock fails the
    // sprite is not drawn.
    if (!buffer.LockChunk(mask, vertexCount, indexCount, kChunkTriangles, vertexDestination, indexDestination))
        return;
    const void* vertices = nullptr;
    const uint16_t* indices = nullptr;
    GetGeometryData(vertices, indices);
    // The identity matrix leaves the vertices in local space, since the world matrix is applied at
    // draw time. The final 0 is the index offset: this sprite has the chunk to itself, so its
    // indices start at its first vertex.
    TransformVerticesAndOffsetIndices(vertexDestination, indexDestination, mask, Matrix4x4f::Identity(), vertices,
                                      vertexCount, indices, indexCount, SpriteVertexColor(), 0);
    buffer.UnlockChunk(vertexCount, indexCount);
    AssignRendererBlock(device, BaseRenderer::GetPropertyBlock());
    // The world matrix was set by the caller.
    buffer.DrawLastChunk(channels);
}

// Gathers sprites greedily in list order, which is kept. The range from runStart to q is pending,
// and the two totals describe its geometry. Each pass either moves q forward or empties the run,
// so the loop ends.
void SpriteRenderer::RenderMultiple(const BatchEntry* nodes, size_t count, const ChannelAssigns& channels)
{
    size_t runStart = 0;
    int runIndices = 0, runVertices = 0;
    size_t q = 0;
    while (q < count)
    {
        SpriteRenderer& renderer = SpriteOf(nodes[q]);
        if (renderer.GetSprite().Resolve() == nullptr)
        {
            // An entry without a sprite stays inside the pending range without adding to the
            // totals; DrawBatch skips it later.
            ++q;
            continue;
        }
        int indexCount = 0, vertexCount = 0;
        renderer.GetGeometryCounts(indexCount, vertexCount);
        // A sprite may carry many vertices for few indices: the vertex total
        // ends a run too, or the batch's offset indices would wrap.
        if (runIndices + indexCount <= kSpriteBatchMaxIndices && runVertices + vertexCount <= kSpriteBatchMaxVertices)
        {
            runIndices += indexCount;
            runVertices += vertexCount;
            ++q;
        }
        else if (runIndices == 0)
        {
            // A sprite larger than a batch goes alone.
            DrawBatch(nodes + q, 1, indexCount, vertexCount, channels);
            // The run restarts after the lone sprite, so it is not drawn a second time.
            runStart = ++q;
        }
        else
        {
            DrawBatch(nodes + runStart, q - runStart, runIndices, runVertices, channels);
            // q is not advanced: the sprite that did not fit is tested again against empty totals.
            // If entries 0 and 1 fit together and entry 2 does not, this draws 0 and 1, then
            // starts the next run at 2.
            runStart = q;
            runIndices = runVertices = 0;
        }
    }
    // The last run has no later sprite to end it, so it is drawn here.
    if (runIndices > 0)
        DrawBatch(nodes + runStart, count - runStart, runIndices, runVertices, channels);
}

// Draws a run as one batch. The totals must equal the sum over the drawable entries, because the
// batch is opened with them before any vertices are added.
void SpriteRenderer::DrawBatch(const BatchEntry* nodes, size_t count, int indexTotal, int vertexTotal,
                               const ChannelAssigns& channels)
{
    GfxDevice& device = CurrentGfxDevice();
    // One property block serves the whole batch, taken from the first entry, so the entries of a
    // run need to share equal block contents.
    if (count > 0)
        AssignRendererBlock(device, SpriteOf(nodes[0]).BaseRenderer::GetPropertyBlock());
    const uint32_t mask = SpriteChannelMask(channels.GetSourceMask());
    const uint32_t fence = device.PeekNextCommandFence();
    device.OpenDynamicBatch(channels, mask, vertexTotal, indexTotal, kPrimitiveTriangles);
    for (size_t k = 0; k < count; ++k)
    {
        SpriteRenderer& renderer = SpriteOf(nodes[k]);
        int indexCount = 0, vertexCount = 0;
        renderer.GetGeometryCounts(indexCount, vertexCount);
        // A zero index count covers a missing sprite too, so the Resolve below is not reached with
        // null.
        if (indexCount == 0)
            continue;
        // Marks the sprite with the fence value read before the batch was opened; the fence itself
        // is placed after the batch is closed.
        renderer.GetSprite().Resolve()->SetRenderFence(fence);
        const void* vertices = nullptr;
        const uint16_t* indices = nullptr;
        renderer.GetGeometryData(vertices, indices);
        // Each sprite brings its own world matrix and tint, which is how sprites with different
        // transforms and colours share one batch.
        device.AddDynamicBatchVertices(nodes[k].worldMatrix.GetPtr(), vertices, vertexCount, indices, indexCount,
                                       renderer.SpriteVertexColor());
    }
    device.AssignScaleParam(1.0f);
    device.CloseDynamicBatch(0);
    device.PlaceCommandFence();
}

// --- animation binding

void SpriteRendererAnimationBinding::WriteReference(const CurveTarget& target, int instanceID) const
{
    // Goes through the setter so that an animated sprite also refreshes bounds and property block,
    // and a curve repeating the same sprite costs little. A target of another class is ignored.
    if (SpriteRenderer* renderer = dynamic_cast<SpriteRenderer*>(target.targetObject))
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(instanceID));
}

// Returns the instance ID of the current sprite, or 0 if the target is not a SpriteRenderer.
int SpriteRendererAnimationBinding::ReadReference(const CurveTarget& target) const
{
    const SpriteRenderer* renderer = dynamic_cast<const SpriteRenderer*>(target.targetObject);
    return renderer != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
}

// Accepts one property, the sprite reference. A plain value curve with the same path is refused,
// and the binding is then left unchanged.
bool SpriteRendererAnimationBinding::ParseAttribute(const char* propertyName, bool isObjectReference,
                                                    GenericBinding& binding) const
{
    if (!isObjectReference || propertyName == nullptr || strcmp(propertyName, kSpritePropertyPath) != 0)
        return false;
    binding.attribute = 0;
    return true;
}

// Checks the target's class once and stores a plain pointer without taking ownership. On success
// it returns the class of the referenced object, a sprite, rather than that of the renderer.
int SpriteRendererAnimationBinding::Resolve(Object& targetObject, const GenericBinding&, CurveTarget& target) const
{
    if (dynamic_cast<SpriteRenderer*>(&targetObject) == nullptr)
        return kBindingFailed;
    target.targetObject = &targetObject;
    return kClassSprite;
}
