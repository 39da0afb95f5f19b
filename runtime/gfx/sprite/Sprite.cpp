// Sprite: creation with a quad or traced mesh, texture coordinates, bounds,
// the texture-coordinate queries, outline paths, and the destruction that
// waits for the render thread.
#include "runtime/gfx/sprite/Sprite.h"

#include "runtime/core/CoreRegistrations.h"
#include "runtime/core/geometry/Polygon2D.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/PowerOfTwo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

namespace
{
const int kMinTracedSide = 32;

// Casts to the base class, so the UV code accepts a texture of any kind; null when the ID resolves
// to nothing or to another type of object.
Texture* ResolveTexture(const PPtr<Texture2D>& reference)
{
    return dynamic_cast<Texture*>(PPtrResolve(reference.GetInstanceID()));
}


Texture2D* ResolveTexture2D(const PPtr<Texture2D>& reference)
{
    return dynamic_cast<Texture2D*>(PPtrResolve(reference.GetInstanceID()));
}

// Level 0 of the texture as RGBA32 rows; false when the texture keeps no
// pixels in memory (it is not readable). Checked before making room: a
// stored texture without pixels may claim any size.
bool ReadSpriteTexturePixels(Texture2D* texture, std::vector<uint8_t>& rgba)
{
    const int width = texture->ReadDataWidth(), height = texture->ReadDataHeight();
    if (texture->GetRawImageData() == nullptr || width <= 0 || height <= 0)
        return false;
    // The cast makes the whole product size_t, since width * height * 4 could overflow an int for
    // a large texture.
    rgba.assign((size_t)width * height * 4, 0);
    return texture->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(rgba.data()));
}

const char kOutlineReadFailure[] = "Sprite outline generation failed - could not read texture pixel data. Did you "
                                   "forget to make the texture readable?";
} // namespace

Sprite::Sprite(MemoryLabel label, int creationMode)
    : NamedObject(label, creationMode), m_UVsDirty(true), m_PixelsToUnits(100.0f), m_Extrude(0), m_RenderFence(0),
      m_RenderFencePending(false)
{
}

Sprite::~Sprite()
{
    // The wait comes before any member is destroyed, because the render thread may still be using
    // this sprite's data until the fence is passed.
    if (m_RenderFencePending && HasCurrentGfxDevice())
        CurrentGfxDevice().BlockOnCommandFence(m_RenderFence);
    m_RenderFencePending = false;
    // A user may remove itself while it is told.
    std::vector<SpriteUser*> users;
    // After the swap, a RemoveUser call from a callback searches an empty list and leaves the
    // vector being looped over alone.
    users.swap(m_Users);
    for (SpriteUser* user : users)
        if (user->notify != nullptr)
            user->notify(user, 0);
}

// Drops every entry equal to the pointer; one that is not in the list changes nothing.
void Sprite::RemoveUser(SpriteUser* user) { m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), user), m_Users.end()); }

void Sprite::AwakeAfterLoad(int) { UpdateUVs(); }

void Sprite::DropStoredMeshPastItsVertices()
{
    if (m_RD.IsTriangleListWithinVertices())
        return;
    LogStringFormat(kLogModeError, GetInstanceID(),
                    "Sprite '%s' stores %zu triangle indices that do not make whole triangles of its %zu vertices; "
                    "it keeps no mesh.",
                    GetObjectName(), m_RD.indices.size(), m_RD.vertices.size());
    // Both go together, after the message has used their sizes: indices without vertices would
    // point at nothing. The texture reference and rects stay.
    m_RD.vertices.clear();
    m_RD.indices.clear();
}

void Sprite::Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                    uint32_t extrude, int meshType, const Vector4f& border)
{
    m_Rect = rect;
    // The pivot's distance from the rect's centre in pixels; the rect's position cancels out. A
    // width of 64 with pivot.x 0.25 gives 16 - 32 = -16, and a centred pivot gives 0.
    m_Offset = Vector2f((rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f),
                        (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f));
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = PPtr<Texture2D>(texture);

    std::vector<uint8_t> pixels;
    bool traced = false;
    // Any condition that fails leads to the quad below. The pixel read is last because it copies
    // the whole image.
    if (meshType == kSpriteMeshTight && rect.width >= kMinTracedSide && rect.height >= kMinTracedSide &&
        texture != nullptr && texture->GetRawImageData() != nullptr && ReadSpriteTexturePixels(texture, pixels))
    {
        Rectf covered;
        SpriteOutlineRequest request;
        request.pixelsToUnits = pixelsToUnits;
        request.rect = rect;
        request.offset = m_Offset;
        request.extrude = extrude;
        request.tight = true;
        // The generator writes straight into the render data through these pointers, so mesh and
        // UV transform need no copying afterwards.
        request.vertices = &m_RD.vertices;
        request.indices = &m_RD.indices;
        request.coveredRect = &covered;
        request.uvTransform = &m_RD.uvTransform;
        GenerateSpriteOutlineFromPixels(pixels.data(), texture->ReadDataWidth(), texture->ReadDataHeight(), request);
        // The covered rect is relative to the sprite's rect, hence the added corner: rect.x 100
        // and covered.x 5 give 105, and textureRectOffset.x then comes out as 5.
        m_RD.textureRect = Rectf(covered.x + rect.x, covered.y + rect.y, covered.width, covered.height);
        m_RD.settingsRaw |= kSpriteTracedMesh;
        traced = true;
    }
    if (!traced)
    {
        m_RD.MakeQuadMesh(rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = rect;
        // Cleared explicitly, as an earlier Create on the same sprite may have set it.
        m_RD.settingsRaw &= ~kSpriteTracedMesh;
    }
    m_RD.settingsRaw |= kSpriteUVsFromTransform;
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_UVsDirty = true;
}

// Recomputes the vertices' texture coordinates from their positions, but only while the dirty flag
// is set, so repeated calls cost little.
void Sprite::UpdateUVs()
{
    if (!m_UVsDirty)
        return;
    // Cleared before the checks below, so when they return early the old coordinates stay until
    // the sprite is marked dirty again.
    m_UVsDirty = false;
    Texture* texture = ResolveTexture(m_RD.texture);
    // With no bit from 7 upwards set, the vertices keep the coordinates they already have.
    if ((m_RD.settingsRaw >> 7) == 0 || texture == nullptr)
        return;
    int width = texture->ReadDataWidth(), height = texture->ReadDataHeight();
    // Without support for such sizes the GL texture can differ in size from the image data, so its
    // size becomes the divisor. One side that is not a power of two is enough to replace both.
    if (texture->ReadDimension() == 2 && (!IsPositivePowerOfTwo(width) || !IsPositivePowerOfTwo(height)) &&
        !texture->SupportsNPOTSize())
    {
        width = texture->GetGLWidth();
        height = texture->GetGLHeight();
    }
    const Vector4f& t = m_RD.uvTransform;
    // The transform's x and y are scale and offset for u, z and w for v, taking a local position
    // to texels. With t.x 100, t.y 32, pos.x 0.32 and width 128, u is (32 + 32) / 128 = 0.5.
    for (SpriteVertex& vertex : m_RD.vertices)
        vertex.uv = Vector2f((t.x * vertex.pos.x + t.y) / (float)width, (t.z * vertex.pos.y + t.w) / (float)height);
}

// The warning does not stop the call: an unpacked sprite still returns what its settings bit says.
int Sprite::GetPackingMode() const
{
    if (!IsPacked())
        LogString(kLogModeWarning, "Sprite is not packed.", GetInstanceID());
    return (m_RD.settingsRaw & kSpritePackingMode) != 0 ? 1 : 0;
}

int Sprite::GetPackingRotation() const
{
    if (!IsPacked())
        LogString(kLogModeWarning, "Sprite is not packed.", GetInstanceID());
    return (int)((m_RD.settingsRaw & kSpritePackingRotationMask) >> kSpritePackingRotationShift);
}

// Uses the full sprite rect rather than the mesh, so transparent margins cut off by a traced mesh
// still count. At 100 pixels per unit, width 200 and offset.x 50 give -1.5 to 0.5 around dx.
AABB Sprite::ComputeLocalBounds(float dx, float dy) const
{
    const float minX = dx + (-m_Rect.width / 2 - m_Offset.x) / m_PixelsToUnits;
    const float maxX = dx + (m_Rect.width / 2 - m_Offset.x) / m_PixelsToUnits;
    const float minY = dy + (-m_Rect.height / 2 - m_Offset.y) / m_PixelsToUnits;
    const float maxY = dy + (m_Rect.height / 2 - m_Offset.y) / m_PixelsToUnits;
    // AABB takes a centre and half sizes; the 0.1 gives the flat sprite some depth.
    return AABB(Vector3f((minX + maxX) / 2, (minY + maxY) / 2, 0.0f),
                Vector3f((maxX - minX) / 2, (maxY - minY) / 2, 0.1f));
}

// Returns the texture rect as left, bottom, right, top in 0..1, or the whole texture when there is
// none to measure by.
Vector4f Sprite::GetOuterUV() const
{
    Texture* texture = ResolveTexture(m_RD.texture);
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float w = (float)texture->GetGLWidth(), h = (float)texture->GetGLHeight();
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h);
}

Vector4f Sprite::GetInnerUV() const
{
    Texture* texture = ResolveTexture(m_RD.texture);
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float w = (float)texture->GetGLWidth(), h = (float)texture->GetGLHeight();
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // Borders count from the full rect, so what trimming already removed is subtracted. A border
    // of 10 with 4 trimmed leaves an inset of 6 from the texture rect.
    const float left = r.x + m_Border.x - o.x;
    const float bottom = r.y + m_Border.y - o.y;
    // The inner bracket is the margin trimmed on the right: 100 - (90 + 4) = 6, so a border of 10
    // moves the edge in by 4.
    const float right = r.x + r.width - (m_Border.z - (m_Rect.width - (r.width + o.x)));
    const float top = r.y + r.height - (m_Border.w - (m_Rect.height - (r.height + o.y)));
    return Vector4f(left / w, bottom / h, right / w, top / h);
}

// The trimmed margins in pixels, as left, bottom, right, top; all zero for a quad mesh, whose
// texture rect is the full rect.
Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + r.width), m_Rect.height - (o.y + r.height));
}

// Traces the current texture again on every call. Without a texture, or without readable pixels,
// paths is left as the caller passed it, and only the second case logs an error.
void Sprite::GenerateOutlinePaths(float detail, int alphaTolerance, bool holeDetection,
                                  std::vector<std::vector<Vector2f>>& paths, int extrude) const
{
    Texture2D* texture = ResolveTexture2D(m_RD.texture);
    if (texture == nullptr)
        return;
    std::vector<uint8_t> pixels;
    if (!ReadSpriteTexturePixels(texture, pixels))
    {
        LogString(kLogModeError, kOutlineReadFailure, GetInstanceID());
        return;
    }
    SpriteOutlineRequest request;
    request.pixelsToUnits = m_PixelsToUnits;
    request.rect = m_Rect;
    request.offset = m_Offset;
    request.detail = detail;
    request.alphaTolerance = alphaTolerance;
    request.holeDetection = holeDetection;
    // A negative value selects the sprite's own extrude, as the collider outline does with -1.
    request.extrude = extrude < 0 ? m_Extrude : (uint32_t)extrude;
    // Unlike in Create, no mesh outputs are given, so the sprite's own mesh stays as it is.
    request.paths = &paths;
    GenerateSpriteOutlineFromPixels(pixels.data(), texture->ReadDataWidth(), texture->ReadDataHeight(), request);
}

// Recomputes nothing itself; the work waits for each sprite's next UpdateUVs.
void MarkAllSpritesDirty()
{
    std::vector<Object*> sprites;
    Object::FindAllDerivedObjectPointers(kClassSprite, &sprites, 0);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->MarkUVsDirty();
}

// Position, colour and first texture coordinates are in the result whatever is asked; normal and
// tangent pass through on request and other bits are dropped. A request of 34 gives 47, and 16
// gives 13.
uint32_t SpriteVertexChannelMask(uint32_t channels)
{
    const uint32_t kPosition = 1u << 0, kNormal = 1u << 1, kColor = 1u << 2, kTexCoord0 = 1u << 3,
                   kTangent = 1u << 5;
    return kPosition | kColor | kTexCoord0 | (channels & (kNormal | kTangent));
}

Object* Sprite::Produce(MemoryLabel label, int creationMode) { return ProduceObject<Sprite>(label, creationMode); }

void Sprite::RegisterClass()
{
    RegisterClassWithBase(kClassSprite, kClassNamedObject, NamedObject::RegisterClass, "Sprite", sizeof(Sprite),
                          Produce, false);
}

namespace
{
// A 2D polygon collider's outline: the sprite's physics outline paths.
void GenerateColliderOutline(const Sprite* sprite, float detail, uint8_t alphaTolerance, bool holeDetection,
                             Polygon2D& out)
{
    if (sprite == nullptr)
        return;
    std::vector<std::vector<Vector2f>> paths;
    sprite->GenerateOutlinePaths(detail, alphaTolerance, holeDetection, paths, -1);
    // The count is set first so that each index passed to SetPath lies within it. A sprite that
    // yields no outline sets it to 0.
    out.SetPathCount((int)paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        out.SetPath((int)i, paths[i]);
}

// Fills the slots through which other code reaches these functions; CleanupSpriteClass must empty
// every slot filled here.
void InitializeSpriteClass()
{
    Registered<SpriteSlots>().MarkAllSpritesDirty = MarkAllSpritesDirty;
    Registered<Polygon2DSlots>().GenerateSpriteOutline = GenerateColliderOutline;
}
void CleanupSpriteClass()
{
    Registered<SpriteSlots>().MarkAllSpritesDirty = nullptr;
    Registered<Polygon2DSlots>().GenerateSpriteOutline = nullptr;
}
} // namespace

void RegisterClass_Sprite()
{
    RegisterClassCallbacks(kClassSprite, Sprite::RegisterClass, InitializeSpriteClass, nullptr, CleanupSpriteClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Sprite)
