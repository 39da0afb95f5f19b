// The values and small records that cross the graphics device interface:
// topologies, clear and cull values, the render-state descriptions, the
// fixed-function light and fog records, and the types the device only passes
// through (their owners define them).
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector4f.h"

#include <cstdint>

// What the device draws with; shaders and program creation read it.
enum GfxDeviceRenderer
{
    kGfxRendererNull = 4, // no graphics API selected: no back end exists for it
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Desktop = 10, // program text of this kind runs on OpenGL ES 2.0 too
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16,
};

// Immediate mode, batching and procedural draws.
enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2, // four vertices each, drawn as two triangles
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

enum ShaderStage
{
    kShaderStageNone = 0,
    kShaderStageVertex = 1,
    kShaderStageFragment = 2,
    kShaderStageCount = 6, // per-stage tables hold one entry per stage, entry 0 for no stage
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

// Bits passed with a world matrix.
enum TransformFlags
{
    kTransformNormalizeMask = 3, // bits 0-1: how normals are renormalised
    kTransformMirrored = 4,      // odd negative scale: the winding is reversed
};

// Light types of the fixed-function light record.
enum GfxLightType
{
    kGfxLightSpot = 0,
    kGfxLightDirectional = 1,
    kGfxLightPoint = 2,
};

struct GfxBlendStateDesc
{
    uint8_t srcBlend = 1; // one
    uint8_t dstBlend = 0; // zero
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0;
    uint8_t blendOpAlpha = 0;
    uint8_t renderTargetWriteMask = 15; // bits 3..0: red, green, blue, alpha
    uint8_t alphaTest = 0;              // comparison; 0 switches the test off
    bool alphaToMask = false;
};

struct GfxDepthStateDesc
{
    uint8_t depthWrite = 1;
    int32_t depthFunc = 4; // 0 switches depth testing off
};

struct GfxStencilStateDesc
{
    bool stencilEnable = false;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    struct Faces
    {
        uint8_t func = 8; // always
        uint8_t pass = 0;
        uint8_t fail = 0;
        uint8_t zFail = 0;
    };
    Faces front;
    Faces back;
};

struct GfxRasterStateDesc
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

// The device owns these, one per distinct description, for its whole life.
struct DeviceBlendState
{
    GfxBlendStateDesc desc;
};
struct DeviceDepthState
{
    GfxDepthStateDesc desc;
};
struct DeviceStencilState
{
    GfxStencilStateDesc desc;
};
struct DeviceRasterState
{
    GfxRasterStateDesc desc;
};

// The fixed-function light record; for a directional light the position is its direction.
struct GfxVertexLight
{
    Vector4f position;
    Vector4f spotDirection;
    ColorRGBAf color;
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = 0.0f; // degrees; 0 or negative for lights without a cone
    int32_t type = kGfxLightPoint;
};

struct GfxFogParams
{
    int32_t mode = -1; // negative when no mode is set
    ColorRGBAf color;
    float density = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
};
static_assert(sizeof(GfxFogParams) == 32, "fog parameters are sent as 32 bytes");

// A value that recording devices re-read at replay: a literal, or a property
// name whose current value is taken (-1: the literal).
struct GfxPropertyRef
{
    float value = 0.0f;
    int32_t name = -1;
};

struct GfxFogParamsRef
{
    int32_t mode = -1;
    GfxPropertyRef color[4];
    GfxPropertyRef density;
    GfxPropertyRef start;
    GfxPropertyRef end;
};

struct GfxMaterialParamsRef
{
    GfxPropertyRef ambient[4];
    GfxPropertyRef diffuse[4];
    GfxPropertyRef specular[4];
    GfxPropertyRef emissive[4];
    GfxPropertyRef shininess;
};

// A renderer's per-object property block as the device copies it: 16-byte
// entries that address 32-bit value words. The layout is fixed: the threaded
// device copies entries byte for byte.
struct GfxPropertyBlockEntry
{
    int32_t name;     // FastPropertyName index
    uint8_t rowCount; // 1 for floats, vectors, colours and textures; 4 for matrices
    uint8_t colCount; // 1 for floats and textures; 4 for vectors, colours and matrices
    uint8_t texDim;   // a texture's dimension; 0 for every value that is not a texture
    uint8_t pad;
    int32_t arraySize; // elements of rowCount x colCount words
    int32_t offset;    // the first word in the value words
};
static_assert(sizeof(GfxPropertyBlockEntry) == 16, "16-byte property block entries");

// The words are floats, except a texture entry's single word, which holds the
// device texture id.
struct GfxPropertyBlockView
{
    const GfxPropertyBlockEntry* entries = nullptr;
    int entryCount = 0;
    const float* values = nullptr;
    int valueCount = 0;
};

// A sparse texture's tile size.
struct SparseTextureTileSize
{
    int width = 1;
    int height = 1;
};

// Owned by the fixed-function code of the back ends and the shader code; the
// interface only passes them through.
struct TextureCombinersHandle;
struct ShaderTextureEnv;
struct GPUSkinningInfo;
struct ComputeProgramHandle;
struct RenderSurfaceBase;
struct TextureBindingRecord;
class GpuProgram;
class GpuProgramParameters;
class GpuProgramSetup;
class VBO;
class DynamicVBO;
class VertexData;
struct SkinRecord;
struct ChannelAssigns;
namespace Tintwork
{
class PropertySheet;
}
