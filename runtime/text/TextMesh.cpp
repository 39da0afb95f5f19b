// The text mesh component.
#include "runtime/text/TextMesh.h"

#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/text/TextMeshCache.h"

#include <cstring>

// Turns a component's text into a mesh and hands it to the MeshRenderer on the same game object. A
// setter stores a changed value and calls ApplyToMesh, which asks the text mesh cache for the
// laid-out glyphs and copies them, scaled and moved, into a mesh the component owns. That mesh is
// remembered by instance ID instead of by pointer, so GetOrCreateMesh can tell when it has been
// destroyed and make another. Loading and adding the component touch the renderer only while the
// game object is active, whereas ApplyToMesh itself makes no such check.
TextMesh::TextMesh(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

TextMesh::~TextMesh()
{
    // The mesh is ours, but a sweep over all objects may have reached it first.
    if (m_MeshInstanceID != 0)
        if (Object* mesh = Object::InstanceIDToObjectNoLock(m_MeshInstanceID))
            DestroyObjectNoChecks(mesh);
}

Object* TextMesh::Produce(MemoryLabel label, int creationMode) { return ProduceObject<TextMesh>(label, creationMode); }

void TextMesh::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "TextMesh", sizeof(TextMesh),
                          Produce, false);
}

void TextMesh::InitializeClass()
{
    // Adding the component only gives the renderer its mesh; the glyphs arrive with the next
    // ApplyToMesh.
    RegisterMessageHandler(
        kClassID, kDidAddComponent,
        [](Object* receiver, int, MessageData&) { static_cast<TextMesh*>(receiver)->AssignMeshToRenderer(); }, 0);
}

void RegisterClass_TextMesh()
{
    RegisterClassCallbacks(kClassTextMesh, TextMesh::RegisterClass, TextMesh::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

void TextMesh::ResetToDefaults()
{
    Qorta::Component::ResetToDefaults();
    m_OffsetZ = 0;
    m_CharacterSize = 1;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1;
    m_TabSize = 4;
}

void TextMesh::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // For an inactive object nothing is built here; a later setter call or another awake does it.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        AssignMeshToRenderer();
        ApplyToMesh();
    }
}

Mesh* TextMesh::GetOrCreateMesh()
{
    // ID 0 means that no mesh has been made. An ID whose object is gone is treated alike, and a
    // failed creation stores 0 so that the next call tries again.
    Object* live = m_MeshInstanceID != 0 ? Object::InstanceIDToObjectNoLock(m_MeshInstanceID) : nullptr;
    if (live == nullptr)
    {
        Mesh* mesh = Mesh::CreateForEngine();
        m_MeshInstanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        return mesh;
    }
    return static_cast<Mesh*>(live);
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font.Resolve())
        return font;
    return GetDefaultTextFont();
}

void TextMesh::AssignMeshToRenderer()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The mesh is requested inside the branch, so an object without a MeshRenderer does not get
    // one created here.
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer)))
        renderer->SetSharedMesh(PPtr<Mesh>(GetOrCreateMesh()));
}

void TextMesh::ApplyToMesh()
{
    ++m_ApplyCount;
    Mesh* mesh = GetOrCreateMesh();
    TempUTF16String text;
    text.FromUTF8(m_Text.c_str());
    Font* font = GetFont();
    // Character size and z offset are not part of the request. They are applied to the component's
    // own copy below, and the cached mesh is only read.
    CachedTextMesh* generated =
        GetCachedTextMesh(text.text, text.length, font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText,
                          false, m_Color.GetUInt32(), m_FontSize, m_FontStyle);
    text.Release();
    // On failure the component's mesh keeps its former glyphs and bounds.
    if (generated == nullptr || generated->mesh == nullptr || mesh == nullptr)
        return;
    const float w = generated->textRect.width, h = generated->textRect.height;
    Vector2f offset = CachedTextMesh::GetAlignedOffset(*generated, Rectf(0, 0, -w, 2 * h));
    // Centre alignment adds half the text width and right alignment all of it: for a width of 80,
    // 40 or 80. This is still in unscaled layout units.
    if (m_Alignment == 1)
        offset.x += w / 2;
    else if (m_Alignment == 2)
        offset.x += w;
    const float s = m_CharacterSize * font->GetPixelScale();
    // The loop below scales only the first three columns, so x and y of the translation are
    // multiplied by s here, while m_OffsetZ stays unscaled. The second column is negated because
    // layout y runs down: with s 0.1 and offset.y 5, a vertex at y 20 lands at 0.5 - 2 = -1.5.
    Matrix4x4f m = Matrix4x4f::FromTranslation(Vector3f(offset.x * s, offset.y * s, m_OffsetZ));
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) *= s;
        m.Get(row, 1) *= -s;
        m.Get(row, 2) *= s;
    }
    mesh->CopyTransformed(*generated->mesh, m);
    AABB bounds;
    // The bounds are derived from the cached mesh's box with the matrix used for the vertices; a
    // change to m must come before both calls or they disagree.
    TransformAABBByAbsMatrix(generated->mesh->GetLocalAABB(), m, bounds);
    mesh->SetBounds(bounds);
    // Assigned after every rebuild, since GetOrCreateMesh may have replaced a destroyed mesh that
    // the renderer still refers to.
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer)))
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

// An equal value costs nothing, but each real change rebuilds at once: setting three properties
// runs ApplyToMesh three times.
#define QORTA_TEXTMESH_SETTER(Name, Type, Field)  \
    void TextMesh::Name(Type value)               \
    {                                             \
        if (Field == value)                       \
            return;                               \
        Field = value;                            \
        ApplyToMesh();                            \
    }
QORTA_TEXTMESH_SETTER(SetFontSize, int, m_FontSize)
QORTA_TEXTMESH_SETTER(SetFontStyle, int, m_FontStyle)
QORTA_TEXTMESH_SETTER(SetAlignment, int16_t, m_Alignment)
QORTA_TEXTMESH_SETTER(SetAnchor, int16_t, m_Anchor)
QORTA_TEXTMESH_SETTER(SetRichText, bool, m_RichText)
QORTA_TEXTMESH_SETTER(SetColor, ColorRGBA32, m_Color)
QORTA_TEXTMESH_SETTER(SetFont, PPtr<Font>, m_Font)
#undef QORTA_TEXTMESH_SETTER

// A size, spacing or offset that is not finite would give the mesh and the
// renderer's bounds NaN: refused, and the text keeps what it had.
#define QORTA_TEXTMESH_FINITE_SETTER(Name, Field, Property)                        \
    void TextMesh::Name(float value)                                             \
    {                                                                            \
        if (!AcceptFiniteValue(Property, value, GetInstanceID()) || Field == value) \
            return;                                                              \
        Field = value;                                                           \
        ApplyToMesh();                                                           \
    }
QORTA_TEXTMESH_FINITE_SETTER(SetOffsetZ, m_OffsetZ, "TextMesh.offsetZ")
QORTA_TEXTMESH_FINITE_SETTER(SetCharacterSize, m_CharacterSize, "TextMesh.characterSize")
QORTA_TEXTMESH_FINITE_SETTER(SetLineSpacing, m_LineSpacing, "TextMesh.lineSpacing")
QORTA_TEXTMESH_FINITE_SETTER(SetTabSize, m_TabSize, "TextMesh.tabSize")
#undef QORTA_TEXTMESH_FINITE_SETTER

void TextMesh::SetText(const EngineString& text)
{
    // The sizes are compared first, so memcmp never reads past the shorter text.
    if (text.size() == m_Text.size() && memcmp(text.data(), m_Text.data(), text.size()) == 0)
        return;
    m_Text = text;
    ApplyToMesh();
}

void RefreshAllTextMeshes()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(kClassTextMesh, &ids, 0);
    // The IDs are collected before any rebuild and resolved one by one, so an object gone in the
    // meantime is skipped. The class check guards the cast.
    for (int id : ids)
        if (Object* object = PPtrResolve(id))
            if (object->DynamicClassID() == kClassTextMesh)
                static_cast<TextMesh*>(object)->ApplyToMesh();
}
