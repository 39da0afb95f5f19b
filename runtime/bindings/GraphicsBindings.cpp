// Internal calls of the managed MaterialPropertyBlock and Graphics classes:
// per-object property values scripts assemble for renderers, immediate mesh
// draws with the pass a script activated, and render-target selection.
//
// Render buffers are resolved through the render texture their instance ID
// names, never through the surface pointer a script hands back: a buffer kept
// across Release and re-creation targets the texture's current surfaces, and
// a buffer of the screen (ID 0) always means the back buffer.
#include "runtime/bindings/ComputeBufferHandle.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/bindings/ScriptPass.h"
#include "runtime/bindings/ScriptRenderBuffer.h"
#include "runtime/bindings/ScriptPropertyBlock.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/Texture.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightSetup.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <mono/metadata/object.h>

#include <vector>

namespace
{
// The blocks managed MaterialPropertyBlocks own (made by InitBlock, not yet
// destroyed): the pointer field is a plain field a script can overwrite, so
// an address is taken only when it is one of them. Kept to the end of the
// process: finalizers may destroy late.
OwnedRecordSet& OwnedBlocks()
{
    // Built on the first call and reached through a pointer, so no destructor runs for the set at
    // exit.
    static OwnedRecordSet* blocks = new OwnedRecordSet();
    return *blocks;
}
} // namespace

// Answers null for a null object, for an empty pointer field and for an address that is not in the
// owned set. It has external linkage, so other bindings can turn a managed block into a native one
// by the same rule.
MaterialPropertyBlock* ScriptPropertyBlockOf(MonoObject* managed)
{
    void* address = managed != nullptr ? ScriptFields::NativeValueOf(managed) : nullptr;
    // Membership is tested before the address is cast or followed; with the order reversed, a
    // stale or overwritten field would be dereferenced.
    return OwnedBlocks().Contains(address) ? &static_cast<ScriptPropertyBlock*>(address)->block : nullptr;
}

namespace
{
// --- MaterialPropertyBlock

// Raises NullReferenceException "GetRef" (pending) when there is no block.
MaterialPropertyBlock* BlockSelf(MonoObject* self)
{
    // The common entry of the setters and getters below. They test the result, so after the
    // exception is raised they touch no block and return a neutral value.
    MaterialPropertyBlock* block = ScriptPropertyBlockOf(self);
    if (block == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), nullptr);
    return block;
}

void MaterialPropertyBlock_InitBlock(MonoObject* self)
{
    if (self == nullptr)
        return;
    // The new block is entered in the owned set before its address reaches the managed field.
    // Without that entry ScriptPropertyBlockOf would treat the field as holding no block, and
    // DestroyBlock would not free it.
    ScriptFields::SetNativeValueOf(self, OwnedBlocks().Adopt(new ScriptPropertyBlock()));
}

// Frees only a block the engine made and has not freed: a forged address, or
// one another managed block already destroyed, is left alone.
void MaterialPropertyBlock_DestroyBlock(MonoObject* self)
{
    if (self == nullptr)
        return;
    void* address = ScriptFields::NativeValueOf(self);
    if (address == nullptr)
        return;
    // The field is cleared whatever Release answers, so a second destroy returns early and a later
    // setter raises "GetRef".
    ScriptFields::SetNativeValueOf(self, nullptr);
    // Release both removes the address and tells whether it was there. If two managed blocks hold
    // the same address, the first call deletes it and the second gets false.
    if (OwnedBlocks().Release(address))
        delete static_cast<ScriptPropertyBlock*>(address);
}

// Scripts pass property names as integer IDs, and this wraps such an ID for the block's methods.
FastPropertyName Name(int id) { return FastPropertyName(id); }

void MaterialPropertyBlock_SetFloat(MonoObject* self, int name, float value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->SetFloat(Name(name), value);
}
// Vectors, colors and matrices arrive by pointer to the script's value; GetPtr() gives the first
// of their floats.
void MaterialPropertyBlock_INTERNAL_CALL_SetVector(MonoObject* self, int name, const Vector4f* value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->SetVector(Name(name), value->GetPtr());
}
void MaterialPropertyBlock_INTERNAL_CALL_SetColor(MonoObject* self, int name, const ColorRGBAf* value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->SetColor(Name(name), *value);
}
void MaterialPropertyBlock_INTERNAL_CALL_SetMatrix(MonoObject* self, int name, const Matrix4x4f* value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->SetMatrix(Name(name), value->GetPtr());
}
// The three numbers after the pointer multiply to the floats supplied: 1 * 1 * 1 for a float, 1 *
// 4 * 1 for a vector and 4 * 4 * 1 for a matrix. They must agree with the value passed, or
// AddValues is told the wrong size.
void MaterialPropertyBlock_AddFloat(MonoObject* self, int name, float value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->AddValues(Name(name), &value, 1, 1, 1);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddVector(MonoObject* self, int name, const Vector4f* value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->AddValues(Name(name), value->GetPtr(), 1, 4, 1);
}
// Colors use their own AddColor and not AddValues with four floats, just as SetColor stands beside
// SetVector.
void MaterialPropertyBlock_INTERNAL_CALL_AddColor(MonoObject* self, int name, const ColorRGBAf* value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->AddColor(Name(name), *value);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddMatrix(MonoObject* self, int name, const Matrix4x4f* value)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->AddValues(Name(name), value->GetPtr(), 4, 4, 1);
}

// A null or destroyed texture logs and changes nothing (before the block check).
void SetOrAddTexture(MonoObject* self, int name, MonoObject* texture, bool add)
{
    // The texture is looked up first, so a call with both a bad texture and a bad block only logs
    // and raises no exception.
    Texture* native = ScriptingObjectTo<Texture>(texture, kClassTexture);
    if (native == nullptr)
    {
        LogString(kLogModeError, add ? "Invalid argument for AddTexture()" : "Invalid argument for SetTexture()");
        return;
    }
    MaterialPropertyBlock* block = BlockSelf(self);
    if (block == nullptr)
        return;
    // The block is given the texture's dimension and ID, not the Texture pointer. GetTexture later
    // turns the ID back into an object.
    if (add)
        block->AddTexture(Name(name), native->ReadDimension(), native->GetTextureID());
    else
        block->SetTexture(Name(name), native->ReadDimension(), native->GetTextureID());
}
void MaterialPropertyBlock_SetTexture(MonoObject* self, int name, MonoObject* texture)
{
    SetOrAddTexture(self, name, texture, false);
}
void MaterialPropertyBlock_AddTexture(MonoObject* self, int name, MonoObject* texture)
{
    SetOrAddTexture(self, name, texture, true);
}

// A property that was never set reads as 0. A missing block returns 0 too, but with an exception
// pending.
float MaterialPropertyBlock_GetFloat(MonoObject* self, int name)
{
    MaterialPropertyBlock* block = BlockSelf(self);
    const float* value = block != nullptr ? block->FindFloat(Name(name)) : nullptr;
    return value != nullptr ? *value : 0.0f;
}
// Falls back to four zeros when the property or the block is missing.
Vector4f MaterialPropertyBlock_GetVector(MonoObject* self, int name)
{
    MaterialPropertyBlock* block = BlockSelf(self);
    const float* value = block != nullptr ? block->FindVector(Name(name)) : nullptr;
    return value != nullptr ? Vector4f(value[0], value[1], value[2], value[3]) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}
Matrix4x4f MaterialPropertyBlock_GetMatrix(MonoObject* self, int name)
{
    MaterialPropertyBlock* block = BlockSelf(self);
    const float* value = block != nullptr ? block->GetMatrix(Name(name)) : nullptr;
    // The fallback is the identity, unlike the zeros of the float and vector getters. It is
    // overwritten only when all sixteen stored values are available.
    Matrix4x4f result = Matrix4x4f::Identity();
    if (value != nullptr)
        for (int i = 0; i < 16; ++i)
            result.GetPtr()[i] = value[i];
    return result;
}
MonoObject* MaterialPropertyBlock_GetTexture(MonoObject* self, int name)
{
    MaterialPropertyBlock* block = BlockSelf(self);
    // ID 0 stands for no texture, and it is also what a missing block yields, so both cases return
    // null without a search of the ID map.
    const int textureID = block != nullptr ? block->GetTexture(Name(name)) : 0;
    return textureID != 0 ? GetOrCreateManagedWrapper(TextureIDMap::Find(textureID)) : nullptr;
}
// Empties the values only; the block stays owned and can be filled again.
void MaterialPropertyBlock_Clear(MonoObject* self)
{
    if (MaterialPropertyBlock* block = BlockSelf(self))
        block->Clear();
}

// --- Graphics

using RenderBufferValue = ScriptRenderBuffer;

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow1(MonoObject* mesh, const Vector3f* position,
                                                   const Quaternionf* rotation, int materialIndex)
{
    // The channels come from the pass a script activated earlier, so SetPass has to come before
    // the draw. Without a pass the call logs an error and draws nothing.
    const ChannelAssigns* channels = CurrentScriptPassChannels();
    if (channels == nullptr)
    {
        LogString(kLogModeError, "DrawMesh requires material.SetPass before!");
        return;
    }
    DrawMeshNowTR(*channels, ScriptingObjectTo<Mesh>(mesh, kClassMesh), *position, *rotation, materialIndex);
}
// The matrix form of DrawMeshNow1, with the same need for an active pass; only the placement
// argument and the drawing function differ.
void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix, int materialIndex)
{
    const ChannelAssigns* channels = CurrentScriptPassChannels();
    if (channels == nullptr)
    {
        LogString(kLogModeError, "DrawMesh requires material.SetPass before!");
        return;
    }
    DrawMeshNow(*channels, ScriptingObjectTo<Mesh>(mesh, kClassMesh), *matrix, materialIndex);
}

void Graphics_DrawProcedural(int, int, int) {}

void Graphics_DrawProceduralIndirect(int topology, MonoObject* buffer, int argumentOffset)
{
    Graphics::DrawProceduralIndirect(topology, ComputeBufferIDOf(buffer), argumentOffset);
}

// A null or destroyed texture reaches SetActive as null, the same value used below to select the
// back buffer.
void Graphics_Internal_SetRT(MonoObject* texture, int mipLevel, int face)
{
    RenderTexture::SetActive(ScriptingObjectTo<RenderTexture>(texture, kClassRenderTexture), mipLevel, face, 0);
}

// Resolves every buffer, then checks the combination, and only then changes the targets, so each
// early return leaves the current targets as they were. The count must be 1 to 4, since the first
// color is read without a test and the arrays have four slots. A buffer that resolves to a null
// texture means the screen.
void SetRenderTargetFromBuffers(const RenderBufferValue* colors, int count, const RenderBufferValue& depth)
{
    RenderTexture* colorTextures[4] = {};
    RenderTexture* depthTexture = nullptr;
    for (int i = 0; i < count; ++i)
        if (!ResolveScriptRenderBuffer(colors[i], colorTextures[i]))
            return;
    if (!ResolveScriptRenderBuffer(depth, depthTexture))
        return;
    // One screen color is enough to refuse a texture's depth: with colors {texture, screen} and a
    // texture depth this becomes true and the second check below logs and returns.
    bool anyScreenColor = false;
    for (int i = 0; i < count; ++i)
        anyScreenColor = anyScreenColor || colorTextures[i] == nullptr;
    if (colorTextures[0] != nullptr && depthTexture == nullptr)
    {
        LogString(kLogModeError, "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying "
                                 "to set depth buffer from the screen.");
        return;
    }
    if (depthTexture != nullptr && anyScreenColor)
    {
        LogString(kLogModeError, "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying "
                                 "to set color buffer from the screen.");
        return;
    }
    // The first check has already turned away a texture in the first color slot with screen depth,
    // so here the first color is the screen as well and the back buffer is selected.
    if (depthTexture == nullptr)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    // From here depthTexture is set and no color is the screen, so each color texture can be
    // dereferenced. Moving this above the checks would follow null pointers.
    RenderSurfaceBase* colorSurfaces[4] = {};
    for (int i = 0; i < count; ++i)
        colorSurfaces[i] = colorTextures[i]->GetColorSurface();
    ApplyRenderTargets(count, colorSurfaces, depthTexture->GetDepthSurface(), colorTextures[0], 0, -1, 0);
}

// Treats the single color as an array of one, so both entry points share the same checks.
void Graphics_Internal_SetRTBuffer(const RenderBufferValue* color, const RenderBufferValue* depth)
{
    SetRenderTargetFromBuffers(color, 1, *depth);
}
void Graphics_Internal_SetRTBuffers(MonoArray* colors, const RenderBufferValue* depth)
{
    // A null array counts as zero buffers and ends in the same error as an empty one or one of
    // five.
    const int count = colors != nullptr ? (int)mono_array_length(colors) : 0;
    if (count < 1 || count > 4)
    {
        LogString(kLogModeError, "Invalid color buffer count for SetRenderTarget");
        return;
    }
    // Four slots are enough because the count has just been limited to 4.
    RenderBufferValue values[4];
    // The array holds the structs themselves, not references, so each is copied from its element
    // address with the struct size as stride.
    for (int i = 0; i < count; ++i)
        values[i] = *reinterpret_cast<const RenderBufferValue*>(
            mono_array_addr_with_size(colors, (int)sizeof(RenderBufferValue), (uintptr_t)i));
    SetRenderTargetFromBuffers(values, count, *depth);
}

// Writes ID 0 and a null surface first. With no device or no active render texture that stays, and
// it describes the screen's buffer.
void ReadActiveBuffer(RenderBufferValue* out, bool color)
{
    out->renderTextureInstanceID = 0;
    out->surface = nullptr;
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    RenderTexture* active = device.GetActiveRenderTexture();
    if (active == nullptr)
        return;
    out->renderTextureInstanceID = active->GetInstanceID();
    // Only color target 0 is reported, even when several are bound.
    out->surface = color ? device.ReadActiveColorSurface(0) : device.ReadActiveDepthSurface();
}
void Graphics_GetActiveColorBuffer(RenderBufferValue* out) { ReadActiveBuffer(out, true); }
void Graphics_GetActiveDepthBuffer(RenderBufferValue* out) { ReadActiveBuffer(out, false); }

void Graphics_ClearRandomWriteTargets()
{
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().ClearRandomWriteTargets();
}
void Graphics_Internal_SetRandomWriteTargetRT(int index, MonoObject* texture)
{
    // A null or destroyed texture is accepted and binds ID 0, with no exception.
    RenderTexture* rt = ScriptingObjectTo<RenderTexture>(texture, kClassRenderTexture);
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().BindRandomWriteTexture(index, rt != nullptr ? rt->GetTextureID() : 0);
}

void Graphics_Internal_SetRandomWriteTargetBuffer(int index, MonoObject* buffer)
{
    // Unlike the texture version, a missing buffer raises. The test comes before the device check,
    // so it raises even when there is no device.
    if (ComputeBufferOf(buffer) == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().BindRandomWriteBuffer(index, ComputeBufferIDOf(buffer));
}

// Converts the script's light array into native pointers of the same length and order. A null
// array gives an empty list, which is still passed on when a device exists.
void Graphics_SetupVertexLights(MonoArray* lights)
{
    std::vector<Light*> natives;
    const int count = lights != nullptr ? (int)mono_array_length(lights) : 0;
    natives.reserve((size_t)count);
    // An entry that is null or destroyed stays in the list as a null pointer, so positions match
    // the script's array.
    for (int i = 0; i < count; ++i)
        natives.push_back(ScriptingObjectTo<Light>(mono_array_get(lights, MonoObject*, i), kClassLight));
    if (HasCurrentGfxDevice())
        Graphics::SetupVertexLights(CurrentGfxDevice(), natives);
}

// The name is used twice, as text and as part of an identifier: BLOCK_ROW(Clear) binds
// "QortaEngine.MaterialPropertyBlock::Clear" to MaterialPropertyBlock_Clear. A new function must
// therefore carry the prefix and the exact managed name.
#define BLOCK_ROW(name) INTERNAL_CALL_ROW("QortaEngine.MaterialPropertyBlock::" #name, &MaterialPropertyBlock_##name)
#define GRAPHICS_ROW(name) INTERNAL_CALL_ROW("QortaEngine.Graphics::" #name, &Graphics_##name)

// One table covers both managed classes; the macro chosen for a row decides the class. A function
// left out of it cannot be called from scripts.
const InternalCallRow kGraphicsRows[] = {
    BLOCK_ROW(InitBlock),
    BLOCK_ROW(DestroyBlock),
    BLOCK_ROW(SetFloat),
    BLOCK_ROW(INTERNAL_CALL_SetVector),
    BLOCK_ROW(INTERNAL_CALL_SetColor),
    BLOCK_ROW(INTERNAL_CALL_SetMatrix),
    BLOCK_ROW(SetTexture),
    BLOCK_ROW(AddFloat),
    BLOCK_ROW(INTERNAL_CALL_AddVector),
    BLOCK_ROW(INTERNAL_CALL_AddColor),
    BLOCK_ROW(INTERNAL_CALL_AddMatrix),
    BLOCK_ROW(AddTexture),
    BLOCK_ROW(GetFloat),
    BLOCK_ROW(GetVector),
    BLOCK_ROW(GetMatrix),
    BLOCK_ROW(GetTexture),
    BLOCK_ROW(Clear),
    GRAPHICS_ROW(INTERNAL_CALL_Internal_DrawMeshNow1),
    GRAPHICS_ROW(INTERNAL_CALL_Internal_DrawMeshNow2),
    GRAPHICS_ROW(DrawProcedural),
    GRAPHICS_ROW(DrawProceduralIndirect),
    GRAPHICS_ROW(Internal_SetRT),
    GRAPHICS_ROW(Internal_SetRTBuffer),
    GRAPHICS_ROW(Internal_SetRTBuffers),
    GRAPHICS_ROW(GetActiveColorBuffer),
    GRAPHICS_ROW(GetActiveDepthBuffer),
    GRAPHICS_ROW(ClearRandomWriteTargets),
    GRAPHICS_ROW(Internal_SetRandomWriteTargetRT),
    GRAPHICS_ROW(Internal_SetRandomWriteTargetBuffer),
    GRAPHICS_ROW(SetupVertexLights),
};
} // namespace

// The external entry to the table, which itself is visible only in this source file.
InternalCallGroup GraphicsBindingRows() { return MakeInternalCallGroup(kGraphicsRows); }
