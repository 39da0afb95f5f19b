// The default resources' built-in scripts and the game's GUI skin.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/gfx/Texture2D.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdint>
#include <vector>

using namespace DataFolderParts;

namespace
{
// The built-in GUI skin "GameSkin/GameSkin.guiskin": a GUISkin script object
// whose styles draw generated 16 x 16 flat fills with a one-texel frame at
// half the fill, borders 3 and no font of their own (the built-in one).
const int64_t kGameSkinLocalID = 11000;
const int64_t kGameSkinScriptLocalID = 12001;
// The textures' object names, in their local-ID order.
const char* const kGameSkinTextureNames[26] = {
    "box", "button active", "button hover", "button on hover", "button on", "button",
    "horizontal scrollbar thumb", "horizontal scrollbar", "horizontalslider", "slider thumb active", "slider thumb",
    "slidert humb hover", "toggle active", "toggle hover", "toggle on hover", "toggle on", "toggle on active",
    "toggle", "vertical scrollbar thumb", "vertical scrollbar", "verticalslider", "window on", "window",
    "textfield", "textfield on", "textfield hover"};
// The fills of textures 11001..11026, in their local-ID order.
const ColorRGBAf kGameSkinFills[26] = {
    {0.30f, 0.30f, 0.30f, 1.0f}, // box
    {0.60f, 0.45f, 0.15f, 1.0f}, // button active
    {0.90f, 0.70f, 0.30f, 1.0f}, // button hover
    {0.30f, 0.90f, 0.30f, 1.0f}, // button on hover
    {0.20f, 0.80f, 0.20f, 1.0f}, // button on
    {0.80f, 0.60f, 0.20f, 1.0f}, // button
    {0.80f, 0.80f, 0.80f, 1.0f}, // horizontal scrollbar thumb
    {0.20f, 0.20f, 0.20f, 1.0f}, // horizontal scrollbar
    {0.20f, 0.20f, 0.20f, 1.0f}, // horizontalslider
    {0.60f, 0.60f, 0.60f, 1.0f}, // slider thumb active
    {0.80f, 0.80f, 0.80f, 1.0f}, // slider thumb
    {0.90f, 0.90f, 0.90f, 1.0f}, // slider thumb hover
    {0.30f, 0.30f, 0.30f, 1.0f}, // toggle active
    {0.50f, 0.50f, 0.50f, 1.0f}, // toggle hover
    {0.30f, 0.90f, 0.30f, 1.0f}, // toggle on hover
    {0.20f, 0.80f, 0.20f, 1.0f}, // toggle on
    {0.10f, 0.60f, 0.10f, 1.0f}, // toggle on active
    {0.40f, 0.40f, 0.40f, 1.0f}, // toggle
    {0.80f, 0.80f, 0.80f, 1.0f}, // vertical scrollbar thumb
    {0.20f, 0.20f, 0.20f, 1.0f}, // vertical scrollbar
    {0.20f, 0.20f, 0.20f, 1.0f}, // verticalslider
    {0.30f, 0.50f, 0.70f, 1.0f}, // window on
    {0.20f, 0.40f, 0.60f, 1.0f}, // window
    {0.10f, 0.10f, 0.10f, 1.0f}, // textfield
    {0.15f, 0.15f, 0.25f, 1.0f}, // textfield on
    {0.15f, 0.15f, 0.15f, 1.0f}, // textfield hover
};

Texture2D* MakeGameSkinTexture(const char* name, const ColorRGBAf& fill)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    const int size = 16;
    texture->SetObjectName(name);
    texture->ResetFormatAndSize(size, size, kTexFormatRGBA32, 0, 1, 0);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    auto byte = [](float value) { return (uint8_t)(value * 255.0f + 0.5f); };
    if (uint8_t* texel = texture->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, texel += 4)
            {
                const bool frame = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                const float scale = frame ? 0.5f : 1.0f;
                texel[0] = byte(fill.r * scale);
                texel[1] = byte(fill.g * scale);
                texel[2] = byte(fill.b * scale);
                texel[3] = byte(fill.a);
            }
    return texture;
}

// One stored style: its name, the textures (local IDs, 0 none) of its eight
// states normal, hover, active, focused and their "on" forms, and its layout.
struct GameSkinStyle
{
    const char* name;
    int64_t states[8];
    int32_t margin, padding, alignment;
    float fixedWidth, fixedHeight;
    bool stretchWidth, stretchHeight;
};

// The skin's twenty slots, in the order GUISkin stores them.
const GameSkinStyle kGameSkinStyles[20] = {
    {"box", {11001, 11001, 11001, 11001, 11001, 11001, 11001, 11001}, 4, 4, 1, 0, 0, true, false},
    {"button", {11006, 11003, 11002, 11006, 11005, 11004, 11002, 11005}, 4, 4, 4, 0, 0, true, false},
    {"toggle", {11018, 11014, 11013, 11018, 11016, 11015, 11017, 11016}, 4, 4, 4, 0, 0, true, false},
    {"label", {0, 0, 0, 0, 0, 0, 0, 0}, 4, 3, 0, 0, 0, true, false},
    {"textfield", {11024, 11026, 11025, 11025, 11025, 11025, 11025, 11025}, 4, 3, 0, 0, 0, true, false},
    {"textarea", {11024, 11026, 11025, 11025, 11025, 11025, 11025, 11025}, 4, 3, 0, 0, 0, true, false},
    {"window", {11023, 11023, 11023, 11023, 11022, 11022, 11022, 11022}, 0, 8, 1, 0, 0, true, false},
    {"horizontalslider", {11009, 11009, 11009, 11009, 11009, 11009, 11009, 11009}, 4, 0, 0, 0, 12, true, false},
    {"horizontalsliderthumb", {11011, 11012, 11010, 11011, 11011, 11012, 11010, 11011}, 0, 0, 0, 10, 12, false, false},
    {"verticalslider", {11021, 11021, 11021, 11021, 11021, 11021, 11021, 11021}, 4, 0, 0, 12, 0, false, true},
    {"verticalsliderthumb", {11011, 11012, 11010, 11011, 11011, 11012, 11010, 11011}, 0, 0, 0, 12, 10, false, false},
    {"horizontalscrollbar", {11008, 11008, 11008, 11008, 11008, 11008, 11008, 11008}, 4, 0, 0, 0, 16, true, false},
    {"horizontalscrollbarthumb", {11007, 11007, 11007, 11007, 11007, 11007, 11007, 11007}, 0, 0, 0, 0, 16, false, false},
    {"horizontalscrollbarleftbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"horizontalscrollbarrightbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"verticalscrollbar", {11020, 11020, 11020, 11020, 11020, 11020, 11020, 11020}, 4, 0, 0, 16, 0, false, true},
    {"verticalscrollbarthumb", {11019, 11019, 11019, 11019, 11019, 11019, 11019, 11019}, 0, 0, 0, 16, 0, false, false},
    {"verticalscrollbarupbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"verticalscrollbardownbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"scrollview", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
};

// A style in the native style's stored form.
void AppendGameSkinStyle(ScriptFieldBytes& bytes, const GameSkinStyle& style)
{
    bytes.Text(style.name);
    for (int64_t texture : style.states)
        bytes.Reference(0, (int32_t)texture).Float(0.9f).Float(0.9f).Float(0.9f).Float(1.0f);
    const int32_t border = style.states[0] != 0 ? 3 : 0;
    for (int32_t offset : {border, style.margin, style.padding, 0})
        bytes.Int(offset).Int(offset).Int(offset).Int(offset);
    bytes.Reference(0, 0).Int(0).Int(0).Int(style.alignment);
    // Word wrap off and rich text on share one aligned word.
    bytes.Int(0x0100);
    bytes.Int(0).Int(0).Float(0).Float(0).Float(style.fixedWidth).Float(style.fixedHeight);
    bytes.Int((style.stretchWidth ? 1 : 0) | (style.stretchHeight ? 0x100 : 0));
}
} // namespace

namespace DataFolderParts
{
// Adds the skin's textures, its script and the skin itself to the built-in resources.
void AddBuiltinGUISkin(SerializedFileWriter& resources, std::vector<Object*>& managers)
{
    for (int i = 0; i < 26; ++i)
    {
        if (Texture2D* texture = MakeGameSkinTexture(kGameSkinTextureNames[i], kGameSkinFills[i]))
        {
            resources.AddObject(kGameSkinLocalID + 1 + i, *texture);
            managers.push_back(texture);
        }
    }
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
    script->SetObjectName("GUISkin");
    script->Init(EngineString(), "GUISkin", "QortaEngine", "QortaEngine.dll", false);
    resources.AddObject(kGameSkinScriptLocalID, *script);
    managers.push_back(script);

    MonoBehaviour* skin = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    skin->SetEnabledStored(true);
    skin->SetObjectName("GameSkin");
    skin->SetStoredScriptReference(script->GetInstanceID());
    managers.push_back(skin);
    ScriptFieldBytes fields;
    fields.Reference(0, 0); // m_Font: none, the built-in font draws
    for (const GameSkinStyle& style : kGameSkinStyles)
        AppendGameSkinStyle(fields, style);
    fields.Int(0); // no custom styles
    // Settings: double and triple click select, white cursor, the system's blink, blue selection.
    fields.Bool(true).Bool(true).Float(1).Float(1).Float(1).Float(1).Float(-1);
    fields.Float(0.5f).Float(0.5f).Float(1).Float(1);
    resources.AddObjectBytes(kGameSkinLocalID, kClassMonoBehaviour, resources.WriteBody(*skin) + fields.Bytes());
}
} // namespace DataFolderParts

namespace
{
// The engine's capture-permission window: the engine adds it by the built-in
// script's name, which is not its class's.
const int64_t kAuthorizationPromptScriptLocalID = 11999;
} // namespace

namespace DataFolderParts
{
void AddBuiltinAuthorizationPromptScript(SerializedFileWriter& resources, std::vector<Object*>& managers)
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
    script->SetObjectName("UserAuthorizationDialog");
    script->Init(EngineString(), "AuthorizationPrompt", "QortaEngine", "QortaEngine.dll", false);
    resources.AddObject(kAuthorizationPromptScriptLocalID, *script);
    managers.push_back(script);
}

void AddBuiltinTerrainScript(SerializedFileWriter& resources, std::vector<Object*>& managers)
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
    script->SetObjectName("Terrain");
    script->Init(EngineString(), "Terrain", "QortaEngine", "QortaEngine.dll", false);
    resources.AddObject(kTerrainScriptLocalID, *script);
    managers.push_back(script);
}
} // namespace DataFolderParts
