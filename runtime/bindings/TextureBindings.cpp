// Internal calls of the managed Texture, Texture2D, Cubemap, Texture3D,
// SparseTexture and RenderTexture classes: textures made by scripts, sampler
// settings, pixel reads and writes through managed arrays, encoding, atlas
// packing, screen read-back and the render-texture description, surfaces and
// pool. Pixel calls of an unreadable texture raise before the engine sees
// them; every other refusal is the texture's own, logged, and the call
// returns normally.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptPropertyName.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/TruncateToInt.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/SparseTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/Texture3D.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/gfx/image/TextureAtlas.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Format string, not plain text: ReadableTexture2D passes the object's name for the %s, so the two
// must change together. The two literals are joined by the compiler into one message.
const char kTextureNotReadable[] = "Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                   "You can make the texture readable in the Texture Import Settings.";
// Shared by the Texture2D, Cubemap, Texture3D and RenderTexture creation calls.
// CreateTextureForScript raises it through a "%s" format, so a percent sign added here would be
// printed as it stands.
const char kTextureCreationFailed[] = "Failed to create texture because of invalid parameters.";
const char kSparseTextureCreationFailed[] = "Failed to create sparse texture because of invalid parameters.";
// Unlike the texts raised as exceptions, this one and the SetPixels32 text below are only logged,
// so the script continues after the call. Both take one int argument.
const char kGetPixels32BadMip[] = "GetPixels32 failed: invalid miplevel, must be between 0 and %d";
const char kSetPixels32BadMip[] = "SetPixels32 failed: invalid miplevel, must be between 0 and %d";
// Raised before any byte is copied, so a script that catches the exception still has the texture's
// old image memory.
const char kRawDataTooShort[] = "LoadRawTextureData: not enough data provided (will result in overread).";
const char kAtlasNeedsReadable[] = "Texture atlas needs textures to have Readable flag set!";
const char kScreenReadRefused[] = "Reading from the screen is not allowed when you have used a downloaded texture "
                                  "without proper crossdomain.xml authorization";
// Raised when TextureBlockElements answers -1, which covers both halves of the sentence: a
// negative side, and a product that does not fit an int.
const char kPixelBlockTooLarge[] = "The pixel block must have a size of 0 or more and fit in one array.";

// The managed RenderBuffer: the render texture's instance ID, then its
// pointer-sized surface handle.
struct ScriptTextureRenderBuffer
{
    // Four bytes, followed by four bytes of padding so that the pointer after it starts at offset
    // 8. The managed struct has to place its fields the same way.
    int32_t renderTextureInstanceID;
    // A borrowed handle: RenderTextureBuffer copies it from the render texture and nothing here
    // frees it. It stays null when no live texture was given.
    RenderSurfaceBase* surface;
};
// Managed code passes its own struct by address and RenderTextureBuffer writes through it, so a
// size mismatch would overwrite neighbouring memory. 4 + 4 padding + 8 gives the 16 expected with
// 64-bit pointers; a build with 32-bit pointers stops here.
static_assert(sizeof(ScriptTextureRenderBuffer) == 16, "RenderBuffer");

// The lookups in this group turn the managed object into its native one and check it against the
// class ID. On failure they return null with an exception pending, so the caller has to return at
// once, with a zero value where one is needed, and must not raise a second exception.
Texture* TextureSelf(MonoObject* self) { return ScriptingObjectToChecked<Texture>(self, kClassTexture); }
Texture2D* Texture2DSelf(MonoObject* self) { return ScriptingObjectToChecked<Texture2D>(self, kClassTexture2D); }
Cubemap* CubemapSelf(MonoObject* self) { return ScriptingObjectToChecked<Cubemap>(self, kClassCubemap); }
Texture3D* Texture3DSelf(MonoObject* self) { return ScriptingObjectToChecked<Texture3D>(self, kClassTexture3D); }
SparseTexture* SparseTextureSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<SparseTexture>(self, kClassSparseTexture);
}
RenderTexture* RenderTextureSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<RenderTexture>(self, kClassRenderTexture);
}
// The forgiving lookup: it gives null without an exception. It serves the calls where a missing
// render texture is a valid argument, such as making none active, releasing nothing or asking for
// stencil support in general. Using RenderTextureSelf there would turn those into errors.
RenderTexture* RenderTextureOrNull(MonoObject* rt) { return ScriptingObjectTo<RenderTexture>(rt, kClassRenderTexture); }

// The texture behind self when scripts may touch its pixels; else null with
// an exception pending (NullReferenceException, or the not-readable text), as
// the checked lookups answer.
Texture2D* ReadableTexture2D(MonoObject* self, ClassID classID)
{
    // The class ID comes from the caller because cubemaps use this path too: with kClassCubemap
    // the result is still handed back as a Texture2D, which is enough for the pixel methods they
    // share.
    Texture2D* texture = ScriptingObjectToChecked<Texture2D>(self, classID);
    // The null test comes first because a failed lookup has already left its exception pending and
    // there is no object to ask for its flag or name.
    if (texture != nullptr && !texture->GetIsReadable())
    {
        (void)ThrowQortaException(kTextureNotReadable, texture->GetObjectName());
        return nullptr;
    }
    return texture;
}

// One side of a mip level: the shift taken as a 32-bit one, at least 1. A
// level outside 0..31 has no defined shift; the texture refuses such a level,
// so the array is sized for 1.
int TextureLevelSide(int side, int mipLevel)
{
    // Shifting a 32-bit int by a negative amount or by 32 or more is undefined in C++, so such a
    // level never reaches the shift below.
    if (mipLevel < 0 || mipLevel > 31)
        return 1;
    // Example: side 256 at level 3 gives 256 >> 3 = 32. Side 5 at level 3 gives 0, raised to 1,
    // because the short side of a non-square texture stays at one pixel while the longer side
    // keeps halving.
    return std::max(1, side >> mipLevel);
}

// Elements of a block; -1 when a side is negative or the count leaves the int range.
int TextureBlockElements(int64_t width, int64_t height, int64_t depth = 1)
{
    // Signs are checked one by one because two negative sides would multiply to a positive count:
    // -4 by -4 would otherwise pass as 16 elements.
    if (width < 0 || height < 0 || depth < 0)
        return -1;
    const int64_t count = width * height * depth;
    // Example: 46340 x 46340 = 2147395600 fits and is returned, while 65536 x 32768 = 2147483648
    // is one more than INT32_MAX and gives -1.
    return count > INT32_MAX ? -1 : (int)count;
}


// The element size given here must equal that of the managed Color, since the engine writes
// ColorRGBAf values straight into the array's storage. Callers test the result for null before
// they take an element address.
MonoArray* TextureColorArray(int count)
{
    return ScriptArrayNew(BindingBuiltinClass(kBuiltinColor), (int)sizeof(ColorRGBAf), count);
}

// Gives direct access to the managed array's elements without copying, and writes the length to
// count. A null array and an empty one look the same to the caller: null data and a count of 0. T
// must match the array's element type, because the length is counted in elements and not in bytes.
template<class T>
T* TextureArrayData(MonoArray* array, int& count)
{
    count = array != nullptr ? ScriptArrayLength(array) : 0;
    // The address of element 0 is requested only when that element exists; an empty array has
    // none.
    return count > 0 ? static_cast<T*>(ScriptArrayElementAddress(array, 0, sizeof(T))) : nullptr;
}

// Makes the object's wrapper the new managed object: registered, reset,
// set up by `setUp`; a refusal destroys it and raises `message`.
template<class T, class SetUp>
void CreateTextureForScript(MonoObject* managed, ClassID classID, const char* message, SetUp setUp)
{
    T* texture = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemTexture, kCreateObjectDefault));
    // No object exists on this path, so there is nothing to destroy, unlike the refusal below.
    if (texture == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", message));
    // Defaults go in before setUp runs; done afterwards, they could overwrite the size and format
    // that setUp has just chosen.
    texture->ResetToDefaults();
    if (!setUp(*texture))
    {
        // Destroyed before the exception is raised, because the raise leaves the function and the
        // local pointer is the only reference held here.
        DestroyObjectNoChecks(texture);
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", message));
    }
    // From here on the managed object finds this texture through the lookups above. Waking comes
    // last, so code that runs then already sees an object with its wrapper.
    AttachManagedWrapper(managed, texture);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// --- Texture

int Texture_get_masterTextureLimit() { return MasterTextureLimit(); }
void Texture_set_masterTextureLimit(int limit) { SetMasterTextureLimit(limit, true); }
int Texture_get_anisotropicFiltering() { return ReadAnisotropicFilteringMode(); }
void Texture_set_anisotropicFiltering(int mode) { SetAnisotropicFilteringMode(mode); }
void Texture_SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax)
{
    Texture::SetGlobalAnisotropicFilteringLimits(forcedMin, globalMax);
}
// The 0 returned for a failed lookup is only a filler: the exception is already pending and the
// native function still has to return something. The other getters of this section follow the same
// pattern.
int Texture_Internal_GetWidth(MonoObject* t)
{
    Texture* texture = TextureSelf(t);
    return texture != nullptr ? texture->ReadDataWidth() : 0;
}
int Texture_Internal_GetHeight(MonoObject* t)
{
    Texture* texture = TextureSelf(t);
    return texture != nullptr ? texture->ReadDataHeight() : 0;
}
// Reads the stored setting directly, whereas the setter goes through the texture's own method,
// which gets the raw mode number unchecked from here. The anisotropy, wrap and mip bias pairs
// below are built the same way.
int Texture_get_filterMode(MonoObject* self)
{
    Texture* texture = TextureSelf(self);
    return texture != nullptr ? texture->GetSettings().m_FilterMode : 0;
}
void Texture_set_filterMode(MonoObject* self, int mode)
{
    if (Texture* texture = TextureSelf(self))
        texture->SetFilterMode(mode);
}
int Texture_get_anisoLevel(MonoObject* self)
{
    Texture* texture = TextureSelf(self);
    return texture != nullptr ? texture->GetSettings().m_Aniso : 0;
}
void Texture_set_anisoLevel(MonoObject* self, int level)
{
    if (Texture* texture = TextureSelf(self))
        texture->SetAnisoLevel(level);
}
int Texture_get_wrapMode(MonoObject* self)
{
    Texture* texture = TextureSelf(self);
    return texture != nullptr ? texture->GetSettings().m_WrapMode : 0;
}
void Texture_set_wrapMode(MonoObject* self, int mode)
{
    if (Texture* texture = TextureSelf(self))
        texture->SetWrapMode(mode);
}
float Texture_get_mipMapBias(MonoObject* self)
{
    Texture* texture = TextureSelf(self);
    return texture != nullptr ? texture->GetSettings().m_MipBias : 0.0f;
}
void Texture_set_mipMapBias(MonoObject* self, float bias)
{
    if (Texture* texture = TextureSelf(self))
        texture->SetMipMapBias(bias);
}
// The result goes through a pointer, and on a failed lookup it is left untouched. Only the first
// two components of the texel size are handed over.
void Texture_Internal_GetTexelSize(MonoObject* t, Vector2f* out)
{
    if (Texture* texture = TextureSelf(t))
        *out = Vector2f(texture->GetTexelSize()[0], texture->GetTexelSize()[1]);
}
// A raw device handle that belongs to the texture; the script receives the pointer value and no
// ownership.
void* Texture_GetNativeTexturePtr(MonoObject* self)
{
    Texture* texture = TextureSelf(self);
    return texture != nullptr ? texture->GetNativeTexturePtr() : nullptr;
}
// The ID is narrowed to int to match the managed signature, so an ID wider than 32 bits would lose
// its upper part.
int Texture_GetNativeTextureID(MonoObject* self)
{
    Texture* texture = TextureSelf(self);
    return texture != nullptr ? (int)texture->GetNativeTextureID() : 0;
}

// --- Texture2D

int Texture2D_get_mipmapCount(MonoObject* self)
{
    Texture2D* texture = Texture2DSelf(self);
    return texture != nullptr ? texture->GetMipmapCount() : 0;
}
// A non-null nativeTex makes the texture stand for an object created outside the engine; it
// travels as an integer next to the size and format. The image count is 1 here, where the cubemap
// version passes 6.
void Texture2D_Internal_Create(MonoObject* mono, int width, int height, int format, MonoBoolean mipmap,
                               MonoBoolean linear, void* nativeTex)
{
    CreateTextureForScript<Texture2D>(mono, kClassTexture2D, kTextureCreationFailed, [&](Texture2D& texture) {
        // Size and format are judged by the texture itself. False makes CreateTextureForScript
        // destroy the object and raise, so nothing after this line runs for a refused texture.
        if (!texture.ResetFormatAndSize(width, height, format, mipmap ? kTexture2DMipMaps : 0, 1, (intptr_t)nativeTex))
            return false;
        // The flag is inverted: linear data stores colour space 0 and anything else stores 1. It
        // is set before the texture is awakened.
        texture.SetColorSpace(linear ? 0 : 1);
        return true;
    });
}
// Registers the new native pointer under the texture ID the object already has, so materials and
// scripts that hold this texture need no change. Size and format are not touched here; the caller
// answers for the new native texture matching them.
void Texture2D_UpdateExternalTexture(MonoObject* self, void* nativeTex)
{
    if (Texture2D* texture = Texture2DSelf(self))
        CurrentGfxDevice().RegisterNativeTexture(texture->GetTextureID(), (intptr_t)nativeTex);
}
int Texture2D_get_format(MonoObject* self)
{
    Texture2D* texture = Texture2DSelf(self);
    return texture != nullptr ? texture->GetTextureFormat() : 0;
}
// The built-in textures belong to the engine. The script gets a wrapper for the shared object, not
// a copy, so changes made through it would be seen by all users of that texture.
MonoObject* Texture2D_get_whiteTexture() { return GetOrCreateManagedWrapper(BuiltinWhiteTexture()); }
MonoObject* Texture2D_get_blackTexture() { return GetOrCreateManagedWrapper(BuiltinBlackTexture()); }
// The 0 passed to SetPixel is the image index; the cubemap calls pass their face in the same
// place. Coordinates go to the texture unchecked. Nothing is sent to the device from here, which
// is the job of Apply.
void Texture2D_INTERNAL_CALL_SetPixel(MonoObject* t, int x, int y, const ColorRGBAf* color)
{
    if (Texture2D* texture = ReadableTexture2D(t, kClassTexture2D))
        texture->SetPixel(0, x, y, *color);
}
ColorRGBAf Texture2D_GetPixel(MonoObject* self, int x, int y)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    return texture != nullptr ? texture->GetPixel(0, x, y) : ColorRGBAf(0, 0, 0, 0);
}
// Takes u and v as floats and not as pixel positions, and leaves their handling at the edges to
// the texture. An unreadable texture gives transparent black along with the pending exception.
ColorRGBAf Texture2D_GetPixelBilinear(MonoObject* self, float u, float v)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    return texture != nullptr ? texture->GetPixelBilinear(0, u, v) : ColorRGBAf(0, 0, 0, 0);
}
// The block size and the array length are passed on separately, so the texture can compare them. A
// null array is not refused here; it arrives as null data with a count of 0.
void Texture2D_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors,
                         int miplevel)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    if (texture == nullptr)
        return;
    int count = 0;
    // Kept as its own statement because it fills count. Written inside the call below, count could
    // be read before it is set, as C++ does not fix the order in which arguments are evaluated.
    const ColorRGBAf* data = TextureArrayData<ColorRGBAf>(colors, count);
    texture->SetPixels(x, y, blockWidth, blockHeight, count, data, miplevel, 0);
}
// Works on a whole mip level, so there is no block to describe. The level is checked here and a
// bad one is logged, while SetPixels leaves that check to the texture.
void Texture2D_SetPixels32(MonoObject* self, MonoArray* colors, int miplevel)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    if (texture == nullptr)
        return;
    const int mipCount = texture->GetMipmapCount();
    // Valid levels run from 0 to mipCount - 1: with 9 levels, 8 is accepted and 9 is refused.
    if (miplevel < 0 || miplevel >= mipCount)
    {
        LogStringFormat(kLogModeError, 0, kSetPixels32BadMip, mipCount);
        return;
    }
    int count = 0;
    const ColorRGBA32* data = TextureArrayData<ColorRGBA32>(colors, count);
    texture->SetPixels32(miplevel, data, count);
}
// Needs a live texture but not a readable one, because the old pixels are replaced and never read.
// Data that cannot be loaded shows as a false result and not as an exception.
MonoBoolean Texture2D_LoadImage(MonoObject* self, MonoArray* data)
{
    Texture2D* texture = Texture2DSelf(self);
    if (texture == nullptr)
        return 0;
    const TextureFormat format = texture->GetTextureFormat();
    // Decided from the format the texture has before loading: one that is DXT compressed now asks
    // for the new image to be compressed as well, any other format does not. It has to be read
    // first, since the load may change the format.
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    int length = 0;
    const uint8_t* bytes = TextureArrayData<uint8_t>(data, length);
    return texture->LoadImageFromMemory(bytes, (size_t)length, compress, false) ? 1 : 0;
}
// Copies bytes as they are, with no conversion, so they must already be in the texture's own
// format and layout. Only the image memory changes; the device sees the data after a later Apply.
void Texture2D_LoadRawTextureData(MonoObject* self, MonoArray* data)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    if (texture == nullptr)
        return;
    int length = 0;
    const uint8_t* bytes = TextureArrayData<uint8_t>(data, length);
    const int size = texture->GetRawImageDataSize();
    // A longer array is accepted and its tail ignored: with 16384 bytes of image data, 20000 bytes
    // given means the first 16384 are copied, and 16000 bytes given raises. A null array counts as
    // length 0.
    if (length < size)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", kRawDataTooShort));
    // A size above 0 also proves that bytes is not null, since length is at least size at this
    // point. The second test covers a texture that has no image memory to write to.
    if (size > 0 && texture->GetRawImageData() != nullptr)
        memcpy(texture->GetRawImageData(), bytes, (size_t)size);
}
// Allocates the managed array first and lets the texture write straight into it, which saves a
// temporary buffer. A zero-sized block gives an empty array and never reaches the texture. The
// array is returned whatever the texture makes of the position and level, so a refusal there is
// seen only in the log.
MonoArray* Texture2D_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int miplevel)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    if (texture == nullptr)
        return nullptr;
    const int count = TextureBlockElements(blockWidth, blockHeight);
    // This has to come before the allocation: -1 is a marker and not a length.
    if (count < 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", kPixelBlockTooLarge), nullptr);
    MonoArray* array = TextureColorArray(count);
    if (array != nullptr && count > 0)
        texture->GetPixels(x, y, blockWidth, blockHeight, miplevel,
                           static_cast<ColorRGBAf*>(ScriptArrayElementAddress(array, 0, sizeof(ColorRGBAf))), 0);
    return array;
}
// Returns one whole level as ColorRGBA32. A bad level is logged and gives null, so scripts have to
// expect null here even without an exception.
MonoArray* Texture2D_GetPixels32(MonoObject* self, int miplevel)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    if (texture == nullptr)
        return nullptr;
    const int mipCount = texture->GetMipmapCount();
    if (miplevel < 0 || miplevel >= mipCount)
    {
        LogStringFormat(kLogModeError, 0, kGetPixels32BadMip, mipCount);
        return nullptr;
    }
    // The array must hold exactly what the texture will write for this level. Example: a 256 x 64
    // texture at level 7 has sides 256 >> 7 = 2 and 64 >> 7 = 0, raised to 1, so 2 elements.
    const int count = TextureBlockElements(TextureLevelSide(texture->ReadDataWidth(), miplevel),
                                           TextureLevelSide(texture->ReadDataHeight(), miplevel));
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinColor32), (int)sizeof(ColorRGBA32), count);
    if (array != nullptr && count > 0)
        texture->GetPixels32(miplevel, static_cast<ColorRGBA32*>(ScriptArrayElementAddress(array, 0, sizeof(ColorRGBA32))));
    return array;
}
// Once makeNoLongerReadable has been applied, the readable check refuses later pixel calls on this
// texture, including another Apply.
void Texture2D_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    if (Texture2D* texture = ReadableTexture2D(self, kClassTexture2D))
        texture->Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}
// Works on unreadable textures too, as it takes a new format and mip choice instead of keeping the
// old ones. A failed lookup and a refused size both return 0, but only the first has an exception
// pending.
MonoBoolean Texture2D_Resize(MonoObject* self, int width, int height, int format, MonoBoolean hasMipMap)
{
    Texture2D* texture = Texture2DSelf(self);
    return texture != nullptr && texture->Resize(width, height, format, hasMipMap != 0) ? 1 : 0;
}
// The short form: it reads the current format and mip setting from the texture and passes them
// back in, so only the size changes. Unlike the full form it demands a readable texture.
MonoBoolean Texture2D_Internal_ResizeWH(MonoObject* self, int width, int height)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    return texture != nullptr &&
                   texture->Resize(width, height, texture->GetTextureFormat(), texture->IncludesMipLevels())
               ? 1
               : 0;
}
void Texture2D_INTERNAL_CALL_Compress(MonoObject* t, MonoBoolean highQuality)
{
    if (Texture2D* texture = Texture2DSelf(t))
        texture->Compress(highQuality != 0);
}
// Packs the given textures into self and returns one rectangle per input, in input order. The
// array keeps a slot for every input, even the skipped ones, so that rects[i] always belongs to
// textures[i].
MonoArray* Texture2D_PackTextures(MonoObject* self, MonoArray* textures, int padding, int maximumAtlasSize,
                                  MonoBoolean makeNoLongerReadable)
{
    Texture2D* atlas = Texture2DSelf(self);
    if (atlas == nullptr)
        return nullptr;
    const int count = textures != nullptr ? ScriptArrayLength(textures) : 0;
    // Starts out as all null, and null is the mark for an input that takes no part in the packing.
    std::vector<AtlasTexture*> inputs((size_t)count, nullptr);
    for (int i = 0; i < count; ++i)
    {
        // Uses the lookup that does not raise, so a null or destroyed element becomes an empty
        // slot and the rest are still packed.
        Texture2D* input = ScriptingObjectTo<Texture2D>(ScriptArrayGetObject(textures, i), kClassTexture2D);
        if (input != nullptr && !input->GetIsReadable())
        {
            LogString(kLogModeError, kAtlasNeedsReadable);
            // Dropped from the packing but not from the list: its index stays in use. The error is
            // logged once for each unreadable input, and the call continues.
            input = nullptr;
        }
        inputs[(size_t)i] = input;
    }
    // Created before packing because the packer writes its rectangles directly into this storage.
    // If the allocation fails, the atlas has not been changed yet.
    MonoArray* rects = ScriptArrayNew(BindingBuiltinClass(kBuiltinRect), (int)sizeof(Rectf), count);
    if (rects == nullptr)
        return nullptr;
    Rectf* rectData = count > 0 ? static_cast<Rectf*>(ScriptArrayElementAddress(rects, 0, sizeof(Rectf))) : nullptr;
    const bool packed = PackTextures(*atlas, maximumAtlasSize, count, inputs.data(), rectData, padding, true,
                                     makeNoLongerReadable != 0);
    // The array exists even when packing fails, but its contents then mean nothing, so null is
    // returned to signal the failure.
    return packed ? rects : nullptr;
}
// Copies a region of the current render target or screen into the texture. The readable check
// comes before the permission check, so an unreadable texture reports that error first.
void Texture2D_INTERNAL_CALL_ReadPixels(MonoObject* t, const Rectf* source, int destX, int destY,
                                        MonoBoolean recalculateMipMaps)
{
    Texture2D* texture = ReadableTexture2D(t, kClassTexture2D);
    if (texture == nullptr)
        return;
    // Asked on each call and not remembered, because the permission can change while the program
    // runs. Refusal is a security exception and leaves the texture as it was.
    if (!ScreenReadAllowed())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowSecurityException("%s", kScreenReadRefused));
    // The source rectangle arrives in floats and loses its fractions, each value by itself: x =
    // 10.9 with width 5.9 reads 5 pixels from 10, not up to 16. Whether rows have to be flipped
    // depends on the device and is asked for at the time of the call.
    texture->ReadPixels(0, TruncateToInt(source->x), TruncateToInt(source->y),
                        TruncateToInt(source->width), TruncateToInt(source->height), destX, destY,
                        CurrentGfxDevice().ReadProjectionYFlip(), recalculateMipMaps != 0);
}
// The encoded bytes as a new array; null when the texture could not encode.
template<class Encode>
MonoArray* EncodeTexture(MonoObject* self, Encode encode)
{
    Texture2D* texture = ReadableTexture2D(self, kClassTexture2D);
    if (texture == nullptr)
        return nullptr;
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    // No exception is pending on this path, so scripts recognise a failed encode by the null
    // alone.
    if (!encode(*texture, bytes))
        return nullptr;
    return ScriptByteArrayNew(bytes.data(), bytes.size());
}
MonoArray* Texture2D_EncodeToPNG(MonoObject* self)
{
    return EncodeTexture(self, [](Texture2D& texture, DynamicArray<uint8_t>& bytes) { return texture.EncodeToPNG(bytes); });
}
MonoArray* Texture2D_EncodeToJPG(MonoObject* self, int quality)
{
    // Quality outside the range is pulled in instead of refused: 150 becomes 100 and -5 becomes 0.
    const int clamped = std::clamp(quality, 0, 100);
    return EncodeTexture(self, [clamped](Texture2D& texture, DynamicArray<uint8_t>& bytes) {
        return texture.EncodeToJPG(bytes, clamped);
    });
}

// --- Cubemap (a Texture2D of six images, one per face)

void Cubemap_INTERNAL_CALL_SetPixel(MonoObject* c, int face, int x, int y, const ColorRGBAf* color)
{
    if (Texture2D* cubemap = ReadableTexture2D(c, kClassCubemap))
        cubemap->SetPixel(face, x, y, *color);
}
ColorRGBAf Cubemap_GetPixel(MonoObject* self, int face, int x, int y)
{
    Texture2D* cubemap = ReadableTexture2D(self, kClassCubemap);
    return cubemap != nullptr ? cubemap->GetPixel(face, x, y) : ColorRGBAf(0, 0, 0, 0);
}
// Returns a whole face at one level; there is no block form for cubemaps.
MonoArray* Cubemap_GetPixels(MonoObject* self, int face, int miplevel)
{
    Texture2D* cubemap = ReadableTexture2D(self, kClassCubemap);
    if (cubemap == nullptr)
        return nullptr;
    // One side is enough because faces are square: Cubemap_Internal_Create passes the same size
    // for width and height. Example: size 512 at level 1 gives 256, so the array has 65536
    // elements.
    const int side = TextureLevelSide(cubemap->ReadDataWidth(), miplevel);
    MonoArray* array = TextureColorArray(side * side);
    // No test for an empty array is needed, as the side is at least 1 and element 0 therefore
    // exists.
    if (array != nullptr)
        cubemap->GetPixels(0, 0, side, side, miplevel,
                           static_cast<ColorRGBAf*>(ScriptArrayElementAddress(array, 0, sizeof(ColorRGBAf))), face);
    return array;
}
// The block always covers the full face at the given level. The array's own length goes along as
// count, so the texture can tell when fewer colours were supplied than side x side.
void Cubemap_SetPixels(MonoObject* self, MonoArray* colors, int face, int miplevel)
{
    Texture2D* cubemap = ReadableTexture2D(self, kClassCubemap);
    if (cubemap == nullptr)
        return;
    const int side = TextureLevelSide(cubemap->ReadDataWidth(), miplevel);
    int count = 0;
    const ColorRGBAf* data = TextureArrayData<ColorRGBAf>(colors, count);
    cubemap->SetPixels(0, 0, side, side, count, data, miplevel, face);
}
// Does by separate steps what Texture2D_Apply leaves to the texture's own Apply.
void Cubemap_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    Texture2D* cubemap = ReadableTexture2D(self, kClassCubemap);
    if (cubemap == nullptr)
        return;
    // Both flags are set before the data is sent, so the send already runs with the texture marked
    // as living on the device only. Afterwards the readable check refuses pixel calls, and this
    // call as well.
    if (makeNoLongerReadable)
    {
        cubemap->SetIsReadable(false);
        cubemap->SetDeviceCopyOnly(true);
    }
    // Exactly one of the two runs, so the pixels are sent either way; the choice is only whether
    // the smaller levels are rebuilt first or sent as the script left them.
    if (updateMipmaps)
        cubemap->RegenerateMipsAndSend();
    else
        cubemap->SendUnchanged();
}
int Cubemap_get_format(MonoObject* self)
{
    Cubemap* cubemap = CubemapSelf(self);
    return cubemap != nullptr ? cubemap->GetTextureFormat() : 0;
}
// Six images, one for each face, and 0 for the native texture, so scripts cannot wrap an existing
// device cubemap through this call.
void Cubemap_Internal_Create(MonoObject* mono, int size, int format, MonoBoolean mipmap)
{
    CreateTextureForScript<Cubemap>(mono, kClassCubemap, kTextureCreationFailed, [&](Cubemap& cubemap) {
        return cubemap.ResetFormatAndSize(size, size, format, mipmap ? kTexture2DMipMaps : 0, 6, 0);
    });
}
// Looks the object up as a Cubemap and not through ReadableTexture2D, so no readable check is made
// here. The width is passed on as given.
void Cubemap_SmoothEdges(MonoObject* self, int smoothRegionWidthInPixels)
{
    if (Cubemap* cubemap = CubemapSelf(self))
        cubemap->SmoothEdges(smoothRegionWidthInPixels);
}

// --- Texture3D

int Texture3D_get_depth(MonoObject* self)
{
    Texture3D* texture = Texture3DSelf(self);
    return texture != nullptr ? texture->GetDepth() : 0;
}
// Texture3D calls go through the plain lookup, without a readable check. The result is one flat
// array that holds every slice of the level.
MonoArray* Texture3D_GetPixels(MonoObject* self, int miplevel)
{
    Texture3D* texture = Texture3DSelf(self);
    if (texture == nullptr)
        return nullptr;
    // Depth shrinks with the level just as width and height do: 64 x 64 x 32 at level 2 gives 16 x
    // 16 x 8 = 2048 elements.
    const int count = TextureBlockElements(TextureLevelSide(texture->ReadDataWidth(), miplevel),
                                           TextureLevelSide(texture->ReadDataHeight(), miplevel),
                                           TextureLevelSide(texture->GetDepth(), miplevel));
    // The sides are at least 1 here, so this catches only levels with more elements than an int
    // can count.
    if (count < 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", kPixelBlockTooLarge), nullptr);
    MonoArray* array = TextureColorArray(count);
    if (array != nullptr && count > 0)
        texture->GetPixels(static_cast<ColorRGBAf*>(ScriptArrayElementAddress(array, 0, sizeof(ColorRGBAf))), miplevel);
    return array;
}
// There is no level check or size calculation here; the texture gets the array length and decides
// whether it fits the level.
void Texture3D_SetPixels(MonoObject* self, MonoArray* colors, int miplevel)
{
    Texture3D* texture = Texture3DSelf(self);
    if (texture == nullptr)
        return;
    int count = 0;
    const ColorRGBAf* data = TextureArrayData<ColorRGBAf>(colors, count);
    texture->SetPixels(count, data, miplevel);
}
void Texture3D_Apply(MonoObject* self, MonoBoolean updateMipmaps)
{
    if (Texture3D* texture = Texture3DSelf(self))
        texture->Apply(updateMipmaps != 0);
}
int Texture3D_get_format(MonoObject* self)
{
    Texture3D* texture = Texture3DSelf(self);
    return texture != nullptr ? texture->GetFormat() : 0;
}
// All parameters are judged by the texture's Create, and a false result ends in the shared
// creation error.
void Texture3D_Internal_Create(MonoObject* mono, int width, int height, int depth, int format, MonoBoolean mipmap)
{
    CreateTextureForScript<Texture3D>(mono, kClassTexture3D, kTextureCreationFailed, [&](Texture3D& texture) {
        return texture.Create(width, height, depth, format, mipmap != 0);
    });
}

// --- SparseTexture

int SparseTexture_get_tileWidth(MonoObject* self)
{
    SparseTexture* texture = SparseTextureSelf(self);
    return texture != nullptr ? texture->GetTileWidth() : 0;
}
int SparseTexture_get_tileHeight(MonoObject* self)
{
    SparseTexture* texture = SparseTextureSelf(self);
    return texture != nullptr ? texture->GetTileHeight() : 0;
}
// The null test guards IsCreated, so a failed lookup gives 0 with its exception pending, while 0
// without an exception means the texture is not created.
MonoBoolean SparseTexture_get_isCreated(MonoObject* self)
{
    SparseTexture* texture = SparseTextureSelf(self);
    return texture != nullptr && texture->IsCreated() ? 1 : 0;
}
// Linear is passed straight into Create here, where Texture2D sets its colour space in a second
// step. Failure raises the message specific to sparse textures.
void SparseTexture_Internal_Create(MonoObject* mono, int width, int height, int format, int mipCount, MonoBoolean linear)
{
    CreateTextureForScript<SparseTexture>(mono, kClassSparseTexture, kSparseTextureCreationFailed,
                                          [&](SparseTexture& texture) {
                                              return texture.Create(width, height, format, mipCount, linear != 0);
                                          });
}
// Takes colours, so count is a number of pixels. The raw variant below goes to a different method
// and counts bytes.
void SparseTexture_UpdateTile(MonoObject* self, int tileX, int tileY, int miplevel, MonoArray* data)
{
    SparseTexture* texture = SparseTextureSelf(self);
    if (texture == nullptr)
        return;
    int count = 0;
    const ColorRGBA32* colors = TextureArrayData<ColorRGBA32>(data, count);
    texture->UpdateTile(tileX, tileY, miplevel, colors, count);
}
// The bytes must already be in the texture's format. A null or empty array reaches UploadTile as
// null and 0, which are the same arguments UnloadTile uses.
void SparseTexture_UpdateTileRaw(MonoObject* self, int tileX, int tileY, int miplevel, MonoArray* data)
{
    SparseTexture* texture = SparseTextureSelf(self);
    if (texture == nullptr)
        return;
    int length = 0;
    const uint8_t* bytes = TextureArrayData<uint8_t>(data, length);
    texture->UploadTile(tileX, tileY, miplevel, bytes, length);
}
// Unloading has no method of its own: it is an upload with no data, so UploadTile has to keep
// treating null with length 0 as removal.
void SparseTexture_UnloadTile(MonoObject* self, int tileX, int tileY, int miplevel)
{
    if (SparseTexture* texture = SparseTextureSelf(self))
        texture->UploadTile(tileX, tileY, miplevel, nullptr, 0);
}

// --- RenderTexture

// Depth bits as a depth-buffer kind: none below 1, 16-bit up to 16, else 24-bit.
int DepthKindOfBits(int bits)
{
    if (bits < 1)
        return kDepthFormatNone;
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}

// The setup step accepts everything, so only a failed object creation raises. Size, format and
// depth come afterwards through the setters below, and the surfaces are made by a later Create.
void RenderTexture_Internal_CreateRenderTexture(MonoObject* rt)
{
    CreateTextureForScript<RenderTexture>(rt, kClassRenderTexture, kTextureCreationFailed,
                                          [](RenderTexture&) { return true; });
}
// Borrows a texture from the pool; the script is expected to hand it back with ReleaseTemporary.
// Without a pool the result is null and no exception is raised.
MonoObject* RenderTexture_GetTemporary(int width, int height, int depthBuffer, int format, int readWrite,
                                       int antiAliasing)
{
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (pool == nullptr)
        return nullptr;
    return GetOrCreateManagedWrapper(pool->Acquire(width, height, DepthKindOfBits(depthBuffer), format,
                                                   kTempRTDiscardContents, readWrite, antiAliasing));
}
// Null, a destroyed texture and a missing pool are all ignored silently, so cleanup code can call
// this without checks of its own. After the call the texture belongs to the pool again and may be
// given to another caller.
void RenderTexture_ReleaseTemporary(MonoObject* temp)
{
    RenderTexture* texture = RenderTextureOrNull(temp);
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (texture != nullptr && pool != nullptr)
        pool->Release(texture);
}

// Runs read on the render texture, or returns the zero value of read's result type when the lookup
// failed. The decltype operand is never evaluated, so naming *texture there is harmless with a
// null pointer. The result type follows the callback, which is why the yes/no getters spell out
// MonoBoolean: their 1 : 0 would otherwise be deduced as int.
template<class Read>
auto ReadRenderTexture(MonoObject* self, Read read) -> decltype(read(std::declval<RenderTexture&>()))
{
    RenderTexture* texture = RenderTextureSelf(self);
    return texture != nullptr ? read(*texture) : decltype(read(*texture))();
}
// The counterpart for calls without a result: on a failed lookup write is not run and the
// exception is left pending. The callback runs before this function returns, so it may use the
// caller's arguments freely.
template<class Write>
void WriteRenderTexture(MonoObject* self, Write write)
{
    if (RenderTexture* texture = RenderTextureSelf(self))
        write(*texture);
}

int RenderTexture_Internal_GetWidth(MonoObject* rt)
{
    return ReadRenderTexture(rt, [](RenderTexture& t) { return t.GetWidth(); });
}
void RenderTexture_Internal_SetWidth(MonoObject* rt, int width)
{
    WriteRenderTexture(rt, [=](RenderTexture& t) { t.SetWidth(width); });
}
int RenderTexture_Internal_GetHeight(MonoObject* rt)
{
    return ReadRenderTexture(rt, [](RenderTexture& t) { return t.GetHeight(); });
}
void RenderTexture_Internal_SetHeight(MonoObject* rt, int height)
{
    WriteRenderTexture(rt, [=](RenderTexture& t) { t.SetHeight(height); });
}
// Has no getter under the same name; scripts read the result through RenderTexture_get_sRGB, which
// asks the texture for GetSRGB.
void RenderTexture_Internal_SetSRGBReadWrite(MonoObject* rt, MonoBoolean sRGB)
{
    WriteRenderTexture(rt, [=](RenderTexture& t) { t.SetSRGBReadWrite(sRGB != 0); });
}
int RenderTexture_get_depth(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) {
        // Indexed by the depth kind, so its order has to follow the values of the depth format
        // constants that DepthKindOfBits returns. A kind outside 0 to 2 reads as 0 bits instead of
        // running past the table.
        static const int kBits[] = {0, 16, 24};
        const int kind = t.GetDepthFormat();
        return kind >= 0 && kind <= 2 ? kBits[kind] : 0;
    });
}
// The bit count is not stored, only the kind it maps to, so a script that asks for 20 bits gets
// the 24-bit kind.
void RenderTexture_set_depth(MonoObject* self, int bits)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetDepthFormat(DepthKindOfBits(bits)); });
}
MonoBoolean RenderTexture_get_isPowerOfTwo(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean {
        const uint32_t w = (uint32_t)t.GetWidth(), h = (uint32_t)t.GetHeight();
        // Subtracting 1 flips the lowest set bit and all bits below it, so the AND is zero only
        // when at most one bit is set: 256 & 255 = 0, but 300 & 299 = 296. Both sides have to
        // pass. The values are unsigned so that 0 - 1 is well defined; a side of 0 counts as a
        // power of two.
        return (w & (w - 1)) == 0 && (h & (h - 1)) == 0 ? 1 : 0;
    });
}
// The value is ignored, since the property is computed from the size. The lookup is kept so that a
// destroyed object still raises as it does in the other setters.
void RenderTexture_set_isPowerOfTwo(MonoObject* self, MonoBoolean) { (void)RenderTextureSelf(self); }
MonoBoolean RenderTexture_get_sRGB(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.GetSRGB() ? 1 : 0; });
}
int RenderTexture_get_format(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) { return t.GetColorFormat(); });
}
void RenderTexture_set_format(MonoObject* self, int format)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetFormat(format); });
}
MonoBoolean RenderTexture_get_useMipMap(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.GetMipMap() ? 1 : 0; });
}
void RenderTexture_set_useMipMap(MonoObject* self, MonoBoolean value)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetMipMap(value != 0); });
}
MonoBoolean RenderTexture_get_generateMips(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.GetGenerateMips() ? 1 : 0; });
}
void RenderTexture_set_generateMips(MonoObject* self, MonoBoolean value)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetGenerateMips(value != 0); });
}
// Cubemap and volume are two readings of a single dimension value: 4 means cubemap, 3 means
// volume, and 2 is the plain texture. They can therefore never both be true.
MonoBoolean RenderTexture_get_isCubemap(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.ReadDimension() == 4 ? 1 : 0; });
}
void RenderTexture_set_isCubemap(MonoObject* self, MonoBoolean value)
{
    // Clearing the flag writes 2 whatever the dimension was, so setting isCubemap to false also
    // turns a volume back into a plain texture. The volume setter has the same effect on a
    // cubemap.
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetDimension(value ? 4 : 2); });
}
MonoBoolean RenderTexture_get_isVolume(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.ReadDimension() == 3 ? 1 : 0; });
}
void RenderTexture_set_isVolume(MonoObject* self, MonoBoolean value)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetDimension(value ? 3 : 2); });
}
int RenderTexture_get_volumeDepth(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) { return t.GetVolumeDepth(); });
}
void RenderTexture_set_volumeDepth(MonoObject* self, int depth)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetVolumeDepth(depth); });
}
int RenderTexture_get_antiAliasing(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) { return t.GetAntiAliasing(); });
}
void RenderTexture_set_antiAliasing(MonoObject* self, int samples)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetAntiAliasing(samples); });
}
MonoBoolean RenderTexture_get_enableRandomWrite(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.GetEnableRandomWrite() ? 1 : 0; });
}
void RenderTexture_set_enableRandomWrite(MonoObject* self, MonoBoolean value)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.SetEnableRandomWrite(value != 0); });
}
// Returns whether the surfaces could be made. Failure is a false result and not an exception, so
// scripts have to test it.
MonoBoolean RenderTexture_INTERNAL_CALL_Create(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.Create() ? 1 : 0; });
}
// Acts on the texture's surfaces; the object and its managed wrapper stay, and Create can be
// called on it again.
void RenderTexture_INTERNAL_CALL_Release(MonoObject* self)
{
    WriteRenderTexture(self, [](RenderTexture& t) { t.Release(); });
}
MonoBoolean RenderTexture_INTERNAL_CALL_IsCreated(MonoObject* self)
{
    return ReadRenderTexture(self, [](RenderTexture& t) -> MonoBoolean { return t.IsCreated() ? 1 : 0; });
}
// The form without arguments drops everything; the one below lets the script choose between colour
// and depth.
void RenderTexture_INTERNAL_CALL_DiscardContents(MonoObject* self)
{
    WriteRenderTexture(self, [](RenderTexture& t) { t.DiscardAllContents(); });
}
void RenderTexture_DiscardContents(MonoObject* self, MonoBoolean discardColor, MonoBoolean discardDepth)
{
    WriteRenderTexture(self, [=](RenderTexture& t) { t.DiscardContents(discardColor != 0, discardDepth != 0); });
}
void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(MonoObject* self)
{
    WriteRenderTexture(self, [](RenderTexture& t) { t.MarkRestoreExpected(); });
}

// A destroyed or null texture gives zeros; one with no surfaces yet makes them first.
void RenderTextureBuffer(MonoObject* self, ScriptTextureRenderBuffer* out, bool color)
{
    *out = ScriptTextureRenderBuffer{0, nullptr};
    // The struct was zeroed beforehand, so returning early here leaves a defined result. The
    // lookup does not raise, and a missing texture is visible only through those zeros.
    RenderTexture* texture = RenderTextureOrNull(self);
    if (texture == nullptr)
        return;
    // Filled in before the surfaces are made, so the ID is valid even if the surface turns out to
    // be null.
    out->renderTextureInstanceID = texture->GetInstanceID();
    // Surfaces do not exist until Create has run, so asking for a buffer has the side effect of
    // creating the texture. After that, size and format are those the surfaces were made with.
    if (!texture->IsCreated())
        texture->Create();
    out->surface = color ? texture->GetColorSurface() : texture->GetDepthSurface();
}
void RenderTexture_GetColorBuffer(MonoObject* self, ScriptTextureRenderBuffer* out)
{
    RenderTextureBuffer(self, out, true);
}
void RenderTexture_GetDepthBuffer(MonoObject* self, ScriptTextureRenderBuffer* out)
{
    RenderTextureBuffer(self, out, false);
}
// The managed string is turned into a property name only after the lookup succeeds, so a failed
// lookup leaves just one exception pending.
void RenderTexture_SetGlobalShaderProperty(MonoObject* self, MonoString* propertyName)
{
    RenderTexture* texture = RenderTextureSelf(self);
    if (texture != nullptr)
        texture->SetGlobalShaderProperty(FastPropertyNameFromScriptString(propertyName));
}
MonoObject* RenderTexture_get_active() { return GetOrCreateManagedWrapper(ActiveRenderTexture()); }
// Null is a meaningful value here: it reaches SetActive as it is, to leave no render texture
// active. That is why the lookup is the one that does not raise.
void RenderTexture_set_active(MonoObject* rt)
{
    RenderTexture* texture = RenderTextureOrNull(rt);
    RenderTexture::SetActive(texture, 0, -1, 0);
    // Follows the switch, because the sRGB write state has to suit the target that is now active.
    // It is called for null too, so the state of the previous target does not linger.
    RenderTexture::SetSRGBWriteForTarget(texture);
}
MonoBoolean RenderTexture_get_enabled() { return RenderTexturesEnabled() ? 1 : 0; }
void RenderTexture_set_enabled(MonoBoolean enabled) { RenderTexture::SetEnabled(enabled != 0); }
// Gives the shift needed on devices that place pixel centres half a texel away, and zero on the
// others, so scripts can add it without asking which device is in use.
void RenderTexture_Internal_GetTexelOffset(MonoObject* rt, Vector2f* out)
{
    RenderTexture* texture = RenderTextureSelf(rt);
    // On a failed lookup the output is left as it was; the zero is written only for a live
    // texture.
    if (texture == nullptr)
        return;
    *out = Vector2f(0.0f, 0.0f);
    // Half a texel per axis: a texel size of 0.01 gives an offset of 0.005.
    if (CurrentGfxDevice().UsesHalfTexelOffset())
        *out = Vector2f(0.5f * texture->GetTexelSize()[0], 0.5f * texture->GetTexelSize()[1]);
}
// A static question that also accepts no texture; null is passed on to the engine instead of
// raising.
MonoBoolean RenderTexture_SupportsStencil(MonoObject* rt)
{
    return RenderTexture::SupportsStencil(RenderTextureOrNull(rt)) ? 1 : 0;
}

// Builds the managed name and the function address from the same two words: TEXTURE_ROW(Texture2D,
// GetPixel) gives "QortaEngine.Texture2D::GetPixel" and &Texture2D_GetPixel. Function names in
// this file are therefore part of the contract with the managed side. Renaming a function forces a
// change in its row, and that changes the name managed code has to ask for.
#define TEXTURE_ROW(Class, Name) INTERNAL_CALL_ROW("QortaEngine." #Class "::" #Name, &Class##_##Name)

// Each function meant for scripts needs its row here; one without a row compiles but is not
// offered to the managed side. Argument lists are not spelled out in the rows, so a changed
// signature has to be matched by hand in the managed declaration.
const InternalCallRow kTextureRows[] = {
    TEXTURE_ROW(Texture, get_masterTextureLimit),
    TEXTURE_ROW(Texture, set_masterTextureLimit),
    TEXTURE_ROW(Texture, get_anisotropicFiltering),
    TEXTURE_ROW(Texture, set_anisotropicFiltering),
    TEXTURE_ROW(Texture, SetGlobalAnisotropicFilteringLimits),
    TEXTURE_ROW(Texture, Internal_GetWidth),
    TEXTURE_ROW(Texture, Internal_GetHeight),
    TEXTURE_ROW(Texture, get_filterMode),
    TEXTURE_ROW(Texture, set_filterMode),
    TEXTURE_ROW(Texture, get_anisoLevel),
    TEXTURE_ROW(Texture, set_anisoLevel),
    TEXTURE_ROW(Texture, get_wrapMode),
    TEXTURE_ROW(Texture, set_wrapMode),
    TEXTURE_ROW(Texture, get_mipMapBias),
    TEXTURE_ROW(Texture, set_mipMapBias),
    TEXTURE_ROW(Texture, Internal_GetTexelSize),
    TEXTURE_ROW(Texture, GetNativeTexturePtr),
    TEXTURE_ROW(Texture, GetNativeTextureID),

    TEXTURE_ROW(Texture2D, get_mipmapCount),
    TEXTURE_ROW(Texture2D, Internal_Create),
    TEXTURE_ROW(Texture2D, UpdateExternalTexture),
    TEXTURE_ROW(Texture2D, get_format),
    TEXTURE_ROW(Texture2D, get_whiteTexture),
    TEXTURE_ROW(Texture2D, get_blackTexture),
    TEXTURE_ROW(Texture2D, INTERNAL_CALL_SetPixel),
    TEXTURE_ROW(Texture2D, GetPixel),
    TEXTURE_ROW(Texture2D, GetPixelBilinear),
    TEXTURE_ROW(Texture2D, SetPixels),
    TEXTURE_ROW(Texture2D, SetPixels32),
    TEXTURE_ROW(Texture2D, LoadImage),
    TEXTURE_ROW(Texture2D, LoadRawTextureData),
    TEXTURE_ROW(Texture2D, GetPixels),
    TEXTURE_ROW(Texture2D, GetPixels32),
    TEXTURE_ROW(Texture2D, Apply),
    TEXTURE_ROW(Texture2D, Resize),
    TEXTURE_ROW(Texture2D, Internal_ResizeWH),
    TEXTURE_ROW(Texture2D, INTERNAL_CALL_Compress),
    TEXTURE_ROW(Texture2D, PackTextures),
    TEXTURE_ROW(Texture2D, INTERNAL_CALL_ReadPixels),
    TEXTURE_ROW(Texture2D, EncodeToPNG),
    TEXTURE_ROW(Texture2D, EncodeToJPG),

    TEXTURE_ROW(Cubemap, INTERNAL_CALL_SetPixel),
    TEXTURE_ROW(Cubemap, GetPixel),
    TEXTURE_ROW(Cubemap, GetPixels),
    TEXTURE_ROW(Cubemap, SetPixels),
    TEXTURE_ROW(Cubemap, Apply),
    TEXTURE_ROW(Cubemap, get_format),
    TEXTURE_ROW(Cubemap, Internal_Create),
    TEXTURE_ROW(Cubemap, SmoothEdges),

    TEXTURE_ROW(Texture3D, get_depth),
    TEXTURE_ROW(Texture3D, GetPixels),
    TEXTURE_ROW(Texture3D, SetPixels),
    TEXTURE_ROW(Texture3D, Apply),
    TEXTURE_ROW(Texture3D, get_format),
    TEXTURE_ROW(Texture3D, Internal_Create),

    TEXTURE_ROW(SparseTexture, get_tileWidth),
    TEXTURE_ROW(SparseTexture, get_tileHeight),
    TEXTURE_ROW(SparseTexture, get_isCreated),
    TEXTURE_ROW(SparseTexture, Internal_Create),
    TEXTURE_ROW(SparseTexture, UpdateTile),
    TEXTURE_ROW(SparseTexture, UpdateTileRaw),
    TEXTURE_ROW(SparseTexture, UnloadTile),

    TEXTURE_ROW(RenderTexture, Internal_CreateRenderTexture),
    TEXTURE_ROW(RenderTexture, GetTemporary),
    TEXTURE_ROW(RenderTexture, ReleaseTemporary),
    TEXTURE_ROW(RenderTexture, Internal_GetWidth),
    TEXTURE_ROW(RenderTexture, Internal_SetWidth),
    TEXTURE_ROW(RenderTexture, Internal_GetHeight),
    TEXTURE_ROW(RenderTexture, Internal_SetHeight),
    TEXTURE_ROW(RenderTexture, Internal_SetSRGBReadWrite),
    TEXTURE_ROW(RenderTexture, get_depth),
    TEXTURE_ROW(RenderTexture, set_depth),
    TEXTURE_ROW(RenderTexture, get_isPowerOfTwo),
    TEXTURE_ROW(RenderTexture, set_isPowerOfTwo),
    TEXTURE_ROW(RenderTexture, get_sRGB),
    TEXTURE_ROW(RenderTexture, get_format),
    TEXTURE_ROW(RenderTexture, set_format),
    TEXTURE_ROW(RenderTexture, get_useMipMap),
    TEXTURE_ROW(RenderTexture, set_useMipMap),
    TEXTURE_ROW(RenderTexture, get_generateMips),
    TEXTURE_ROW(RenderTexture, set_generateMips),
    TEXTURE_ROW(RenderTexture, get_isCubemap),
    TEXTURE_ROW(RenderTexture, set_isCubemap),
    TEXTURE_ROW(RenderTexture, get_isVolume),
    TEXTURE_ROW(RenderTexture, set_isVolume),
    TEXTURE_ROW(RenderTexture, get_volumeDepth),
    TEXTURE_ROW(RenderTexture, set_volumeDepth),
    TEXTURE_ROW(RenderTexture, get_antiAliasing),
    TEXTURE_ROW(RenderTexture, set_antiAliasing),
    TEXTURE_ROW(RenderTexture, get_enableRandomWrite),
    TEXTURE_ROW(RenderTexture, set_enableRandomWrite),
    TEXTURE_ROW(RenderTexture, INTERNAL_CALL_Create),
    TEXTURE_ROW(RenderTexture, INTERNAL_CALL_Release),
    TEXTURE_ROW(RenderTexture, INTERNAL_CALL_IsCreated),
    TEXTURE_ROW(RenderTexture, INTERNAL_CALL_DiscardContents),
    TEXTURE_ROW(RenderTexture, DiscardContents),
    TEXTURE_ROW(RenderTexture, INTERNAL_CALL_MarkRestoreExpected),
    TEXTURE_ROW(RenderTexture, GetColorBuffer),
    TEXTURE_ROW(RenderTexture, GetDepthBuffer),
    TEXTURE_ROW(RenderTexture, SetGlobalShaderProperty),
    TEXTURE_ROW(RenderTexture, get_active),
    TEXTURE_ROW(RenderTexture, set_active),
    TEXTURE_ROW(RenderTexture, get_enabled),
    TEXTURE_ROW(RenderTexture, set_enabled),
    TEXTURE_ROW(RenderTexture, Internal_GetTexelOffset),
    TEXTURE_ROW(RenderTexture, SupportsStencil),
};
#undef TEXTURE_ROW
} // namespace

// The only name this code exports, as everything above sits in the unnamed namespace. The table
// has static storage, so the group can refer to its rows for as long as the program runs.
InternalCallGroup TextureBindingRows() { return MakeInternalCallGroup(kTextureRows); }
