// Internal calls through which the UI kit's managed tests find the kit's
// shaders by name, as the player finds the ones the data builder lists, and
// the host forgets them when the device they were parsed for goes.
#include "managed/host/TestInternalCalls.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"

#include "runtime/scene/object/Object.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/shaders/Shader.h"
#include "runtime/text/TextRegistrations.h"
#include "tools/writers/UIShaderText.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
// A kit shader as the data builder writes it, with its OpenGL ES 3.0 twins.
Shader* NewKitShader(const UiKitShader& kit)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
    shader->AssignScript(EngineString(WithGles3Programs(kit.text).c_str()));
    return shader;
}

// The host has no Data folder, so it makes the script mapper on first use.
ScriptMapper& Mapper()
{
    ScriptMapper* mapper = ScriptMapperInstance();
    if (mapper == nullptr)
    {
        mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(kClassScriptMapper, 0, kMemBaseObject, 0));
        SetGlobalManagerSlot(kScriptMapperSlot, mapper);
    }
    return *mapper;
}
} // namespace

void MapUiKitShaders()
{
    ScriptMapper* mapper = &Mapper();
    for (const UiKitShader& kit : UiKitShaderTexts())
    {
        if (mapper->FindShaderByName(kit.name) == nullptr)
            mapper->AddShader(NewKitShader(kit), kit.name.c_str());
    }
}

// Every listed kit shader is destroyed: its programs belong to the device
// that was current when it was parsed, and the next lookup maps new ones.
void ForgetUiKitShaders()
{
    ScriptMapper* mapper = ScriptMapperInstance();
    if (mapper == nullptr)
        return;
    for (const UiKitShader& kit : UiKitShaderTexts())
        while (Shader* shader = mapper->FindShaderByName(kit.name))
            DestroyObjectNoChecks(shader);
}

namespace
{
// A new copy of one kit shader listed under another name.
void MapUiKitShaderAs(MonoString* kitName, MonoString* name)
{
    const std::string wanted(ScriptingStringToStdString(kitName).c_str());
    for (const UiKitShader& kit : UiKitShaderTexts())
        if (kit.name == wanted)
            Mapper().AddShader(NewKitShader(kit), std::string(ScriptingStringToStdString(name).c_str()));
}

// A shader of the given text listed under its name, for tests that need one
// Shader.Find can find; its passes may be fixed-function ones.
void MapShaderText(MonoString* name, MonoString* text)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
    const uint8_t fixedFunction = GetGfxCaps().hasFixedFunction;
    GetGfxCaps().hasFixedFunction = 1;
    shader->AssignScript(EngineString(ScriptingStringToStdString(text).c_str()));
    GetGfxCaps().hasFixedFunction = fixedFunction;
    Mapper().AddShader(shader, std::string(ScriptingStringToStdString(name).c_str()));
}

// The canvas's two built-in shaders with the properties the data builder's
// declare, so that the default canvas materials the host makes carry the
// stencil and colour mask properties; the host's recording device runs no
// programs, so their passes are fixed-function ones. Called before the first
// default material is made, which keeps the shader it found.
void MapCanvasShaders()
{
    const char* const names[] = {"UI/Default", "UI/Default Font"};
    for (const char* name : names)
    {
        if (Mapper().FindShaderByName(name) != nullptr)
            continue;
        const std::string text = std::string("Shader \"") + name +
                                 "\" {\nProperties {\n_MainTex (\"Texture\", 2D) = \"white\" {}\n"
                                 "_StencilComp (\"Stencil Comparison\", Float) = 8\n_Stencil (\"Stencil ID\", Float) = 0\n"
                                 "_StencilOp (\"Stencil Operation\", Float) = 0\n"
                                 "_StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n"
                                 "_StencilReadMask (\"Stencil Read Mask\", Float) = 255\n"
                                 "_ColorMask (\"Color Mask\", Float) = 15\n}\n"
                                 "SubShader { Pass { ZWrite Off } }\n}\n";
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        const uint8_t fixedFunction = GetGfxCaps().hasFixedFunction;
        GetGfxCaps().hasFixedFunction = 1;
        shader->AssignScript(EngineString(text.c_str()));
        GetGfxCaps().hasFixedFunction = fixedFunction;
        Mapper().AddShader(shader, name);
    }
}

// A new "UI/Default" shader as the data builder writes it, with its OpenGL ES
// 3.0 twins, parsed for the current device (the pixel tests' Mesa device); the
// caller destroys it before the device goes.
MonoObject* NewCanvasDefaultShader()
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
    shader->AssignScript(EngineString(WithGles3Programs(UIDefaultShaderText()).c_str()));
    return GetOrCreateManagedWrapper(shader);
}

// Where a sprite lies in its texture and how far in its own rect the packed
// part starts, as packing sets them: the margins a packed sprite loses.
void PlaceSpriteInTexture(MonoObject* spriteObject, const Rectf* textureRect, const Vector2f* offset)
{
    Sprite* sprite = ScriptingObjectTo<Sprite>(spriteObject, kClassSprite);
    if (sprite == nullptr || textureRect == nullptr || offset == nullptr)
        return;
    sprite->GetRenderDataForPacking().textureRect = *textureRect;
    sprite->GetRenderDataForPacking().textureRectOffset = *offset;
}

// The player's way up from a font whose glyph texture was rebuilt to the
// font's managed callback; the host leaves it empty until a test asks.
void FollowFontTextureRebuilds()
{
    TextSlots& text = Registered<TextSlots>();
    if (text.InvokeTextureRebuilt != nullptr)
        return;
    text.InvokeTextureRebuilt = +[](Object& font) {
        MonoObject* wrapper = GetOrCreateManagedWrapper(&font);
        MonoMethod* method = wrapper != nullptr ? mono_class_get_method_from_name(mono_object_get_class(wrapper),
                                                                                   "InvokeTextureRebuilt_Internal", 0)
                                                : nullptr;
        MonoObject* exception = nullptr;
        if (method != nullptr)
            mono_runtime_invoke(method, wrapper, nullptr, &exception);
    };
}
} // namespace

void RegisterUiKitTestCalls()
{
    mono_add_internal_call("QortaEngine.Tests.TestEngine::FollowFontTextureRebuilds", (const void*)FollowFontTextureRebuilds);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::PlaceSpriteInTexture", (const void*)PlaceSpriteInTexture);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::NewCanvasDefaultShader", (const void*)NewCanvasDefaultShader);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::MapCanvasShaders", (const void*)MapCanvasShaders);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::MapUiKitShaders", (const void*)MapUiKitShaders);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::MapUiKitShaderAs", (const void*)MapUiKitShaderAs);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::MapShaderText", (const void*)MapShaderText);
}
