// The built-in textures: plain white, black, red and grey, a greyscale ramp,
// a flat normal map, the point-light attenuation lookup, the halo falloff
// disc, a 3D dither mask, a random-rotation texture and one neutral default
// per texture dimension. Made once per run and bound to the device's
// built-in texture properties.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

class Cubemap;
class Texture2D;
class Texture3D;


// Builds everything once (the render settings' class set-up calls it when a
// device exists); later calls do nothing.
void BuildBuiltinTextures();
// Destroys the textures and forgets them, so that the next build makes new
// ones (shutdown, and tests that build under other device capabilities).
void ReleaseBuiltinTextures();

// Null before the build.
Texture2D* BuiltinWhiteTexture();
Texture2D* BuiltinBlackTexture();
Texture2D* BuiltinAttenuationTexture();
Texture2D* BuiltinHaloFalloffTexture();
Texture2D* BuiltinRedTexture();
Texture2D* BuiltinGreyTexture();
Texture2D* BuiltinGreyscaleRampTexture();
Texture2D* BuiltinBumpTexture();
Texture2D* BuiltinRandomRotationTexture();
Texture3D* BuiltinDitherMaskTexture();
// For lightmap slots whose second or third texture is missing.
int BuiltinBlackTextureID();
// Device texture ID of the neutral texture for dimension 0-5 (0 for none).
int DefaultTextureIDForDimension(int dimension);

// As CreateTextureWithPixels, but the callback is called once per 16-bit step
// of the texels (bytes per pixel rounded down to even).
typedef void (*TexelCallback16)(Texture2D* texture, uint8_t* texel, int x, int y, int width, int height);
Texture2D* CreateTextureWithPixels16(int width, int height, TextureFormat format, TexelCallback16 callback,
                                     bool mipMaps);

typedef void (*VolumeTexelCallback)(uint8_t* texel, int x, int y, int z, int width, int height, int depth);
Texture3D* CreateTexture3DWithPixels(int width, int height, int depth, TextureFormat format,
                                     VolumeTexelCallback callback);

typedef void (*CubemapTexelCallback)(uint8_t* texel, float x, float y, float z);
Cubemap* CreateCubemapWithPixels(int size, TextureFormat format, CubemapTexelCallback callback);

// New objects registered, reset to their defaults and woken with the mode.
Texture3D* NewTexture3D(int mode, MemoryLabel label);
Cubemap* NewCubemap(int mode, MemoryLabel label);
