// The demo's first scene's interface: the immediate-mode GUI objects, the
// mouse target and the UI kit's panel with its controls.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/Camera.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "tools/writers/BitmapFontWriter.h"
#include "tools/databuilder/DataFolderTerrain.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace DataFolderParts;

namespace DataFolderParts
{
// The touchable object (DataFolderMouseTarget), where its script was made.
void AddDemoMouseTarget(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoMouseTarget");
    if (script == nullptr)
        return;
    Qorta::GameObject* target = NewGameObjectWithComponents("Mouse Target", "Transform", "BoxCollider2D", nullptr);
    target->FindTransformComponent()->SetLocalPosition(DataFolderMouseTarget::Position());
    static_cast<BoxCollider2D*>(target->FindComponentExactClass(kClassBoxCollider2D))
        ->SetSize(Vector2f(DataFolderMouseTarget::kSize, DataFolderMouseTarget::kSize));
    AddScript(*target, *script);
    roots.push_back(target);
    WriteGameObject(writer, localID, *target);
}

// The screen-space GUI elements (DataFolderGUIElements): a nine-sliced
// texture and, in front of it, a pixel-correct text.
void AddDemoGUIElements(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        std::vector<Object*>& assets)
{
    using E = DataFolderGUIElements;
    if (Object::FindClassRecord(GUITexture::kClassID) == nullptr || Object::FindClassRecord(GUIText::kClassID) == nullptr)
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return;
    texture->SetObjectName("GUI Texture");
    texture->ResetFormatAndSize(E::kTexels, E::kTexels, kTexFormatRGBA32, 0, 1, 0);
    for (int y = 0; y < E::kTexels; ++y)
        for (int x = 0; x < E::kTexels; ++x)
        {
            const bool frame = x < E::kFrame || y < E::kFrame || x >= E::kTexels - E::kFrame || y >= E::kTexels - E::kFrame;
            const ColorRGBAf c = frame ? E::FrameColour() : E::CentreColour();
            uint8_t* texel = texture->GetRawImageData() + 4 * (y * E::kTexels + x);
            texel[0] = (uint8_t)std::lround(c.r * 255);
            texel[1] = (uint8_t)std::lround(c.g * 255);
            texel[2] = (uint8_t)std::lround(c.b * 255);
            texel[3] = 255;
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    assets.push_back(texture);
    writer.AddObject(++localID, *texture);

    Qorta::GameObject* frame = NewGameObjectWithComponents("GUI Texture", "Transform", "GUITexture", nullptr);
    frame->FindTransformComponent()->SetLocalScale(Vector3f(0, 0, 1));
    auto* element = static_cast<GUITexture*>(frame->FindComponentExactClass(GUITexture::kClassID));
    element->SetTexture(texture);
    element->SetColor(ColorRGBAf(1, 1, 1, 1));
    element->SetBorders(E::kFrame, E::kFrame, E::kFrame, E::kFrame);
    element->SetPixelInset(Rectf(E::kTextureRect[0], E::kTextureRect[1], E::kTextureRect[2], E::kTextureRect[3]));
    roots.push_back(frame);
    WriteGameObject(writer, localID, *frame);

    Qorta::GameObject* label = NewGameObjectWithComponents("GUI Text", "Transform", "GUIText", nullptr);
    label->FindTransformComponent()->SetLocalPosition(Vector3f(0, 0, 1));
    auto* text = static_cast<GUIText*>(label->FindComponentExactClass(GUIText::kClassID));
    text->SetText(E::kText);
    text->m_PixelOffset = Vector2f(E::kTextOffset[0], E::kTextOffset[1]);
    roots.push_back(label);
    WriteGameObject(writer, localID, *label);
}

// The immediate-mode window: "GUI Window" with DemoGuiWindow, which draws it from OnGUI.
void AddDemoGuiWindow(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoGuiWindow");
    if (script == nullptr)
        return;
    Qorta::GameObject* window = NewGameObjectWithComponents("GUI Window", "Transform", nullptr);
    AddScript(*window, *script);
    roots.push_back(window);
    WriteGameObject(writer, localID, *window);
}

// The UI kit's debug overlay fed three lines: "Debug Overlay Demo" with DemoDebugOverlay.
void AddDemoDebugOverlay(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoDebugOverlay");
    if (script == nullptr)
        return;
    Qorta::GameObject* host = NewGameObjectWithComponents("Debug Overlay Demo", "Transform", nullptr);
    AddScript(*host, *script);
    roots.push_back(host);
    WriteGameObject(writer, localID, *host);
}
} // namespace DataFolderParts

namespace
{
// A demo element's object below the UI root, on the root's layer.
Qorta::GameObject* NewDemoUiHost(const char* name, Qorta::GameObject& root)
{
    Qorta::GameObject* host = NewGameObjectWithComponents(name, "Transform", nullptr);
    host->SetLayer(root.GetLayer());
    host->FindTransformComponent()->SetParent(root.FindTransformComponent());
    return host;
}

// A demo atlas's sprite names and records (x, y from the top, width, height)
// for square cells of a size.
struct DemoAtlasCells
{
    std::vector<std::string> names;
    std::vector<int32_t> records;
    void Add(const std::string& name, int x, int y, int size)
    {
        names.push_back(name);
        records.insert(records.end(), {x, y, size, size});
    }
};

// The push button (DataFolderUiButton): "UI Buttons" below the root with the
// demo script that builds the UI camera's dispatcher, the button and the
// widget it grows, over the atlas material stored under materialID.
void AddDemoUiButton(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                     int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiButton");
    if (script == nullptr)
        return;
    using B = DataFolderUiButton;
    Qorta::GameObject* host = NewDemoUiHost("UI Buttons", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    const int n = B::kSpriteTexels;
    // DemoUiButton: the atlas material, the idle, pushed and grower sprites
    // (x, y from the top, width, height), the button and the grower.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Texts({"Button", "Button Pushed", "Grower"})
                                   .Ints({B::kIdleX, B::kIdleY, n, n, B::kPushedX, B::kPushedY, n, n, B::kGrowerX,
                                          B::kGrowerY, n, n})
                                   .Vector(B::ButtonPosition())
                                   .Int(B::kButtonSize)
                                   .Vector(B::GrowerPosition())
                                   .Int(B::kGrowerSize)
                                   .Float(B::kGrowTo)
                                   .Float(B::kGrowSeconds)
                                   .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Scroll" below the UI root (DataFolderUiScroll): DemoUiScroll builds the
// scrolling view, its scroll bar and a value bar over the atlas material
// stored under materialID.
void AddDemoUiScroll(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                     int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiScroll");
    if (script == nullptr)
        return;
    using U = DataFolderUiScroll;
    Qorta::GameObject* host = NewDemoUiHost("UI Scroll", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    DemoAtlasCells cells;
    for (int i = 0; i < U::kRows; ++i)
        cells.Add("Row " + std::to_string(i), U::RowTexelX(i), U::kTexelY, U::kCell);
    cells.Add("Track", U::kTrackTexelX, U::kTexelY, U::kCell);
    cells.Add("Handle", U::kHandleTexelX, U::kTexelY, U::kCell);
    cells.Add("Value Track", U::kValueTrackTexelX, U::kValueTexelY, U::kCell);
    cells.Add("Value Fill", U::kValueFillTexelX, U::kValueTexelY, U::kCell);
    // DemoUiScroll: atlasMaterial, spriteNames, spriteRecords, viewPosition,
    // viewWidth, viewHeight, feather, rowHeight, scrollBarPosition,
    // scrollBarWidth, valueBarPosition, valueBarWidth, valueBarHeight,
    // valueBarSteps, valueBarValue.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Texts(cells.names)
                                   .Ints(cells.records)
                                   .Vector(U::ViewPosition())
                                   .Int(U::kViewWidth)
                                   .Int(U::kViewHeight)
                                   .Float(U::kFeather)
                                   .Int(U::kRowHeight)
                                   .Vector(U::BarPosition())
                                   .Int(U::kBarWidth)
                                   .Vector(U::ValueBarPosition())
                                   .Int(U::kValueWidth)
                                   .Int(U::kValueHeight)
                                   .Int(U::kValueSteps)
                                   .Float(U::kValue)
                                   .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Reveal" below the UI root (DataFolderUiReveal): DemoUiReveal builds the
// swept and strip sprites over the atlas material stored under materialID,
// the repeated tile, the odd-sized picture and their backdrop.
void AddDemoUiReveal(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                     int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiReveal");
    if (script == nullptr)
        return;
    using R = DataFolderUiReveal;
    Qorta::GameObject* host = NewDemoUiHost("UI Reveal", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    auto colours = [](int width, int height, void (*texel)(int, int, uint8_t*)) {
        std::vector<int32_t> out;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
            {
                uint8_t rgba[4];
                texel(i, j, rgba);
                out.insert(out.end(), {rgba[0], rgba[1], rgba[2]});
            }
        return out;
    };
    uint8_t backdrop[4];
    R::BackdropColour(backdrop);
    // DemoUiReveal: atlasMaterial, spriteRecord, sweepPosition, sweepAmount,
    // stripPosition, stripAmount, spriteSize, backdropRect, backdropColour,
    // tilePosition, tileWidth, tileHeight, tileTexels, tileColours,
    // picturePosition, pictureWidth, pictureHeight, pictureTexelsWide,
    // pictureTexelsHigh, pictureColours.
    const std::string fields =
        ScriptFieldBytes()
            .Reference(0, (int32_t)materialID)
            .Ints({R::kCellX, R::kCellY, R::kCellTexels, R::kCellTexels})
            .Vector(R::SweepPosition())
            .Float(R::kSweepAmount)
            .Vector(R::StripPosition())
            .Float(R::kStripAmount)
            .Int(R::kSpriteSize)
            .Ints({R::kBackdropX0, R::kBackdropY0, R::kBackdropX1, R::kBackdropY1})
            .Ints({backdrop[0], backdrop[1], backdrop[2]})
            .Vector(R::TilePosition())
            .Int(R::kTileWidth)
            .Int(R::kTileHeight)
            .Int(R::kTileTexels)
            .Ints(colours(R::kTileTexels, R::kTileTexels, R::TileTexel))
            .Vector(R::PicturePosition())
            .Int(R::kPictureWidth)
            .Int(R::kPictureHeight)
            .Int(R::kPictureTexelsWide)
            .Int(R::kPictureTexelsHigh)
            .Ints(colours(R::kPictureTexelsWide, R::kPictureTexelsHigh, R::PictureTexel))
            .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Lists" below the UI root (DataFolderUiLists): DemoUiLists builds the
// grid, the table of labels and the radio toggles over the atlas material
// stored under materialID.
void AddDemoUiLists(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                    int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiLists");
    if (script == nullptr)
        return;
    using L = DataFolderUiLists;
    Qorta::GameObject* host = NewDemoUiHost("UI Lists", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    DemoAtlasCells cells;
    for (int i = 0; i < L::kGridSprites; ++i)
        cells.Add("List Cell " + std::to_string(i), L::GridTexelX(i), L::kGridTexelY, L::kCell);
    cells.Add("Toggle Box", L::kBoxTexelX, L::kBoxTexelY, L::kCell);
    cells.Add("Toggle Mark", L::kMarkTexelX, L::kMarkTexelY, L::kCell);
    // DemoUiLists: atlasMaterial, spriteNames, spriteRecords, gridPosition,
    // gridPerLine, gridCell, spriteSize, tablePosition, labelTexts, labelSize,
    // labelGap, togglePosition, toggleCount, toggleSpacing, toggleSize, markSize.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Texts(cells.names)
                                   .Ints(cells.records)
                                   .Vector(L::GridPosition())
                                   .Int(L::kPerLine)
                                   .Int(L::kGridCell)
                                   .Int(L::kSpriteSize)
                                   .Vector(L::TablePosition())
                                   .Texts({L::kLabelTexts[0], L::kLabelTexts[1], L::kLabelTexts[2]})
                                   .Int(L::kLabelSize)
                                   .Int(L::kLabelGap)
                                   .Vector(L::TogglePosition())
                                   .Int(L::kToggles)
                                   .Int(L::kToggleSpacing)
                                   .Int(L::kToggleSize)
                                   .Int(L::kMarkSize)
                                   .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// Names a kit material, draws it with the kit shader and its texture, and
// writes both (texture first); returns the material's local ID.
int64_t AddKitTextureMaterial(SerializedFileWriter& writer, int64_t& localID, std::vector<Object*>& assets,
                              Texture2D& texture, Qorta::Material& material, const char* name, Shader* kitShader)
{
    material.SetObjectName(name);
    material.SetShader(kitShader);
    material.GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(&texture);
    assets.push_back(&texture);
    writer.AddObject(++localID, texture);
    assets.push_back(&material);
    const int64_t materialID = ++localID;
    writer.AddObject(materialID, material);
    return materialID;
}

// The UI root's labels (DataFolderUiLabels): the writer's DejaVu Sans as the
// bitmap font's atlas texture (white, the coverage in alpha, its top row
// last, where texture coordinates reach 1) and material, and "UI Labels"
// below the root, whose DemoUiLabels gets the glyph table, the kerning and
// what each label shows.
void AddDemoUiLabels(SerializedFileWriter& writer, int64_t& localID, std::vector<Object*>& assets, const SaveObjects& save,
                     Shader* kitShader, Qorta::GameObject& uiRoot)
{
    using Labels = DataFolderUiLabels;
    MonoScript* script = ScriptNamed(save, "DemoUiLabels");
    BitmapFont font;
    if (script == nullptr || !WriteBitmapFont(Labels::kFontSource, Labels::kBitmapSize, font))
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (texture == nullptr || material == nullptr)
        return;
    texture->SetObjectName("DejaVu Sans Bitmap");
    texture->ResetFormatAndSize(font.textureWidth, font.textureHeight, kTexFormatRGBA32, 0, 1, 0);
    texture->SetWrapMode(TextureSettings::kWrapClamp);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int j = 0; j < font.textureHeight; ++j)
            for (int i = 0; i < font.textureWidth; ++i)
            {
                uint8_t* t = texels + ((size_t)j * font.textureWidth + i) * 4;
                t[0] = t[1] = t[2] = 255;
                t[3] = font.coverage[(size_t)(font.textureHeight - 1 - j) * font.textureWidth + i];
            }
    const int64_t materialID = AddKitTextureMaterial(writer, localID, assets, *texture, *material, "DejaVu Sans Bitmap", kitShader);

    std::vector<int32_t> glyphs, kerning;
    for (const BitmapFontGlyph& g : font.glyphs)
        glyphs.insert(glyphs.end(), {g.code, g.x, g.y, g.width, g.height, g.offsetX, g.offsetY, g.advance});
    for (const BitmapFontKerning& k : font.kerning)
        kerning.insert(kerning.end(), {k.previous, k.code, k.amount});
    const ColorRGBAf colour = Labels::BitmapColour();
    // DemoUiLabels: the font's material, size, texture size, glyphs (eight
    // numbers each) and kerning (three), then each label's text and place.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Int(font.pixelSize)
                                   .Int(font.textureWidth)
                                   .Int(font.textureHeight)
                                   .Ints(glyphs)
                                   .Ints(kerning)
                                   .Text(Labels::kBitmapText)
                                   .Vector(Labels::BitmapTopLeft())
                                   .Float(colour.r)
                                   .Float(colour.g)
                                   .Float(colour.b)
                                   .Float(colour.a)
                                   .Text(Labels::kDynamicText)
                                   .Int(Labels::kDynamicSize)
                                   .Int(Labels::kDynamicWidth)
                                   .Vector(Labels::DynamicTop())
                                   .Bytes();
    Qorta::GameObject* labels = NewGameObjectWithComponents("UI Labels", "Transform", nullptr);
    labels->SetLayer(uiRoot.GetLayer());
    labels->FindTransformComponent()->SetParent(uiRoot.FindTransformComponent());
    MonoBehaviour* behaviour = AddScript(*labels, *script);
    AddWithFields(writer, localID, *labels, {{behaviour, &fields}});
}
} // namespace

namespace DataFolderParts
{
// The first scene's UI (DataFolderUiPanel): the atlas's texture and material,
// "UI Root" with its screen root and the demo script that builds the panel and
// its sprite from the stored records, and the UI camera below it.
void AddDemoUiPanel(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, const SaveObjects& save, Shader* kitShader)
{
    MonoScript* rootScript = ScriptNamed(save, "UIScreenRoot");
    MonoScript* panelScript = ScriptNamed(save, "DemoUiPanel");
    if (rootScript == nullptr || panelScript == nullptr || kitShader == nullptr ||
        Object::FindClassRecord(kClassCamera) == nullptr)
        return;
    using UI = DataFolderUiPanel;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (texture == nullptr || material == nullptr)
        return;
    texture->SetObjectName("UI Atlas");
    texture->ResetFormatAndSize(UI::kAtlasWidth, UI::kAtlasHeight, kTexFormatRGBA32, 0, 1, 0);
    texture->SetFilterMode(TextureSettings::kFilterNearest);
    texture->SetWrapMode(TextureSettings::kWrapClamp);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int j = 0; j < UI::kAtlasHeight; ++j)
            for (int i = 0; i < UI::kAtlasWidth; ++i)
                UI::Texel(i, j, texels + ((size_t)j * UI::kAtlasWidth + i) * 4);
    const int64_t materialID = AddKitTextureMaterial(writer, localID, assets, *texture, *material, "UI Atlas", kitShader);

    Qorta::GameObject* root = NewGameObjectWithComponents("UI Root", "Transform", nullptr);
    root->SetLayer(UI::kLayer);
    root->FindTransformComponent()->SetLocalPosition(UI::RootPosition());
    MonoBehaviour* screenRoot = AddScript(*root, *rootScript);
    MonoBehaviour* builder = AddScript(*root, *panelScript);
    // UIScreenRoot: scaleMode, fixedHeight, heightFloor, heightCeiling, densityCorrection, portraitCompensation.
    const std::string rootFields =
        ScriptFieldBytes().Int(0).Int(720).Int(UI::kHeightFloor).Int(UI::kHeightCeiling).Bool(false).Bool(false).Bytes();
    // DemoUiPanel: the atlas material, the sprite records (name; x, y from the
    // top, width, height, then the left, bottom, right and top borders), the
    // sprite shown, and where the panel and the widget go.
    const std::vector<int32_t> records = {UI::kFrameX, UI::kFrameY, UI::kFrameWidth, UI::kFrameHeight,
                                          UI::kBorder, UI::kBorder, UI::kBorder, UI::kBorder,
                                          0, 0, 2, 2, 0, 0, 0, 0};
    const std::string builderFields = ScriptFieldBytes()
                                          .Reference(0, (int32_t)materialID)
                                          .Texts({"Frame", "Dot"})
                                          .Ints(records)
                                          .Text("Frame")
                                          .Vector(UI::PanelPosition())
                                          .Float(UI::kClipX)
                                          .Float(UI::kClipY)
                                          .Float(UI::kClipWidth)
                                          .Float(UI::kClipHeight)
                                          .Float(UI::kFeather)
                                          .Float(UI::kFeather)
                                          .Vector(UI::SpritePosition())
                                          .Int(UI::kSpriteWidth)
                                          .Int(UI::kSpriteHeight)
                                          .Bytes();

    Qorta::GameObject* viewer = NewGameObjectWithComponents("UI Camera", "Transform", "Camera", nullptr);
    viewer->SetLayer(UI::kLayer);
    Transform* viewerTransform = viewer->FindTransformComponent();
    viewerTransform->SetParent(root->FindTransformComponent());
    // Far enough in front of the UI's plane for the near plane at any root scale up to 1.
    viewerTransform->SetLocalPosition(Vector3f(0.0f, 0.0f, -500.0f));
    if (auto* camera = static_cast<Camera*>(viewer->FindComponentExactClass(kClassCamera)))
    {
        camera->ResetToDefaults();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(kCameraClearDepth);
        camera->SetDepth(1.0f);
        camera->SetCullingMask(1u << UI::kLayer);
        camera->SetEnabledStored(true);
    }
    AddDemoUiButton(writer, localID, *root, save, materialID);
    AddDemoUiScroll(writer, localID, *root, save, materialID);
    AddDemoUiReveal(writer, localID, *root, save, materialID);
    AddDemoUiLists(writer, localID, *root, save, materialID);
    roots.push_back(root);
    AddWithFields(writer, localID, *root, {{screenRoot, &rootFields}, {builder, &builderFields}});
    WriteGameObject(writer, localID, *viewer);
    AddDemoUiLabels(writer, localID, assets, save, kitShader, *root);
}
} // namespace DataFolderParts
