// The fixed parts of the command payloads, written and read as one piece each
// so that the client and the worker cannot disagree on a field's place.
// Address fields are pointer-sized on this host, so payloads holding one are
// 8-byte aligned; the others are 4-byte words.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/VBO.h"

#include <cstdint>

// Fixes the byte layout of the command fields that travel through the stream as one piece, so that
// writer and reader share a single definition. The client fills one of these after its command
// word and copies it whole; blocks of varying length, such as pixels or shader values, follow the
// piece and are sized by its fields. Members named reply and pointers to caller data are addresses
// into the client's memory, so that memory must last until the worker has used the command. Byte
// arrays named zero fill the gap between small fields and the next word.
struct ClientSurfaceRecord;
struct ThreadedVBOHolder;
class PixelBufferViewHolder;
struct PixelBufferView;

struct GfxMatrixPayload
{
    float m[16];
};

struct GfxClearPayload
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
// 4 bytes of flags, 16 of colour, 4 of depth and 4 of stencil leave no gap; a field added without
// changing this number stops the build.
static_assert(sizeof(GfxClearPayload) == 28, "one 28-byte piece");

struct GfxRectPayload
{
    int32_t x, y, width, height;
};

struct GfxLightingPayload
{
    uint8_t on;
    uint8_t separateSpecular;
    // Pads the two flag bytes to a full word with defined content, which puts colorMaterial at
    // byte 4.
    uint8_t zero[2];
    int32_t colorMaterial;
};

struct GfxMaterialColorsPayload
{
    // Four colours of four floats, then one float: ApplyMaterialColorsRecorded fills the piece by
    // float index 0, 4, 8, 12 and 16, so the order matters.
    ColorRGBAf ambient, diffuse, specular, emissive;
    float shininess;
};
static_assert(sizeof(GfxMaterialColorsPayload) == 68, "one 68-byte piece");

struct GfxBindTexturePayload
{
    int32_t stage, unit, sampler, textureID, dimension;
    float mipBias;
};

struct GfxTextureParamsPayload
{
    int32_t textureID, dimension, filter, wrap, anisotropy;
    uint8_t hasMipMaps;
    uint8_t zero[3];
    int32_t colorSpace;
};
static_assert(sizeof(GfxTextureParamsPayload) == 28, "one 28-byte piece");

struct GfxTextureTransformPayload
{
    int32_t unit, dimension, texGen, identity;
    float matrix[16];
};
static_assert(sizeof(GfxTextureTransformPayload) == 80, "one 80-byte piece");

struct GfxTransfer2DPayload
{
    int32_t textureID, dimension, dataSize, width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t usageA, usageB, colorSpace;
};
static_assert(sizeof(GfxTransfer2DPayload) == 44, "one 44-byte piece");

struct GfxTransferRegionPayload
{
    int32_t textureID, dataSize, mipLevel, x, y, width, height, format, colorSpace;
};

struct GfxTransferCubePayload
{
    int32_t textureID, dataSize, faceDataSize, faceWidth, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};

struct GfxTransfer3DPayload
{
    int32_t textureID, dataSize, width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};

struct GfxSparseTexturePayload
{
    int32_t textureID, width, height, format, mipCount, colorSpace;
    // Points at a local of MakeSparseTexture, which waits for the worker before it returns the
    // answer.
    SparseTextureTileSize* reply;
};

struct GfxSparseTilePayload
{
    int32_t textureID, tileX, tileY, mipLevel, dataSize, rowPitch;
    // Zero means that no data block follows the piece, so a reader must not look for one.
    int32_t hasData;
};

struct GfxColorSurfacePayload
{
    ClientSurfaceRecord* record;
    int32_t textureID, width, height, samples, depth, colorFormat, dimension;
    uint32_t createFlags;
};

struct GfxDepthSurfacePayload
{
    ClientSurfaceRecord* record;
    int32_t textureID, width, height, samples, colorFormat, depthFormat;
    uint32_t createFlags;
};

struct GfxBindTargetsPayload
{
    // Fixed at four slots; those from count upwards are null, since BindTargets starts from a
    // zeroed payload.
    ClientSurfaceRecord* colors[4];
    ClientSurfaceRecord* depth;
    int32_t count, mipLevel, cubeFace;
};

struct GfxSurfacePairPayload
{
    ClientSurfaceRecord* first;
    ClientSurfaceRecord* second;
};

struct GfxConfigureSurfacePayload
{
    ClientSurfaceRecord* record;
    int32_t first, second;
};

struct GfxCopyTargetPayload
{
    ClientSurfaceRecord* color;
    ClientSurfaceRecord* depth;
    int32_t x, y, width, height;
};

struct GfxPresentPayload
{
    // Set when no earlier present is still waited for; PresentFrame pairs it with one wait in
    // OpenFrame.
    uint8_t signalAfterPresent;
    uint8_t hasFrameRecord;
    uint8_t zero[2];
    int32_t presentCount;
};

struct GfxCapturePixelsPayload
{
    int32_t x, y, width, height;
    uint8_t* destination;
    int32_t* reply;
};

struct GfxReadPixelsPayload
{
    const PixelBufferView* image;
    int32_t sourceX, sourceY, width, height, destX, destY;
    int32_t* reply;
};

struct GfxMakeProgramPayload
{
    const char* source;
    GpuProgramSetup* setup;
    GpuProgram** reply;
};

struct GfxPrepareParametersPayload
{
    GpuProgram* program;
    GpuProgramParameters** reply;
    int32_t subProgram;
};

struct GfxSetShadersPayload
{
    GpuProgram* programs[6];
    const GpuProgramParameters* parameters[6];
    // Bytes of gathered values per stage. The blocks follow in stage order, and a stage with size
    // 0 has none.
    int32_t sizes[6];
};

struct GfxMakeCombinersPayload
{
    void* record;
    int32_t count;
    uint8_t hasVertexColor;
    uint8_t usesAddSpecular;
    uint8_t zero[2];
};

struct GfxVBODrawSubmeshPayload
{
    ThreadedVBOHolder* holder;
    ChannelAssigns channels;
    uint32_t firstByte;
    int32_t indexCount, topology;
    uint32_t firstVertex;
    int32_t vertexCount;
};

struct GfxVBODrawIndexArrayPayload
{
    ThreadedVBOHolder* holder;
    ChannelAssigns channels;
    int32_t indexCount, topology;
    uint32_t firstVertex, endVertex;
    int32_t vertexCount;
};

struct GfxVBOUploadIndexPayload
{
    ThreadedVBOHolder* holder;
    int32_t indexCount;
    int32_t hasData;
};

struct GfxVBOStreamPayload
{
    ThreadedVBOHolder* holder;
    int32_t stream;
    int32_t value;
};

struct GfxDynamicChunkPayload
{
    uint32_t channelMask;
    int32_t stride, vertexCount, indexCount, topology;
};

struct GfxOpenDynamicBatchPayload
{
    ChannelAssigns channels;
    uint32_t channelMask;
    int32_t maxVertices, maxIndices, topology;
};

struct GfxAddStaticSubmeshPayload
{
    uint32_t firstVertex, vertexCount, indexOffset;
    // An address, not a copy: the index array must stay in place until the worker has read it.
    const uint16_t* indices;
    uint32_t indexCount;
};

struct GfxCloseStaticBatchPayload
{
    ThreadedVBOHolder* holder;
    float matrix[16];
    uint32_t transformFlags;
};

struct GfxAddDynamicSubmeshPayload
{
    float matrix[16];
    const VertexData* vertices;
    uint32_t firstVertex, vertexCount;
    const uint16_t* indexBuffer;
    uint32_t indexByteOffset, indexCount;
};

struct GfxAddDynamicVerticesPayload
{
    float matrix[16];
    const void* vertices;
    const uint16_t* indices;
    int32_t vertexCount, indexCount;
    uint32_t packedColor;
};

struct GfxSkinningPayload
{
    GPUSkinningInfo* info;
    ThreadedVBOHolder* holder;
};

struct GfxSkinSourcePayload
{
    GPUSkinningInfo* info;
    const VertexData* source;
};
