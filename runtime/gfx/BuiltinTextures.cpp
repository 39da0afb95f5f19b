// The built-in textures: their creation in a fixed order, the texel writers,
// the getters and the binding to the device's built-in texture properties.
#include "runtime/gfx/BuiltinTextures.h"

#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/BuiltinTextureTexels.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/Texture3D.h"

#include <cstring>
#include <string>

namespace
{
const int kHiddenDontSave = 13;
const int kAwakeFromCode = 4;
const int kBuiltinTextureCount = 14;
const int kDimensionCount = 6;

// Everything the build made, kept as IDs rather than pointers. An ID of 0 means the texture was
// not made, and the getters turn that into null.
struct BuiltinTextureRecord
{
    bool built = false;
    int white = 0, black = 0, attenuation = 0, haloFalloff = 0, ditherMask = 0, randomRotation = 0, bump = 0,
        red = 0, grey = 0, greyscaleRamp = 0;
    // Lives in the record so that resetting the record also restarts the sequence: a rebuild then
    // gives the same random-rotation texels.
    BuiltinRandomState random = kBuiltinRandomStart;
    // Indexed by dimension and holding device texture IDs, unlike the instance IDs above; the two
    // kinds must be looked up in different tables.
    int defaultIDs[kDimensionCount] = {};
};
BuiltinTextureRecord gBuiltins;

template<class T>
T* Resolve(int instanceID)
{
    // The dynamic cast also yields null when the ID resolves to an object of another type, so a
    // getter cannot hand out a wrongly typed texture.
    return instanceID != 0 ? dynamic_cast<T*>(PPtrResolve(instanceID)) : nullptr;
}

int InstanceIDOf(Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }

void WriteRGBA(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r, texel[1] = g, texel[2] = b, texel[3] = a;
}

void WhiteTexel(Texture2D*, uint8_t* t, int, int, int, int) { WriteRGBA(t, 255, 255, 255, 255); }
void BlackTexel(Texture2D*, uint8_t* t, int, int, int, int) { WriteRGBA(t, 0, 0, 0, 0); }
// Alpha is 0 here, as in the black texture; only white, grey, bump and the neutral texels carry a
// non-zero constant alpha.
void RedTexel(Texture2D*, uint8_t* t, int, int, int, int) { WriteRGBA(t, 255, 0, 0, 0); }
void GreyTexel(Texture2D*, uint8_t* t, int, int, int, int) { WriteRGBA(t, 127, 127, 127, 127); }
// A flat normal: mapped from bytes to -1..1, 127 is almost 0 for x and y, and 255 is 1 for z.
void BumpTexel(Texture2D*, uint8_t* t, int, int, int, int) { WriteRGBA(t, 127, 127, 255, 127); }
void NeutralTexel(Texture2D*, uint8_t* t, int, int, int, int) { WriteRGBA(t, 128, 128, 128, 128); }
void RampTexel(Texture2D*, uint8_t* t, int x, int, int, int)
{
    // Relies on the ramp being 256 texels wide, so x fits a byte exactly; at x = 256 the cast
    // would wrap to 0. Both rows are the same.
    WriteRGBA(t, (uint8_t)x, (uint8_t)x, (uint8_t)x, (uint8_t)x);
}
void HaloTexel(Texture2D*, uint8_t* t, int x, int y, int, int) { *t = HaloFalloffTexel(x, y); }
void Attenuation8Texel(Texture2D*, uint8_t* t, int x, int, int, int) { *t = AttenuationTexel8(x); }
void Attenuation16Texel(Texture2D*, uint8_t* t, int x, int, int, int)
{
    // Writes two bytes in the machine's byte order, so it must be used with a 16-bit format, where
    // the creation function steps two bytes at a time. The copy avoids assuming that the byte
    // pointer is aligned for 16 bits.
    const uint16_t value = AttenuationTexel16(x);
    memcpy(t, &value, sizeof(value));
}
// Texels are visited row by row, so the generator advances in that order.
void RandomRotationTexelWriter(Texture2D*, uint8_t* t, int, int, int, int)
{
    // Takes one generator step per texel, 256 for the 16 x 16 texture. Another caller drawing from
    // the same state would shift all later texels.
    const ColorRGBA32 c = RandomRotationTexel(NextBuiltinRandom(gBuiltins.random));
    WriteRGBA(t, c.r, c.g, c.b, c.a);
}
void NeutralVolumeTexel(uint8_t* t, int, int, int, int, int, int) { WriteRGBA(t, 128, 128, 128, 128); }
void NeutralCubeTexel(uint8_t* t, float, float, float) { WriteRGBA(t, 128, 128, 128, 128); }

// Accepts null because the creation functions return it when no object could be made.
void ClampAndPush(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    texture->AccessSettings().m_WrapMode = TextureSettings::kWrapClamp;
    texture->PushSamplingSettings();
}

// Makes the 4 x 4 x 16 mask. The build calls it only when the device has 3D textures; otherwise
// the recorded ID stays 0 and the getter returns null.
void BuildDitherMaskTexture()
{
    Texture3D* texture = NewTexture3D(kAwakeFromCode, kMemBaseObject);
    if (texture == nullptr)
        return;
    // Recorded before the storage is created, so that ReleaseBuiltinTextures still finds and
    // destroys the object when Create fails.
    gBuiltins.ditherMask = texture->GetInstanceID();
    texture->ApplyHideFlags(kHiddenDontSave);
    if (!texture->Create(kDitherMaskSide, kDitherMaskSide, kDitherMaskSlices, kTexFormatAlpha8, false))
        return;
    // Nearest filtering returns the stored 0 or 255; linear filtering would blend neighbouring
    // texels and slices into values between them.
    texture->AccessSettings().m_Aniso = 0;
    texture->AccessSettings().m_FilterMode = TextureSettings::kFilterNearest;
    texture->PushSamplingSettings();
    uint8_t* texels = texture->GetImageData();
    // One byte per texel, x fastest, then y, then slice: x = 3, y = 1 in slice 2 lands at (2 * 4 +
    // 1) * 4 + 3 = 39.
    for (int slice = 0; slice < kDitherMaskSlices; ++slice)
        for (int y = 0; y < kDitherMaskSide; ++y)
            for (int x = 0; x < kDitherMaskSide; ++x)
                texels[(slice * kDitherMaskSide + y) * kDitherMaskSide + x] = DitherMaskTexel(x, y, slice);
    texture->Apply(false);
}

// The texel-size vector of each built-in texture is the one named after it:
// the vectors of the light cookie and GUI clip textures sit between the
// lightmaps' and the dither mask's, and belong to those textures.
int TexelSizeVectorIndex(int textureIndex)
{
    const std::string name = std::string(BuiltinTextureParamName(textureIndex)) + "_TexelSize";
    // Stays -1 when no vector has that name, which tells the binding that the texture has no
    // texel-size vector.
    int index = -1;
    return FindBuiltinVectorParam(name.c_str(), index) ? index : -1;
}

// Points the device's built-in texture properties at the textures. It reads them through the
// getters, so it must run after their IDs are recorded; a texture that was not made is passed on
// as null.
void BindBuiltinTextureProperties()
{
    if (!HasCurrentGfxDevice())
        return;
    // The position is the built-in texture index, so the order must match the name table. Several
    // indices share a texture: grey fills 3 and 4, the ramp 5 and 6, and black 1 and 8 to 11.
    // Index 12 is a placeholder that the loop replaces with the dither mask.
    Texture* const textures[kBuiltinTextureCount] = {
        BuiltinWhiteTexture(), BuiltinBlackTexture(), BuiltinRedTexture(), BuiltinGreyTexture(),
        BuiltinGreyTexture(), BuiltinGreyscaleRampTexture(), BuiltinGreyscaleRampTexture(), BuiltinBumpTexture(),
        BuiltinBlackTexture(), BuiltinBlackTexture(), BuiltinBlackTexture(), BuiltinBlackTexture(),
        nullptr, BuiltinRandomRotationTexture()};
    BuiltinShaderParamValues& values = CurrentGfxDevice().GetBuiltinParamValues();
    for (int k = 0; k < kBuiltinTextureCount; ++k)
    {
        Texture* texture = k == 12 ? BuiltinDitherMaskTexture() : textures[k];
        values.GetWritableTextureParam(k).SetFromTexture(texture, nullptr, TexelSizeVectorIndex(k));
    }
}
} // namespace

// Returns null when no object can be created. The defaults are set before the object is woken, so
// that waking sees initialised fields. The result has no storage yet; the caller must still call
// Create.
Texture3D* NewTexture3D(int mode, MemoryLabel label)
{
    auto* texture = static_cast<Texture3D*>(Object::CreateByClassID(kClassTexture3D, 0, label, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(mode);
    return texture;
}

// Same sequence as NewTexture3D; the faces get their size and memory later, from
// ResetFormatAndSize.
Cubemap* NewCubemap(int mode, MemoryLabel label)
{
    auto* texture = static_cast<Cubemap*>(Object::CreateByClassID(kClassCubemap, 0, label, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(mode);
    return texture;
}

// Fills the base level through the callback and uploads the texture. The result is null only if no
// object could be made; after a failed format set-up the object comes back without texels, so the
// caller can still record and destroy it.
Texture2D* CreateTextureWithPixels16(int width, int height, TextureFormat format, TexelCallback16 callback,
                                     bool mipMaps)
{
    Texture2D* texture = NewTexture2D(kMemBaseObject, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    texture->ApplyHideFlags(kHiddenDontSave);
    if (!texture->ResetFormatAndSize(width, height, format, mipMaps ? kTexture2DMipMaps : 0, 1, 0))
        return texture;
    texture->AccessSettings().m_Aniso = 0;
    const int bpp = BytesPerPixelForFormat(format);
    // Rounds down to even but keeps 1 for one-byte formats: 4 bytes give two calls per texel, at
    // bytes 0 and 2, with the same x and y; 3 bytes give one call, which leaves the third byte to
    // whatever was there. A size of 0 gives step 0, which the test below must reject or the inner
    // loop would not advance.
    const int step = (bpp & ~1) != 0 ? (bpp & ~1) : bpp;
    uint8_t* texels = texture->GetRawImageData();
    if (callback != nullptr && texels != nullptr && step > 0)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int b = 0; b + step <= bpp; b += step)
                    callback(texture, texels + ((size_t)y * width + x) * bpp + b, x, y, width, height);
    // The lower levels are derived from the base level, so this has to follow the fill.
    if (mipMaps)
        texture->RegenerateMipsAndSend();
    else
        texture->SendUnchanged();
    return texture;
}

// Unlike the 2D version it makes one call per texel whatever the format, so the callback writes
// the whole texel. The callback must not be null. A failed Create returns the object without
// texels or upload.
Texture3D* CreateTexture3DWithPixels(int width, int height, int depth, TextureFormat format,
                                     VolumeTexelCallback callback)
{
    Texture3D* texture = NewTexture3D(kAwakeFromCode, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->ApplyHideFlags(kHiddenDontSave);
    if (!texture->Create(width, height, depth, format, false))
        return texture;
    const int bpp = BytesPerPixelForFormat(format);
    uint8_t* texels = texture->GetImageData();
    // Slices follow each other without gaps. In a 4 x 4 RGBA32 volume, texel (1, 2, 3) starts at
    // ((3 * 4 + 2) * 4 + 1) * 4 = 228 bytes.
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                callback(texels + (((size_t)z * height + y) * width + x) * bpp, x, y, z, width, height, depth);
    texture->Apply(false);
    return texture;
}

// The callback receives a direction instead of coordinates, so one function can fill all six faces
// without knowing their orientation.
Cubemap* CreateCubemapWithPixels(int size, TextureFormat format, CubemapTexelCallback callback)
{
    Cubemap* texture = NewCubemap(kAwakeFromCode, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->ApplyHideFlags(kHiddenDontSave);
    if (!texture->ResetFormatAndSize(size, size, format, 0, 6, 0))
        return texture;
    const int bpp = BytesPerPixelForFormat(format);
    // The distance between faces in the data block. No mip levels are requested above, so a face
    // is just its base level.
    const size_t faceBytes = (size_t)texture->GetCompleteImageSize();
    uint8_t* data = texture->GetRawImageData();
    if (data != nullptr)
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    // With a size of 1, as the neutral cube uses, face 0 gives (1, 1, 1): the
                    // vector points at the texel's low corner and is longer than 1.
                    const Vector3f d = CubemapFaceDirection(face, x, y, size, size);
                    callback(data + face * faceBytes + ((size_t)y * size + x) * bpp, d.x, d.y, d.z);
                }
    texture->SendUnchanged();
    texture->AccessSettings().m_WrapMode = TextureSettings::kWrapClamp;
    texture->PushSamplingSettings();
    return texture;
}

void BuildBuiltinTextures()
{
    if (gBuiltins.built)
        return;
    // Set before anything is made, so a later call returns at once even if some textures could not
    // be created; their IDs stay 0 until ReleaseBuiltinTextures resets the record.
    gBuiltins.built = true;
    const GfxCaps& caps = GetGfxCaps();
    const bool volumes = caps.has3DTextures != 0;

    gBuiltins.bump = InstanceIDOf(CreateTextureWithPixels(4, 4, kTexFormatRGBA32, BumpTexel, false));
    gBuiltins.white = InstanceIDOf(CreateTextureWithPixels(4, 4, kTexFormatRGBA32, WhiteTexel, false));
    gBuiltins.black = InstanceIDOf(CreateTextureWithPixels(4, 4, kTexFormatRGBA32, BlackTexel, false));
    gBuiltins.randomRotation =
        InstanceIDOf(CreateTextureWithPixels(16, 16, kTexFormatRGBA32, RandomRotationTexelWriter, false));
    gBuiltins.red = InstanceIDOf(CreateTextureWithPixels(4, 4, kTexFormatRGBA32, RedTexel, true));
    gBuiltins.grey = InstanceIDOf(CreateTextureWithPixels(4, 4, kTexFormatRGBA32, GreyTexel, false));

    Texture2D* ramp = CreateTextureWithPixels(256, 2, kTexFormatRGBA32, RampTexel, false);
    gBuiltins.greyscaleRamp = InstanceIDOf(ramp);
    // A lookup texture must not repeat: with wrapping, filtering at the bright end would mix in
    // texel 0. The halo and attenuation textures are clamped for the same reason.
    ClampAndPush(ramp);

    Texture2D* halo = CreateTextureWithPixels(kHaloFalloffSize, kHaloFalloffSize, kTexFormatAlpha8, HaloTexel, false);
    gBuiltins.haloFalloff = InstanceIDOf(halo);
    ClampAndPush(halo);

    // Prefers 16 bits because the falloff then has 65535 steps instead of 255. The format,
    // callback and creation function must change together: the 16-bit callback writes two bytes
    // per texel and the other one.
    Texture2D* attenuation =
        caps.supportsTextureFormat[kTexFormatR16]
            ? CreateTextureWithPixels16(kAttenuationTextureWidth, 1, kTexFormatR16, Attenuation16Texel, false)
            : CreateTextureWithPixels(kAttenuationTextureWidth, 1, kTexFormatAlpha8, Attenuation8Texel, false);
    gBuiltins.attenuation = InstanceIDOf(attenuation);
    ClampAndPush(attenuation);

    // Only the device ID is kept for the neutral textures, since DefaultTextureIDForDimension
    // hands out just that. Slots 2, 3 and 4 are the 2D, 3D and cube defaults.
    if (Texture2D* neutral = CreateTextureWithPixels(16, 16, kTexFormatRGBA32, NeutralTexel, false))
        gBuiltins.defaultIDs[2] = neutral->GetTextureID();
    if (volumes)
        if (Texture3D* neutral = CreateTexture3DWithPixels(1, 1, 1, kTexFormatRGBA32, NeutralVolumeTexel))
            gBuiltins.defaultIDs[3] = neutral->GetTextureID();
    if (Cubemap* neutral = CreateCubemapWithPixels(1, kTexFormatRGBA32, NeutralCubeTexel))
        gBuiltins.defaultIDs[4] = neutral->GetTextureID();
    if (volumes)
        BuildDitherMaskTexture();
    // Shares the 2D texture instead of owning one, which is why the release loop stops at
    // dimension 4: including 5 would visit the same texture twice.
    gBuiltins.defaultIDs[5] = gBuiltins.defaultIDs[2];
    // Comes last because the binding resolves the IDs recorded above.
    BindBuiltinTextureProperties();
}

// Lets go of the device's properties first and destroys the textures after, so the entries are
// released while their textures still exist. Without a device only the textures are destroyed.
void ReleaseBuiltinTextures()
{
    if (HasCurrentGfxDevice())
        for (int k = 0; k < kBuiltinTextureCount; ++k)
            CurrentGfxDevice().GetBuiltinParamValues().GetWritableTextureParam(k).Release();
    // The textures held by instance ID; a new field of that kind in the record has to be added
    // here too, or its texture outlives the reset below.
    const int references[] = {gBuiltins.white, gBuiltins.black, gBuiltins.attenuation, gBuiltins.haloFalloff,
                              gBuiltins.ditherMask, gBuiltins.randomRotation, gBuiltins.bump, gBuiltins.red,
                              gBuiltins.grey, gBuiltins.greyscaleRamp};
    for (int instanceID : references)
        if (Object* object = Object::InstanceIDToObjectLocked(instanceID))
            DestroyObjectNoChecks(object);
    // The defaults are known by device texture ID only.
    for (int dimension : {2, 3, 4})
        if (Texture* texture = TextureIDMap::Find(gBuiltins.defaultIDs[dimension]))
            DestroyObjectNoChecks(texture);
    // Clears the built flag along with the IDs, which is what allows the next BuildBuiltinTextures
    // to run, and puts the generator back to its start.
    gBuiltins = BuiltinTextureRecord();
}

Texture2D* BuiltinWhiteTexture() { return Resolve<Texture2D>(gBuiltins.white); }
Texture2D* BuiltinBlackTexture() { return Resolve<Texture2D>(gBuiltins.black); }
Texture2D* BuiltinAttenuationTexture() { return Resolve<Texture2D>(gBuiltins.attenuation); }
Texture2D* BuiltinHaloFalloffTexture() { return Resolve<Texture2D>(gBuiltins.haloFalloff); }
Texture2D* BuiltinRedTexture() { return Resolve<Texture2D>(gBuiltins.red); }
Texture2D* BuiltinGreyTexture() { return Resolve<Texture2D>(gBuiltins.grey); }
Texture2D* BuiltinGreyscaleRampTexture() { return Resolve<Texture2D>(gBuiltins.greyscaleRamp); }
Texture2D* BuiltinBumpTexture() { return Resolve<Texture2D>(gBuiltins.bump); }
Texture2D* BuiltinRandomRotationTexture() { return Resolve<Texture2D>(gBuiltins.randomRotation); }
Texture3D* BuiltinDitherMaskTexture() { return Resolve<Texture3D>(gBuiltins.ditherMask); }

int BuiltinBlackTextureID()
{
    // Resolved on each call, so it follows a rebuild; the result is 0 before the build and after
    // the release.
    Texture2D* black = BuiltinBlackTexture();
    return black != nullptr ? black->GetTextureID() : 0;
}

// No range check: the dimension must be 0 to 5. Entries 0 and 1 are not assigned and stay 0, and 3
// is 0 on a device without 3D textures.
int DefaultTextureIDForDimension(int dimension) { return gBuiltins.defaultIDs[dimension]; }
