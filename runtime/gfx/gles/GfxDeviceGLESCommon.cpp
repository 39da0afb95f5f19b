// The body of both OpenGL ES devices: render state, transforms, texture units,
// combiners and draw preparation. Every GL state call here is guarded by a mirror.
#include "runtime/gfx/gles/GfxDeviceGLESCommon.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/gles/FixedFunctionProgramGLES.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/ProgramUniformsGLES.h"
#include "runtime/gfx/gles/SameBytes.h"
#include "runtime/gfx/gles/UniformValueCache.h"

#include <GLES2/gl2ext.h>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace
{
// Set through PrepareEveryDrawInFullGLES. While it is true, FixedFunctionProgramForDraw skips its
// reuse test, so fixed-function draws build their key and look the program up again. It is a plain
// global and therefore acts on every device that runs this code.
bool gPrepareEveryDrawInFullGLES = false;

// Index 0 is the device's own (m_CompareOff): the test is off there.
const GLenum kCompareFunctions[] = {
    GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS,
};
// Indexed by the operation numbers in GfxStencilStateDesc, so the order is fixed: operation 2 has
// to stay GL_REPLACE. MakeStencilState turns a number outside 0 to 7 into GL_KEEP.
const GLenum kStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Indexed by the factor numbers of GfxBlendStateDesc. Source 5 with destination 10, for example,
// gives GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA. Entries 0 and 1 must also agree with
// kBlendFactorZero and kBlendFactorOne, which are compared with the raw numbers.
const GLenum kBlendFactors[] = {
    GL_ZERO,          GL_ONE,          GL_DST_COLOR,           GL_SRC_COLOR,
    GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA,
};
// The last two entries come from the min/max extension. ApplyOtherBlendState sends them only when
// the caps report it.
const GLenum kBlendOps[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
const GLenum kAlphaTestQCOM = 0x0BC0;

const int kBlendFactorOne = 1;
const int kBlendFactorZero = 0;
// The position of GL_GREATER in kCompareFunctions; the two have to change together.
const int kAlphaFuncGreater = 5;
// With a greater-than test, a reference this low rejects hardly more than fully transparent
// pixels. Some devices ask through their caps to have such a test dropped.
const float kNearZeroAlphaReference = 0.01f;
// Position, colour and normal come before the texture coordinates.
const int kAttributesBeforeTexCoords = 3;
// A texture-unit mask has one bit per unit record.
static_assert(DeviceStateGLES::kTextureUnitCount <= 32, "unit masks are 32 bits");
// The fixed-function light records that carry positions and colours.
const int kFixedFunctionLights = 4;
// Combiner scratch on the stack up to these counts.
const int kStackBindings = 24;
const int kStackColors = 124;

// Relies on the default constructor producing the identity. The matrix setters compare against its
// bytes, so a matrix holding -0.0 where this one has 0.0 counts as not identity and merely takes
// the general multiplication.
const Matrix4x4f kIdentityMatrix;

const int kFogLinear = 1;
const float kFogMinimumRange = 0.0001f;
// Both factors turn a power of e into a power of two: 2^(-x * 1.442695) equals e^(-x), and 2^(-(x
// * 1.2011224)^2) equals e^(-x^2). The multiplication is done once per draw on the density, in
// PrepareDrawCall.
const float kFogDensityExp2 = 1.2011224f; // sqrt(1 / ln 2)
const float kFogDensityExp = 1.442695f;   // 1 / ln 2

// Maps a descriptor number to its GL enum. The sign is tested before the cast to size_t, and a
// number past the end yields the fallback, so a bad descriptor cannot read outside the table.
template<size_t N>
GLenum LookupEnum(const GLenum (&table)[N], int index, GLenum fallback)
{
    return index >= 0 && size_t(index) < N ? table[index] : fallback;
}

// out = a * b, column-major. Every element is summed in the same order on
// both paths, so the vector one gives the same bits as the plain one.
void Multiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
#if defined(__SSE2__)
    const float* pa = a.GetPtr();
    const float* pb = b.GetPtr();
    const __m128 a0 = _mm_loadu_ps(pa), a1 = _mm_loadu_ps(pa + 4), a2 = _mm_loadu_ps(pa + 8),
                 a3 = _mm_loadu_ps(pa + 12);
    // The four columns stay in locals until all are computed, so out may be the same matrix as a
    // or b. Storing a column inside the first loop would overwrite input that later columns still
    // need when out is b.
    __m128 columns[4];
#pragma GCC unroll 4
    for (int column = 0; column < 4; ++column)
    {
        const float* bc = pb + 4 * column;
        const __m128 sum01 = _mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(bc[0])), _mm_mul_ps(a1, _mm_set1_ps(bc[1])));
        columns[column] = _mm_add_ps(_mm_add_ps(sum01, _mm_mul_ps(a2, _mm_set1_ps(bc[2]))),
                                     _mm_mul_ps(a3, _mm_set1_ps(bc[3])));
    }
    float* po = out.GetPtr();
    for (int column = 0; column < 4; ++column)
        _mm_storeu_ps(po + 4 * column, columns[column]);
#else
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.Get(row, column) = ((a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column)) +
                                       a.Get(row, 2) * b.Get(2, column)) +
                                      a.Get(row, 3) * b.Get(3, column);
    // Copied at the end for the same reason: out may alias an input on this path too.
    out = result;
#endif
}

// Leaves the translation column and the bottom row alone, so a scale applied here changes
// directions and sizes but not the position.
void ScaleUpper3x3(Matrix4x4f& m, float scale)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= scale;
}

void SetVector(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w)
{
    values.SetVectorParam(index, Vector4f(x, y, z, w));
}

void SetVector(BuiltinShaderParamValues& values, int index, const float v[4])
{
    values.SetVectorParam(index, Vector4f(v[0], v[1], v[2], v[3]));
}

// Bit i: the program reads built-in entry i (its location is not negative).
uint32_t BoundBuiltinEntries(const BuiltinShaderParamIndices& indices)
{
    static_assert(BuiltinShaderParamIndices::kEntryCount <= 32, "one bit per entry");
    // Gathered once per program, so the matrix code can test bits instead of walking the entries.
    // Location 0 is a valid one, hence the test for not negative. If entries 0 and 2 are read, the
    // result is 5.
    uint32_t bound = 0;
#pragma GCC unroll 16
    for (int entry = 0; entry < BuiltinShaderParamIndices::kEntryCount; ++entry)
        bound |= uint32_t(indices.entries[entry].shaderIndex >= 0) << entry;
    return bound;
}

// Vector indices of the fixed-function built-ins, in the table's order after
// the texture-environment colours.
enum
{
    // The offset steps over the eight texture-environment colours, one per fixed-function unit.
    // The values index the built-in vector table directly, and the assertion below ties the end of
    // this run to the entry that follows it, so an insertion in either place is caught at compile
    // time.
    kVecMaterialEmission = kShaderVecTextureEnvColor0 + 8,
    kVecMaterialAmbient,
    kVecMaterialDiffuse,
    kVecMaterialSpecular,
    kVecMaterialShininess,
};
static_assert(kVecMaterialShininess + 1 == kShaderVecAlphaTestReference, "built-in vector order");

// The unit must lie in 0 to 31, as a larger shift is undefined. Callers stay within
// kTextureUnitCount, which the assertion above holds to 32.
void SetUnitBit(uint32_t& mask, int unit, bool on)
{
    if (on)
        mask |= 1u << unit;
    else
        mask &= ~(1u << unit);
}
} // namespace

// --- Life cycle and render state ---

GfxDeviceGLESCommon::GfxDeviceGLESCommon(GfxDeviceRenderer rendererKind) : GfxThreadableDevice(rendererKind)
{
}

// The maps own the state objects that the Make functions hand out. Callers keep plain pointers and
// must not delete them, and those pointers end with the device.
GfxDeviceGLESCommon::~GfxDeviceGLESCommon()
{
    for (auto& entry : m_RasterStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_BlendStates)
        delete entry.second;
}

// Number 0 means that the test is off, and what GL gets for it is the device's own choice. Numbers
// past the table fall back to GL_ALWAYS, which lets everything pass.
uint32_t GfxDeviceGLESCommon::CompareFunction(int index) const
{
    return index == 0 ? m_CompareOff : LookupEnum(kCompareFunctions, index, GL_ALWAYS);
}

// Texture calls act on the active unit, so code that binds or sets parameters goes through here
// first. The record holds -1 after a reset, which matches no unit and forces the next call to
// reach GL.
void GfxDeviceGLESCommon::SelectUnit(int unit)
{
    if (m_State.activeTextureUnit == unit)
        return;
    GL().glActiveTexture(GL_TEXTURE0 + unit);
    m_State.activeTextureUnit = unit;
}

// Copies two facts of a unit record into the masks, so the AnyTexSlot queries need one comparison
// instead of a walk over the units. It has to run after the record's texture generation has been
// changed, or the masks go stale.
void GfxDeviceGLESCommon::SetGenGroupBits(int unit, const TextureUnitStateGLES& record)
{
    SetUnitBit(m_Mirrors.genGroupAMask, unit, record.texGenReadsPosition != 0);
    SetUnitBit(m_Mirrors.genGroupBMask, unit, record.texGenReadsNormal != 0);
}

void GfxDeviceGLESCommon::ClearGenGroupBits(int unit)
{
    SetUnitBit(m_Mirrors.genGroupAMask, unit, false);
    SetUnitBit(m_Mirrors.genGroupBMask, unit, false);
}

// Forgets what GL is believed to hold. Values such as -1 match no real setting, so the next
// request for that state is sent even if GL already has it. Apart from the front face and whatever
// ResetBackEndState does, this resets records rather than GL itself.
void GfxDeviceGLESCommon::ResetGlesStateCache()
{
    m_Mirrors.Reset();
    for (TextureUnitStateGLES& unit : m_State.textureUnits)
        unit.Reset();
    m_State.activeTextureUnitCount = 0;
    m_State.lightingEnabled = 0;
    m_State.separateSpecular = 0;
    m_State.colorMaterial = 0;
    // Vertex colours are taken as present until told otherwise; this flag is one of the inputs of
    // the fixed-function key.
    m_State.vertexColorsPresent = 1;
    for (int32_t& type : m_State.lightTypes)
        type = kGfxLightDirectional;
    m_State.lightCount = 0;
    m_State.alphaTestFunction = -1;
    m_State.currentProgram = -1;
    // No unit is known to be active any more, so the next SelectUnit calls glActiveTexture.
    m_State.activeTextureUnit = -1;
    m_ColorMaterialMode = -1;
    m_NormalizationMode = -1;
    m_MirroredWinding = false;
    m_RevertBackfacing = false;
    for (float* color : {m_MaterialAmbient, m_MaterialDiffuse, m_MaterialSpecular, m_MaterialEmissive, m_FFAmbient,
                         m_Shininess, m_ConstantColor})
        std::fill(color, color + 4, -1.0f);
    std::fill(m_Viewport, m_Viewport + 4, 0);
    std::fill(m_Scissor, m_Scissor + 4, 0);
    m_CurrentProgram = nullptr;
    m_CurrentLayout = nullptr;
    m_ParamByteCount = 0;
    // The objects stand for mirrored GL state: with the mirrors unknown, the
    // next object must be applied even when it is the same one.
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    // Winding has no separate mirror: the two flags cleared above are the record. GL must
    // therefore be brought in line with them at once, because SetRevertBackfacing and
    // AssignNormalizationAndWinding return early when their flag does not change.
    ApplyFrontFace();
    ResetBackEndState();
}

// Brings the device to a known start when GL may have been changed behind its back, as after a
// plugin call. The records are reset first, then depth state is set in GL, then the built-in
// vectors get neutral values. The world, view and projection matrices are kept.
void GfxDeviceGLESCommon::InvalidateState()
{
    m_FogParams.mode = -1;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    ResetGlesStateCache();
    // World assignment sets bit 0, view assignment bits 0 and 1, projection assignment bit 2.
    // Setting all three makes the next UpdateWorldView recompute the product.
    m_TransformDirty = 7;

    GfxDepthStateDesc depthOff;
    depthOff.depthWrite = 0;
    depthOff.depthFunc = 0;
    // Comes after the reset, which clears the current depth object. The object and the three GL
    // calls below describe the same state, test off and writes off, so ApplyDepthState can work
    // from differences against it.
    m_CurrentDepth = static_cast<const DepthStateGLES20*>(MakeDepthState(depthOff));
    GL().glDepthFunc(GL_NEVER);
    GL().glDisable(GL_DEPTH_TEST);
    GL().glDepthMask(GL_FALSE);

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // The five material vectors start at one, as does the constant colour below. PrepareDrawCall
    // replaces them only while lighting is on, so unlit draws see these values until a lit draw
    // has stored its own.
    for (int index = kVecMaterialEmission; index <= kVecMaterialShininess; ++index)
        SetVector(values, index, 1.0f, 1.0f, 1.0f, 1.0f);
    SetVector(values, kShaderVecAlphaTestReference, 0.0f, 0.0f, 0.0f, 0.0f);
    SetVector(values, kShaderVecFFFogColor, 0.0f, 0.0f, 0.0f, 0.0f);
    SetVector(values, kShaderVecFFFogParams, 0.0f, 0.0f, 0.0f, 0.0f);
    SetVector(values, kShaderVecFFColor, 1.0f, 1.0f, 1.0f, 1.0f);
    for (int unit = 0; unit < kFixedFunctionUnits; ++unit)
        SetVector(values, kShaderVecTextureEnvColor0 + unit, 0.0f, 0.0f, 0.0f, 0.0f);
}

void GfxDeviceGLESCommon::LeaveNativePluginCall()
{
    InvalidateState();
}

// Two reversals cancel out: with neither flag or both set, the front is clockwise; with exactly
// one set, it is counter-clockwise. For example, a mirrored transform drawn with reverted back
// faces ends at GL_CW again.
void GfxDeviceGLESCommon::ApplyFrontFace()
{
    GL().glFrontFace(m_MirroredWinding == m_RevertBackfacing ? GL_CW : GL_CCW);
}

// glClear obeys the colour, depth and stencil write masks, so each buffer being cleared first gets
// its mask opened. The records are then changed to match, so that the next Apply call restores
// what the material wants.
void GfxDeviceGLESCommon::ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    // When the target cannot take a colour clear, the flag is dropped here and the depth and
    // stencil parts still go ahead.
    if (!PrepareTargetForClear())
        clearFlags &= ~uint32_t(kGfxClearColor);

    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (m_Mirrors.colorMask != 15)
        {
            GL().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_Mirrors.colorMask = 15;
            // The current object no longer describes the colour mask. Without this, applying the
            // same blend object again would return early and leave all channels writable.
            m_CurrentBlend = nullptr;
        }
        GL().glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // A real state object stands for what the clear leaves behind: test off, writes on. If the
        // next object has the test on, ApplyDepthState sees the function differ from 0 and enables
        // it; if it has writes off, it sends the mask.
        GfxDepthStateDesc writeOnly;
        writeOnly.depthWrite = 1;
        writeOnly.depthFunc = 0;
        m_CurrentDepth = static_cast<const DepthStateGLES20*>(MakeDepthState(writeOnly));
        GL().glDepthFunc(GL_NEVER);
        GL().glDisable(GL_DEPTH_TEST);
        GL().glDepthMask(GL_TRUE);
        GL().glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        // Stencil state is dropped rather than described by an object. The missing object and the
        // reference of -1 make the next ApplyStencilState send everything again, including the
        // write mask opened here.
        m_CurrentStencil = nullptr;
        m_Mirrors.stencilRef = -1;
        GL().glDisable(GL_STENCIL_TEST);
        GL().glStencilMask(0xFF);
        GL().glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    GL().glClear(bits);
}

// Equal descriptors give the same object, which is what lets ApplyBlendState compare pointers
// instead of contents. GL enums are looked up once here, so applying the state needs no table
// access. The object is shared and stays owned by the device.
DeviceBlendState* GfxDeviceGLESCommon::MakeBlendState(const GfxBlendStateDesc& desc)
{
    const StateDescKey<GfxBlendStateDesc> key(desc);
    auto found = m_BlendStates.find(key);
    if (found != m_BlendStates.end())
        return found->second;
    BlendStateGLES20* state = new BlendStateGLES20();
    state->desc = desc;
    state->srcColor = LookupEnum(kBlendFactors, desc.srcBlend, GL_ONE);
    state->dstColor = LookupEnum(kBlendFactors, desc.dstBlend, GL_ZERO);
    state->srcAlpha = LookupEnum(kBlendFactors, desc.srcBlendAlpha, GL_ONE);
    state->dstAlpha = LookupEnum(kBlendFactors, desc.dstBlendAlpha, GL_ZERO);
    state->colorOp = LookupEnum(kBlendOps, desc.blendOp, GL_FUNC_ADD);
    state->alphaOp = LookupEnum(kBlendOps, desc.blendOpAlpha, GL_FUNC_ADD);
    // One times source plus zero times destination is the source itself, so blending can be
    // switched off. Both colour and alpha factors must have this form. The equations are not
    // looked at.
    state->blendingOff = desc.srcBlend == kBlendFactorOne && desc.dstBlend == kBlendFactorZero &&
                         desc.srcBlendAlpha == kBlendFactorOne && desc.dstBlendAlpha == kBlendFactorZero;
    m_BlendStates.emplace(key, state);
    return state;
}

// The depth object keeps its descriptor as well as the GL function, because ApplyDepthState
// compares descriptors to find out which calls are due.
DeviceDepthState* GfxDeviceGLESCommon::MakeDepthState(const GfxDepthStateDesc& desc)
{
    const StateDescKey<GfxDepthStateDesc> key(desc);
    auto found = m_DepthStates.find(key);
    if (found != m_DepthStates.end())
        return found->second;
    DepthStateGLES20* state = new DepthStateGLES20();
    state->desc = desc;
    state->glFunc = CompareFunction(desc.depthFunc);
    m_DepthStates.emplace(key, state);
    return state;
}

DeviceStencilState* GfxDeviceGLESCommon::MakeStencilState(const GfxStencilStateDesc& desc)
{
    const StateDescKey<GfxStencilStateDesc> key(desc);
    auto found = m_StencilStates.find(key);
    if (found != m_StencilStates.end())
        return found->second;
    StencilStateGLES20* state = new StencilStateGLES20();
    state->desc = desc;
    state->frontFunc = CompareFunction(desc.front.func);
    state->backFunc = CompareFunction(desc.back.func);
    // Front and back are translated by the same loop. The slots follow the argument order of
    // glStencilOp: stencil fail, depth fail, pass. ApplyStencilState hands them over in that
    // order.
    const GfxStencilStateDesc::Faces* faces[2] = {&desc.front, &desc.back};
    uint32_t* ops[2] = {state->frontOps, state->backOps};
    for (int face = 0; face < 2; ++face)
    {
        ops[face][0] = LookupEnum(kStencilOps, faces[face]->fail, GL_KEEP);
        ops[face][1] = LookupEnum(kStencilOps, faces[face]->zFail, GL_KEEP);
        ops[face][2] = LookupEnum(kStencilOps, faces[face]->pass, GL_KEEP);
    }
    m_StencilStates.emplace(key, state);
    return state;
}

// Nothing is translated here: cull mode and depth bias are read from the descriptor when the
// object is applied. Sharing one object per descriptor still matters for the pointer test there.
DeviceRasterState* GfxDeviceGLESCommon::MakeRasterState(const GfxRasterStateDesc& desc)
{
    const StateDescKey<GfxRasterStateDesc> key(desc);
    auto found = m_RasterStates.find(key);
    if (found != m_RasterStates.end())
        return found->second;
    RasterStateGLES20* state = new RasterStateGLES20();
    state->desc = desc;
    m_RasterStates.emplace(key, state);
    return state;
}

void PrepareEveryDrawInFullGLES(bool always)
{
    gPrepareEveryDrawInFullGLES = always;
}

void GfxDeviceGLESCommon::ApplyBlendState(const DeviceBlendState* deviceState, float alphaRef)
{
    // The alpha reference is not part of the object, so both must match before the call can be
    // skipped. The same material with a cutoff changed from 0.5 to 0.6 has to go on.
    const BlendStateGLES20* state = static_cast<const BlendStateGLES20*>(deviceState);
    // Most draws apply the object already current: they leave before any set-up.
    if (state == m_CurrentBlend && alphaRef == m_Mirrors.alphaRef)
        return;
    ApplyOtherBlendState(state, alphaRef);
}

void GfxDeviceGLESCommon::ApplyOtherBlendState(const BlendStateGLES20* state, float alphaRef)
{
    // Stored before the null test: a null state sends nothing and keeps the mirrors, but makes the
    // next real object differ from the current one.
    m_CurrentBlend = state;
    if (state == nullptr)
        return;
    const GfxBlendStateDesc& desc = state->desc;
    const GfxCaps& caps = GetGfxCaps();

    // The mask sent can differ from the one requested. Without a colour target it becomes 0. On
    // devices with the workaround, a partial mask used with blending on a multisampled target is
    // widened, so 14 becomes 15 and alpha is written too.
    int mask = desc.renderTargetWriteMask;
    if (!TargetHasColor())
        mask = 0;
    else if (mask != 0 && mask != 15 && caps.blendWriteMaskWorkaround && !state->blendingOff &&
             TargetIsMultisampled())
        mask = 15;
    if (mask != m_Mirrors.colorMask)
    {
        // Bit 3 is red, bit 2 green, bit 1 blue and bit 0 alpha. A mask of 14 writes the three
        // colours and keeps the alpha in the target.
        GL().glColorMask((mask >> 3) & 1, (mask >> 2) & 1, (mask >> 1) & 1, mask & 1);
        m_Mirrors.colorMask = mask;
    }

    // With blending off, factors and equations are left as they are in GL and in the mirrors. A
    // later blended object then sends just what differs from the last blended one.
    if (state->blendingOff)
    {
        if (m_Mirrors.blendEnabled != 0)
        {
            GL().glDisable(GL_BLEND);
            m_Mirrors.blendEnabled = 0;
        }
    }
    else
    {
        // The mirrors are signed so that they can hold a value no GL enum has; hence the casts.
        // All four factors go to GL in one call, so a change in one sends them all.
        if (int32_t(state->srcColor) != m_Mirrors.srcColor || int32_t(state->dstColor) != m_Mirrors.dstColor ||
            int32_t(state->srcAlpha) != m_Mirrors.srcAlpha || int32_t(state->dstAlpha) != m_Mirrors.dstAlpha)
        {
            GL().glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
            m_Mirrors.srcColor = int32_t(state->srcColor);
            m_Mirrors.dstColor = int32_t(state->dstColor);
            m_Mirrors.srcAlpha = int32_t(state->srcAlpha);
            m_Mirrors.dstAlpha = int32_t(state->dstAlpha);
        }
        if (int32_t(state->colorOp) != m_Mirrors.colorOp || int32_t(state->alphaOp) != m_Mirrors.alphaOp)
        {
            const auto isMinMax = [](uint32_t op) { return op == GL_MIN_EXT || op == GL_MAX_EXT; };
            // Without min/max the driver would reject the equation: the previous one stays.
            if (caps.hasBlendMinMax || !(isMinMax(state->colorOp) || isMinMax(state->alphaOp)))
            {
                // The mirrors change only together with the call. When an equation is refused,
                // they keep the old one, and the next object is still compared with what GL really
                // has.
                GL().glBlendEquationSeparate(state->colorOp, state->alphaOp);
                m_Mirrors.colorOp = int32_t(state->colorOp);
                m_Mirrors.alphaOp = int32_t(state->alphaOp);
            }
        }
        if (m_Mirrors.blendEnabled != 1)
        {
            GL().glEnable(GL_BLEND);
            m_Mirrors.blendEnabled = 1;
        }
    }

    int alphaFunc = desc.alphaTest;
    // The number is changed before it is compared and stored, so the fixed-function key also sees
    // the test as off. A greater-than test at 0.005 becomes 0 here, while one at 0.5 stays 5.
    if (alphaFunc == kAlphaFuncGreater && alphaRef <= kNearZeroAlphaReference && caps.skipNearZeroAlphaTest)
        alphaFunc = 0;
    // Runs only where the driver has an alpha test of its own. Elsewhere the number and reference
    // stored below serve the shaders: the first enters the fixed-function key, the second becomes
    // a built-in vector in PrepareDrawCall.
    if (caps.hasQCOMAlphaTest && (alphaFunc != m_State.alphaTestFunction || alphaRef != m_Mirrors.alphaRef))
    {
        if (alphaFunc == 0)
            GL().glDisable(kAlphaTestQCOM);
        else
        {
            typedef void(GL_APIENTRY * AlphaFuncQCOM)(GLenum, GLclampf);
            // The entry point is looked up in the active extension table, which may be absent. The
            // function is set only when the lookup gives a pointer.
            AlphaFuncQCOM alphaFuncQCOM = gActiveGlesExtensionTable != nullptr
                                              ? gActiveGlesExtensionTable->Get<AlphaFuncQCOM>(kGlesAlphaFuncQCOM)
                                              : nullptr;
            if (alphaFuncQCOM != nullptr)
                alphaFuncQCOM(CompareFunction(alphaFunc), alphaRef);
            GL().glEnable(kAlphaTestQCOM);
        }
    }
    // Stored on every device, with or without the extension, because BuildFixedFunctionKey reads
    // the state record. The narrow type also holds the -1 that marks the function as unknown after
    // a reset.
    m_State.alphaTestFunction = int8_t(alphaFunc);
    m_Mirrors.alphaRef = alphaRef;
}

void GfxDeviceGLESCommon::ApplyRasterState(const DeviceRasterState* deviceState)
{
    const RasterStateGLES20* state = static_cast<const RasterStateGLES20*>(deviceState);
    // The mirrors hold what this object set: they are reset only together
    // with the current object.
    if (state == m_CurrentRaster)
        return;
    // A null object is remembered but changes nothing in GL, so culling and offset stay as the
    // last object left them.
    m_CurrentRaster = state;
    if (state == nullptr)
        return;
    const GfxRasterStateDesc& desc = state->desc;
    // Two objects may share a cull mode and differ in bias, or the reverse. The mirrors are
    // therefore compared part by part. A mode other than back or front switches culling off.
    if (desc.cullMode != m_Mirrors.cullMode)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            GL().glCullFace(desc.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            GL().glEnable(GL_CULL_FACE);
        }
        else
            GL().glDisable(GL_CULL_FACE);
        m_Mirrors.cullMode = desc.cullMode;
    }
    // Slope and units are one GL call, so either one changing sends both. The offset test is
    // enabled unless both are exactly zero.
    const float slope = desc.slopeScaledDepthBias;
    const float units = float(desc.depthBias);
    if (slope != m_Mirrors.offsetSlope || units != m_Mirrors.offsetUnits)
    {
        GL().glPolygonOffset(slope, units);
        if (slope == 0.0f && units == 0.0f)
            GL().glDisable(GL_POLYGON_OFFSET_FILL);
        else
            GL().glEnable(GL_POLYGON_OFFSET_FILL);
        m_Mirrors.offsetSlope = slope;
        m_Mirrors.offsetUnits = units;
    }
}

void GfxDeviceGLESCommon::ApplyDepthState(const DeviceDepthState* deviceState)
{
    const DepthStateGLES20* state = static_cast<const DepthStateGLES20*>(deviceState);
    if (state == m_CurrentDepth)
        return;
    // Kept because the calls below depend on the change from the old object to the new one. With
    // no previous object, every part is sent.
    const DepthStateGLES20* previous = m_CurrentDepth;
    m_CurrentDepth = state;
    if (state == nullptr)
        return;
    // Compared with the previous object, not GL: InvalidateState and clears
    // always leave a known depth object behind.
    if (previous == nullptr || previous->desc.depthFunc != state->desc.depthFunc)
    {
        if (state->desc.depthFunc == 0)
            GL().glDisable(GL_DEPTH_TEST);
        else
        {
            // The enable is needed only when coming from a state with the test off. Going from
            // GL_LESS to GL_LEQUAL sends just the new function.
            if (previous == nullptr || previous->desc.depthFunc == 0)
                GL().glEnable(GL_DEPTH_TEST);
            GL().glDepthFunc(state->glFunc);
        }
    }
    if (previous == nullptr || previous->desc.depthWrite != state->desc.depthWrite)
        GL().glDepthMask(state->desc.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLESCommon::ApplyStencilState(const DeviceStencilState* deviceState, int stencilRef)
{
    const StencilStateGLES20* state = static_cast<const StencilStateGLES20*>(deviceState);
    // As with blending, the reference is passed beside the object, so the same object with another
    // reference is sent again. There are no finer mirrors: one difference resends the whole
    // stencil state.
    if (state == m_CurrentStencil && stencilRef == m_Mirrors.stencilRef)
        return;
    m_CurrentStencil = state;
    if (state == nullptr)
        return;
    const GfxStencilStateDesc& desc = state->desc;
    if (desc.stencilEnable)
        GL().glEnable(GL_STENCIL_TEST);
    else
        GL().glDisable(GL_STENCIL_TEST);
    // Devices without separate faces get the front settings for both sides; the back settings of
    // the descriptor have no effect there.
    if (GetGfxCaps().hasTwoSidedStencil)
    {
        GL().glStencilFuncSeparate(GL_FRONT, state->frontFunc, stencilRef, desc.readMask);
        GL().glStencilOpSeparate(GL_FRONT, state->frontOps[0], state->frontOps[1], state->frontOps[2]);
        GL().glStencilFuncSeparate(GL_BACK, state->backFunc, stencilRef, desc.readMask);
        GL().glStencilOpSeparate(GL_BACK, state->backOps[0], state->backOps[1], state->backOps[2]);
    }
    else
    {
        GL().glStencilFunc(state->frontFunc, stencilRef, desc.readMask);
        GL().glStencilOp(state->frontOps[0], state->frontOps[1], state->frontOps[2]);
    }
    // The write mask is one value for both faces, and it also limits a stencil clear, which is why
    // ClearTargets opens it first.
    GL().glStencilMask(desc.writeMask);
    m_Mirrors.stencilRef = stencilRef;
}

void GfxDeviceGLESCommon::SetRevertBackfacing(bool revert)
{
    if (revert == m_RevertBackfacing)
        return;
    m_RevertBackfacing = revert;
    ApplyFrontFace();
}

// --- Transforms and fixed-function state ---

void GfxDeviceGLESCommon::UpdateWorldView() const
{
    // Bits 0 and 1 say that world or view changed since the last product. Several changes between
    // two draws thus cost one multiplication. The function is const because it refreshes a cached
    // value, and the reading accessor uses it too.
    if ((m_TransformDirty & 3) == 0)
        return;
    // An identity view (screen-space and 2D cameras) leaves the world as it is.
    if (m_ViewIsIdentity)
        m_WorldView = m_World;
    else
        Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), m_World, m_WorldView);
    m_TransformDirty &= ~3u;
}

// Only marks the product as out of date. Code that reads m_WorldView directly must have called
// UpdateWorldView before.
void GfxDeviceGLESCommon::AssignWorldMatrix(const float matrix[16])
{
    std::memcpy(m_World.GetPtr(), matrix, sizeof(float) * 16);
    m_TransformDirty |= 1;
}

void GfxDeviceGLESCommon::AssignViewMatrix(const float matrix[16])
{
    m_TransformDirty |= 3;
    Matrix4x4f& view = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView);
    std::memcpy(view.GetPtr(), matrix, sizeof(float) * 16);
    // Tested once per assignment, so that UpdateWorldView can copy the world matrix instead of
    // multiplying at each change of object.
    m_ViewIsIdentity = SameBytes<sizeof(Matrix4x4f)>(view.GetPtr(), kIdentityMatrix.GetPtr());
    // Uses the projection stored at this moment. A caller that changes both matrices sets the
    // projection first, so that this product is made from the new pair.
    Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), view,
             m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
    // A new view discards the world matrix: callers assign the world after the view. In the other
    // order the object would be drawn at the origin.
    m_World.SetIdentity();
}

// The matrix is kept twice: the member is what the Read functions return, the built-in value is
// what draws multiply with. Bit 2 is kept apart from bits 0 and 1 because the world-view product
// does not depend on the projection.
void GfxDeviceGLESCommon::AssignProjectionMatrix(const float matrix[16])
{
    std::memcpy(m_Projection.GetPtr(), matrix, sizeof(float) * 16);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, m_Projection);
    m_ProjectionIsIdentity = SameBytes<sizeof(Matrix4x4f)>(m_Projection.GetPtr(), kIdentityMatrix.GetPtr());
    m_TransformDirty |= 4;
}

void GfxDeviceGLESCommon::ReadWorldViewMatrix(float outMatrix[16]) const
{
    // The product may be out of date between draws, so it is refreshed before the copy.
    UpdateWorldView();
    std::memcpy(outMatrix, m_WorldView.GetPtr(), sizeof(float) * 16);
}

void GfxDeviceGLESCommon::ReadWorldMatrix(float outMatrix[16]) const
{
    std::memcpy(outMatrix, m_World.GetPtr(), sizeof(float) * 16);
}

void GfxDeviceGLESCommon::ReadViewMatrix(float outMatrix[16]) const
{
    std::memcpy(outMatrix, m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr(), sizeof(float) * 16);
}

void GfxDeviceGLESCommon::ReadProjectionMatrix(float outMatrix[16]) const
{
    std::memcpy(outMatrix, m_Projection.GetPtr(), sizeof(float) * 16);
}

// No conversion takes place: the projection the device uses is the one that was assigned.
void GfxDeviceGLESCommon::ReadDeviceProjectionMatrix(float outMatrix[16]) const
{
    ReadProjectionMatrix(outMatrix);
}

// The mode is stored even when the winding is unchanged. ApplyOtherMatricesForDraw reads it later
// and rescales for mode 1, so returning before this line would leave normals with the old rule.
void GfxDeviceGLESCommon::AssignNormalizationAndWinding(int normalization, bool mirrored)
{
    m_NormalizationMode = normalization;
    if (mirrored == m_MirroredWinding)
        return;
    m_MirroredWinding = mirrored;
    ApplyFrontFace();
}

void GfxDeviceGLESCommon::AssignFixedFunctionLighting(uint8_t on, uint8_t separateSpecular, int colorMaterial)
{
    m_State.lightingEnabled = on;
    m_State.separateSpecular = separateSpecular;
    m_ColorMaterialMode = colorMaterial;
    // The state record is unsigned, so an unset mode of -1 is stored as 0 instead of wrapping to
    // 255. The member above keeps the number as it came.
    m_State.colorMaterial = uint8_t(std::max(colorMaterial, 0));
}

void GfxDeviceGLESCommon::ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse,
                                          const ColorRGBAf& specular, const ColorRGBAf& emissive, float shininess)
{
    const auto store = [](float out[4], const ColorRGBAf& color, float alpha) {
        out[0] = color.r, out[1] = color.g, out[2] = color.b, out[3] = alpha;
    };
    // Diffuse is the one colour that keeps its own alpha; ambient, specular and emissive get 1.
    // Nothing goes to GL here: PrepareDrawCall copies these arrays into the built-in vectors while
    // lighting is on.
    store(m_MaterialAmbient, ambient, 1.0f);
    store(m_MaterialDiffuse, diffuse, diffuse.a);
    store(m_MaterialSpecular, specular, 1.0f);
    store(m_MaterialEmissive, emissive, 1.0f);
    // Maps 0 to 1 onto an exponent of 0 to 128, so 0.25 becomes 32. Values above 1 stay at 128 and
    // negative ones become 0. The exponent fills all four components.
    float exponent = 128.0f * std::min(shininess, 1.0f);
    if (exponent < 0.0f)
        exponent = 0.0f;
    std::fill(m_Shininess, m_Shininess + 4, exponent);
}

void GfxDeviceGLESCommon::ApplyConstantColor(const ColorRGBAf& color)
{
    m_ConstantColor[0] = color.r, m_ConstantColor[1] = color.g, m_ConstantColor[2] = color.b;
    m_ConstantColor[3] = color.a;
    // Immediate-mode vertices take their colour from the current vertex, so it is set along with
    // the constant one.
    ImmModeColor(color.r, color.g, color.b, color.a);
}

void GfxDeviceGLESCommon::AssignViewport(int x, int y, int width, int height)
{
    // The rectangle is recorded as the caller gave it, and ReadViewport returns that. What
    // actually reaches GL is decided by SendViewport.
    m_Viewport[0] = x, m_Viewport[1] = y, m_Viewport[2] = width, m_Viewport[3] = height;
    SendViewport(x, y, width, height);
}

void GfxDeviceGLESCommon::ReadViewport(int outRect[4]) const
{
    std::memcpy(outRect, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceGLESCommon::AssignScissorRect(int x, int y, int width, int height)
{
    // The mirror can also hold a value that is neither 0 nor 1. Such a value makes this call
    // enable the test and TurnOffScissor disable it, so neither relies on a guess.
    if (m_Mirrors.scissorEnabled != 1)
    {
        GL().glEnable(GL_SCISSOR_TEST);
        m_Mirrors.scissorEnabled = 1;
    }
    m_Scissor[0] = x, m_Scissor[1] = y, m_Scissor[2] = width, m_Scissor[3] = height;
    SendScissor(x, y, width, height);
}

void GfxDeviceGLESCommon::TurnOffScissor()
{
    if (m_Mirrors.scissorEnabled == 0)
        return;
    GL().glDisable(GL_SCISSOR_TEST);
    m_Mirrors.scissorEnabled = 0;
}

bool GfxDeviceGLESCommon::QueryScissorEnabled() const
{
    // A state that is not known to be on is reported as off.
    return m_Mirrors.scissorEnabled == 1;
}

void GfxDeviceGLESCommon::ReadScissorRect(int outRect[4]) const
{
    std::memcpy(outRect, m_Scissor, sizeof(m_Scissor));
}

// --- Textures and combiners ---

TextureCombinersHandle* GfxDeviceGLESCommon::MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                              const Tintwork::PropertySheet*, bool, bool)
{
    // Each unit takes a texture-coordinate attribute after position, colour and normal.
    if (count < 0 || count + kAttributesBeforeTexCoords >= GetGfxCaps().maxVertexAttributes)
        return nullptr;
    // The check above counts attributes: with 8 of them, four units make 7 and pass, while five
    // make 8 and are refused. The environments are kept by pointer, not copied, so the caller's
    // array must outlive the handle. The caller gives the handle back through
    // ReleaseTextureCombiners.
    TextureCombinersHandle* combiners = new TextureCombinersHandle();
    combiners->count = count;
    combiners->envs = envs;
    return combiners;
}

void GfxDeviceGLESCommon::ReleaseTextureCombiners(TextureCombinersHandle*& combiners)
{
    // Takes the pointer by reference and clears it, so that a second release deletes null, which
    // does nothing.
    delete combiners;
    combiners = nullptr;
}

void GfxDeviceGLESCommon::ApplyTextureCombiners(TextureCombinersHandle* combiners, const Tintwork::PropertySheet* sheet)
{
    if (combiners == nullptr)
        return;
    const int count = combiners->count;
    // Textures are limited to the units of the device, while constant colours are gathered for the
    // whole set. That is why the two arrays are sized from different counts.
    const int units = std::min(count, GetGfxCaps().maxTextureUnits);

    TextureBindingRecord stackBindings[kStackBindings];
    ColorRGBAf stackColors[kStackColors];
    std::vector<TextureBindingRecord> heapBindings;
    std::vector<ColorRGBAf> heapColors;
    // The pointers start at the stack arrays and move to the heap only for large sets. The vectors
    // live until the end of the function, so the pointers stay valid through the final call.
    TextureBindingRecord* bindings = stackBindings;
    ColorRGBAf* colors = stackColors;
    if (units > kStackBindings)
    {
        heapBindings.resize(size_t(units));
        bindings = heapBindings.data();
    }
    if (count > kStackColors)
    {
        heapColors.resize(size_t(count));
        colors = heapColors.data();
    }

    Tintwork::PropertySource source;
    for (int i = 0; i < units; ++i)
    {
        const ShaderTextureEnv& env = combiners->envs[i];
        TextureBindingRecord& record = bindings[i];
        // The record starts as an empty 2D binding with an identity matrix. If the sheet has no
        // such texture, this is what gets bound; otherwise PrepareBinding fills it in.
        std::memset(&record, 0, sizeof(record));
        record.flags = TextureBindingRecord::kIdentityMatrix | kTexDim2D;
        Matrix4x4f identity;
        std::memcpy(record.matrix, identity.GetPtr(), sizeof(record.matrix));
        const TexturePropertyEntry* entry =
            sheet != nullptr ? sheet->LookupTexture(env.textureName, TexturePropertyEntry::kAnyDimension, source)
                             : nullptr;
        if (entry != nullptr)
            entry->PrepareBinding(i, env.matrixName, sheet, &record);
    }
    for (int i = 0; i < count; ++i)
    {
        const ShaderTextureEnv& env = combiners->envs[i];
        float channels[4];
        // A colour has two possible sources. A named vector supplies all four channels at once.
        // Otherwise each channel stands alone: a name of -1, or no sheet, gives the literal value,
        // and a named one is looked up as a float.
        if (env.constantColorName.index != -1 && sheet != nullptr)
        {
            const Vector4f* vector = sheet->LookupVector(env.constantColorName, source);
            channels[0] = vector->x, channels[1] = vector->y, channels[2] = vector->z, channels[3] = vector->w;
        }
        else
        {
            for (int c = 0; c < 4; ++c)
            {
                const GfxPropertyRef& ref = env.constantColor[c];
                channels[c] = ref.name == -1 || sheet == nullptr
                                  ? ref.value
                                  : *sheet->LookupFloat(FastPropertyName(ref.name), source);
            }
        }
        colors[i] = ColorRGBAf(channels[0], channels[1], channels[2], channels[3]);
    }
    // From here on the path is the same as for values gathered by another thread: everything is
    // resolved and the sheet is no longer needed.
    ApplyTextureCombinersFromClient(combiners, bindings, colors);
}

void GfxDeviceGLESCommon::ApplyTextureCombinersFromClient(TextureCombinersHandle* combiners,
                                                      const TextureBindingRecord* textures,
                                                      const ColorRGBAf* constantColors)
{
    if (combiners == nullptr)
        return;
    // Three limits apply: the set, the device and the fixed-function unit count. A set of 10 on a
    // device with 16 units uses 8 here.
    const int units = std::min({combiners->count, GetGfxCaps().maxTextureUnits, int(kFixedFunctionUnits)});
    m_State.activeTextureUnitCount = units;
    for (int j = 0; j < units; ++j)
    {
        // This device is the render-thread device here: bind and transform directly.
        const TextureBindingRecord& record = textures[j];
        // One flags word carries the texture dimension, the texture generation mode and the
        // identity flag. The mode needs both the mask and the shift, the dimension only the mask.
        const int dimension = int(record.flags & TextureBindingRecord::kDimensionMask);
        BindTexture(kShaderStageFragment, j, j, record.textureID, dimension, record.mipBias);
        const int texGen = int((record.flags & TextureBindingRecord::kTexGenMask) >> TextureBindingRecord::kTexGenShift);
        ApplyTextureTransform(j, dimension, texGen, (record.flags & TextureBindingRecord::kIdentityMatrix) != 0,
                              record.matrix);
        // Colours and combiners go into the unit record, which is part of what the fixed-function
        // key is compared on. The next draw therefore notices a change without being told.
        TextureUnitStateGLES& unit = m_State.textureUnits[j];
        const ColorRGBAf& color = constantColors[j];
        unit.environmentColor[0] = color.r, unit.environmentColor[1] = color.g;
        unit.environmentColor[2] = color.b, unit.environmentColor[3] = color.a;
        unit.colorCombiner = int32_t(combiners->envs[j].colorCombiner);
        unit.alphaCombiner = int32_t(combiners->envs[j].alphaCombiner);
    }
    // BindTexture above may have counted more units than the set has.
    m_State.activeTextureUnitCount = units;
    for (int j = units; j < DeviceStateGLES::kTextureUnitCount; ++j)
    {
        SetUnitBit(m_Mirrors.genGroupAMask, j, false);
        SetUnitBit(m_Mirrors.genGroupBMask, j, false);
    }
    // Combiners mean the fixed-function path: with no program set, PrepareDrawCall generates one
    // from the state record, and the texture generation queries answer from the units again.
    m_CurrentProgram = nullptr;
    m_CurrentLayout = nullptr;
    // Leaves unit 0 active, whatever unit the binding loop ended on.
    SelectUnit(0);
}

void GfxDeviceGLESCommon::ApplyTextureTransform(int unitIndex, int dimension, int texGen, bool identity,
                                            const float matrix[16])
{
    if (unitIndex < 0 || unitIndex >= DeviceStateGLES::kTextureUnitCount)
        return;
    TextureUnitStateGLES& unit = m_State.textureUnits[unitIndex];
    // Has to come before the mask updates at the end, which read the two flags of the record for
    // the new mode.
    unit.SetTexGen(texGen);
    if (identity)
        unit.textureMatrix.SetIdentity();
    else
        std::memcpy(unit.textureMatrix.GetPtr(), matrix, sizeof(float) * 16);
    unit.identityMatrix = identity ? 1 : 0;
    unit.projectedMatrix = 0;
    if (dimension == kTexDim2D && !identity)
    {
        const float* m = unit.textureMatrix.GetPtr();
        // Elements 3, 7, 11 and 15 are the bottom row of the column-major matrix. If that row is
        // not 0, 0, 0, 1, the coordinate has to be divided by its last component. A matrix that
        // just scales and shifts keeps the flag at 0.
        unit.projectedMatrix = (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) ? 1 : 0;
    }
    SetUnitBit(m_Mirrors.genGroupAMask, unitIndex, unit.texGenReadsPosition != 0);
    SetUnitBit(m_Mirrors.genGroupBMask, unitIndex, unit.texGenReadsNormal != 0);
}

// --- Programs and lights ---

void GfxDeviceGLESCommon::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const Tintwork::PropertySheet* sheet)
{
    // Not recorded: gather the values now and hand them over as the render thread would get them.
    const uint8_t* values[kShaderStageCount] = {};
    const ProgramParametersGLES* vertex = dynamic_cast<const ProgramParametersGLES*>(parameters[kShaderStageVertex]);
    if (programs[kShaderStageVertex] != nullptr && vertex != nullptr && sheet != nullptr)
    {
        GpuProgramParamLayout& layout = vertex->GetLayout();
        // Done before the size is read and the values are gathered, since both depend on the
        // finished layout.
        layout.EnsureSorted();
        // The buffer grows and never shrinks, so repeated calls settle without allocating. It may
        // be reused by the next call because SetShadersOnRenderThread copies the bytes out.
        if (m_GatherScratch.size() < size_t(layout.GetValuesSize()))
            m_GatherScratch.resize(size_t(layout.GetValuesSize()));
        layout.GatherValues(*sheet, m_GatherScratch.data(), m_GatherScratch.data(), nullptr, nullptr);
        values[kShaderStageVertex] = m_GatherScratch.data();
    }
    SetShadersOnRenderThread(programs, parameters, values);
}

void GfxDeviceGLESCommon::SetShadersOnRenderThread(GpuProgram* const programs[kShaderStageCount],
                                               const GpuProgramParameters* const parameters[kShaderStageCount],
                                               const uint8_t* const paramValues[kShaderStageCount])
{
    // A GL program covers all stages, so it is taken from the vertex slot and the other slots are
    // not read.
    GpuProgram* program = programs[kShaderStageVertex];
    const ProgramParametersGLES* params = dynamic_cast<const ProgramParametersGLES*>(parameters[kShaderStageVertex]);
    // The kind check is what makes later casts valid: PrepareDrawCall casts the current program to
    // GlslGpuProgramGLES without testing it again. Anything else clears the current program, and
    // draws then use the fixed-function path.
    if (program == nullptr || program->GetProgramKind() != GlslGpuProgramGLES::kProgramKind || params == nullptr)
    {
        m_CurrentProgram = nullptr;
        m_CurrentLayout = nullptr;
        m_ParamByteCount = 0;
        return;
    }
    m_CurrentProgram = program;
    // A pointer into the caller's parameters, so these must stay alive as long as the program is
    // current. The values, in contrast, are copied below.
    m_CurrentLayout = &params->GetLayout();
    m_ParamByteCount = m_CurrentLayout->GetValuesSize();
    if (m_ParamValues.size() < size_t(m_ParamByteCount))
        m_ParamValues.resize(size_t(m_ParamByteCount));
    if (m_ParamByteCount > 0 && paramValues[kShaderStageVertex] != nullptr)
        std::memcpy(m_ParamValues.data(), paramValues[kShaderStageVertex], size_t(m_ParamByteCount));
}

GpuProgramParameters* GfxDeviceGLESCommon::PrepareProgramParameters(GpuProgram* program, int subProgram)
{
    if (program == nullptr || program->GetProgramKind() != GlslGpuProgramGLES::kProgramKind)
        return nullptr;
    // Valid because of the kind test just above. The parameters made below belong to the caller.
    GlslGpuProgramGLES& glsl = *static_cast<GlslGpuProgramGLES*>(program);
    // The sub-program index is the fog mode the parameters are for.
    const int fogMode = std::max(subProgram, 0);
    ProgramParametersGLES* parameters = new ProgramParametersGLES();
    GpuProgramParamLayout& layout = parameters->GetLayout();
    // Variant 0 is the program without fog. It stays selected when the requested mode is outside
    // the variants or PrepareFogVariant returns 0.
    int variant = 0;
    bool reflected = false;
    if (fogMode > 0 && fogMode < GlslGpuProgramGLES::kVariantCount)
    {
        // A variant made now is reflected into the layout; one made earlier
        // and variant 0 (also when fog cannot be patched in) are reflected below.
        const bool existed = glsl.GetGLProgram(fogMode) != 0;
        ShaderChannelBinding binding;
        variant = PrepareFogVariant(glsl, fogMode, layout, binding, 0);
        reflected = variant != 0 && !existed;
    }
    if (!reflected && glsl.GetGLProgram(variant) != 0)
    {
        ReflectProgram(glsl.GetGLProgram(variant), layout, nullptr);
        layout.SortAndSeal();
    }
    // Records the variant really used, which can be 0 although fog was asked for.
    parameters->SetVariant(variant);
    return parameters;
}

bool GfxDeviceGLESCommon::HasProgramForStage(int) const
{
    // The stage does not matter, because one program serves them all.
    return m_CurrentProgram != nullptr;
}

void GfxDeviceGLESCommon::ReleaseGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // The current program must be forgotten before it is deleted, or the next draw would use a
    // dangling pointer. The layout goes with it, since PrepareDrawCall takes the program path only
    // when both are set.
    if (program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentLayout = nullptr;
    }
    QORTA_DELETE(program, kMemGfxDevice);
}

void GfxDeviceGLESCommon::SwitchOffLightsFrom(int firstLight)
{
    // Both bounds matter: a negative number switches all lights off, and a large one stops at what
    // the device supports. With firstLight 2, records 2 and 3 are cleared below.
    m_State.lightCount = std::clamp(firstLight, 0, GetGfxCaps().maxLights);
    for (int light = m_State.lightCount; light < kFixedFunctionLights; ++light)
    {
        // An unused light gets black as its colour and a plain direction along z with w 0, so a
        // program that still reads the record adds nothing and has a usable vector.
        SetVector(m_BuiltinParamValues, kShaderVecLightPosition0 + light, 0.0f, 0.0f, 1.0f, 0.0f);
        SetVector(m_BuiltinParamValues, kShaderVecLightColor0 + light, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void GfxDeviceGLESCommon::AssignLight(int index, const GfxVertexLight& light)
{
    // Light numbers without a record are ignored. The type is stored separately from position and
    // colour because it is an input of the fixed-function key, while the others are just values.
    if (index < 0 || index >= kFixedFunctionLights)
        return;
    m_State.lightTypes[index] = light.type;
    StoreFixedFunctionLight(index, light);
}

void GfxDeviceGLESCommon::AssignAmbient(const ColorRGBAf& color)
{
    m_FFAmbient[0] = color.r, m_FFAmbient[1] = color.g, m_FFAmbient[2] = color.b, m_FFAmbient[3] = color.a;
    // Goes straight into the built-in vectors, so PrepareDrawCall need not copy it.
    SetVector(m_BuiltinParamValues, kShaderVecLightModelAmbient, m_FFAmbient);
}

void GfxDeviceGLESCommon::ApplyFog(const GfxFogParams& fog)
{
    // Kept in the caller's form. The shader factors are worked out in PrepareDrawCall, and the
    // mode takes part in the fixed-function key.
    m_FogParams = fog;
}

void GfxDeviceGLESCommon::TurnOffFog()
{
    // After InvalidateState the mode is -1, which is not 0, so the first call still turns it into
    // a definite off.
    if (m_FogParams.mode == 0)
        return;
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
}

// --- Immediate-mode records ---

namespace
{
// A batch is drawn before it grows past this many vertices, at a whole primitive
// (a triangle strip is thereby cut into separate strips).
constexpr int kImmediateFlushFrom = 2044;

// Limits first, then cuts off the fraction: 0.5 gives 127 and 1.0 gives 255. Without the limits, a
// value such as 1.5 would not fit the byte.
uint8_t ImmediateColorByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f);
}
} // namespace

void GfxDeviceGLESCommon::ImmModeBegin(int topology)
{
    // Vertices left from an earlier batch are dropped, not drawn: ImmModeEnd has to come before
    // the next begin.
    m_ImmediateMode = topology;
    ClearImmediateVertices();
}

void GfxDeviceGLESCommon::ImmModeVertex(float x, float y, float z)
{
    const int n = ImmediateVertexCount();
    // Mode 0 is cut at multiples of three and the others at multiples of four. Triangles are
    // therefore drawn at 2046 vertices, as 2044 and 2045 would split one, while quads are drawn at
    // 2044.
    if (n >= kImmediateFlushFrom && (m_ImmediateMode == 0 ? n % 3 == 0 : n % 4 == 0))
    {
        // Read before the batch is ended, so the new batch continues with the same topology.
        const int mode = m_ImmediateMode;
        ImmModeEnd();
        ImmModeBegin(mode);
    }
    float* position = CurrentImmediateVertex().position;
    position[0] = x, position[1] = y, position[2] = z;
    // The position completes a vertex: normal, colour and texture coordinates have to be set
    // before it.
    AppendImmediateVertex();
}

void GfxDeviceGLESCommon::ImmModeNormal(float x, float y, float z)
{
    float* normal = CurrentImmediateVertex().normal;
    normal[0] = x, normal[1] = y, normal[2] = z;
}

void GfxDeviceGLESCommon::ImmModeColor(float r, float g, float b, float a)
{
    uint8_t* color = CurrentImmediateVertex().color;
    color[0] = ImmediateColorByte(r);
    color[1] = ImmediateColorByte(g);
    color[2] = ImmediateColorByte(b);
    color[3] = ImmediateColorByte(a);
}

void GfxDeviceGLESCommon::ImmModeTexCoordAllSlots(float s, float t, float r)
{
    const ImmediateVertexView vertex = CurrentImmediateVertex();
    for (int set = 0; set < vertex.texCoordSets; ++set)
    {
        // Coordinates lie three floats apart, so set 2 starts at float 6. ImmModeTexCoord uses the
        // same spacing.
        float* coord = vertex.texCoords + 3 * set;
        coord[0] = s, coord[1] = t, coord[2] = r;
    }
}

void GfxDeviceGLESCommon::ImmModeTexCoord(int unit, float s, float t, float r)
{
    // Checked because the unit is used directly as an offset into the vertex.
    if (unit < 0 || unit >= kFixedFunctionUnits)
    {
        LogString(kLogModeError, "Invalid unit for texcoord");
        return;
    }
    float* coord = CurrentImmediateVertex().texCoords + 3 * unit;
    coord[0] = s, coord[1] = t, coord[2] = r;
}

// --- Draw preparation ---

void GfxDeviceGLESCommon::PrepareDrawCall()
{
    // The order below matters. World-view comes first, because the matrix functions read it
    // without checking. Built-in vectors follow, as applying a program takes its values from them.
    // Then come the program, its matrices, the queued overrides and finally the uniform blocks.
    BeforeDrawPreparation();
    UpdateWorldView();

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    if (m_State.lightingEnabled)
    {
        SetVector(values, kVecMaterialEmission, m_MaterialEmissive);
        SetVector(values, kVecMaterialAmbient, m_MaterialAmbient);
        SetVector(values, kVecMaterialDiffuse, m_MaterialDiffuse);
        SetVector(values, kVecMaterialSpecular, m_MaterialSpecular);
        SetVector(values, kVecMaterialShininess, m_Shininess);
    }
    if (m_FogParams.mode >= 1)
    {
        const GfxFogParams& fog = m_FogParams;
        SetVector(values, kShaderVecFFFogColor, fog.color.r, fog.color.g, fog.color.b, fog.color.a);
        float z = 0.0f;
        float w = 0.0f;
        // A range near zero would make the division blow up, so both terms stay 0 then, as they do
        // for the other modes. For start 10 and end 110, z is -0.01 and w is 1.1: distance * z + w
        // is 1 at 10 and 0 at 110.
        const float range = fog.end - fog.start;
        if (fog.mode == kFogLinear && std::fabs(range) > kFogMinimumRange)
        {
            z = -1.0f / range;
            w = fog.end / range;
        }
        SetVector(values, kShaderVecFFFogParams, fog.density * kFogDensityExp2, fog.density * kFogDensityExp, z, w);
    }
    const float reference = m_Mirrors.alphaRef;
    // All four components hold the reference, so a program can read whichever it likes.
    SetVector(values, kShaderVecAlphaTestReference, reference, reference, reference, reference);

    GpuProgramParamLayout* layout = nullptr;
    UniformValueCache* uniforms = nullptr;
    uint32_t bound = 0;
    bool matricesWritten = false;
    if (m_CurrentProgram != nullptr && m_CurrentLayout != nullptr)
    {
        GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(m_CurrentProgram);
        // The program may have several variants, each with its own cache of uniform values. The
        // cache must be the one of the variant just applied, hence the returned number.
        const int variant = ApplyGlslProgram(program, *m_CurrentLayout, m_ParamValues.data());
        layout = m_CurrentLayout;
        uniforms = &program.GetUniformCache(variant);
        bound = BoundBuiltinEntries(layout->GetBuiltinParams());
    }
    else
    {
        SetVector(values, kShaderVecFFColor, m_ConstantColor);
        // Only eight units have an environment colour: programs may use more
        // units, but the vectors after the eighth belong to other built-ins.
        const int units = std::min(m_State.activeTextureUnitCount, int(kFixedFunctionUnits));
        for (int unit = 0; unit < units; ++unit)
            SetVector(values, kShaderVecTextureEnvColor0 + unit, m_State.textureUnits[unit].environmentColor);
        bool reused = false;
        // Comes after the vectors above, because it also applies them to the program. The flag
        // tells whether the program of the last fixed-function draw was kept, which is a condition
        // for the shortcut below.
        FixedFunctionProgramGLES& program = FixedFunctionProgramForDraw(bound, reused);
        layout = &program.GetParamLayout();
        uniforms = &program.GetUniformCache();
        ConstantBufferTableGLES& table = m_State.constantBuffers;
        const RememberedMVPBlock& block = m_LastMVPBlock;
        // A remembered position is used only for the same program and an unchanged buffer table.
        // After a change of generation the index could point at another buffer, and the general
        // pass looks it up again.
        if (reused && block.index >= 0 && block.generation == table.GetGeneration())
        {
            // The MVP the general pass would write, straight to where it found it.
            m_StageParamIndices[kShaderStageVertex] = &layout->GetBuiltinParams();
            // With an identity projection, world-view is already the full product.
            if (m_ProjectionIsIdentity)
                table.SetBindingAndWriteMatrix(block.index, block.bindingPoint, block.offset, m_WorldView.GetPtr());
            else
            {
                Matrix4x4f mvp;
                Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), m_WorldView, mvp);
                table.SetBindingAndWriteMatrix(block.index, block.bindingPoint, block.offset, mvp.GetPtr());
            }
            // The shortcut covers the MVP alone. Other built-ins the program reads still take
            // their normal way.
            if ((bound & ~(1u << kShaderInstanceMatMVP)) != 0)
                ApplyOtherMatricesForDraw(*layout, *uniforms, bound);
            matricesWritten = true;
        }
    }
    if (!matricesWritten)
    {
        m_StageParamIndices[kShaderStageVertex] = &layout->GetBuiltinParams();
        ApplyMatricesForDraw(*layout, *uniforms, bound);
    }

    // The renderer's own values win over the material's, for this draw only
    // (a fixed-function draw only empties the queue).
    if (m_CurrentProgram != nullptr || !m_PropertyBlockQueue.entries.empty() || !m_PropertyBlockQueue.values.empty())
    {
        UniformSink sink(*this, *uniforms);
        ApplyPendingProgramParameters(m_PropertyBlockQueue, m_CurrentProgram != nullptr, *layout, sink);
    }
    // Uniform blocks written above reach GL once per draw (none on OpenGL ES 2.0).
    if (m_State.constantBuffers.GetBufferCount() > 0)
        m_State.constantBuffers.UploadAndBind();
}

// Inlined into both of its uses: the reuse test runs at every fixed-function draw.
__attribute__((always_inline)) inline void
GfxDeviceGLESCommon::GatherFixedFunctionKeyInputs(FixedFunctionKeyInputs& inputs) const
{
    // The assertion also notices a new member: it must then be filled here and compared in
    // SameFixedFunctionKeyInputs, or a change in it would reuse the wrong program.
    static_assert(sizeof(FixedFunctionKeyInputs) == 64, "compared byte for byte: no padding");
    inputs.flags[0] = m_State.lightingEnabled;
    inputs.flags[1] = m_State.separateSpecular;
    inputs.flags[2] = m_State.colorMaterial;
    inputs.flags[3] = m_State.vertexColorsPresent;
    inputs.lightCount = m_State.lightCount;
    std::memcpy(inputs.lightTypes, m_State.lightTypes, sizeof(inputs.lightTypes));
    inputs.activeTextureUnitCount = m_State.activeTextureUnitCount;
    inputs.alphaTestFunction = m_State.alphaTestFunction;
    inputs.topology = m_State.currentTopology;
    inputs.fogMode = m_FogParams.mode;
    inputs.qcomAlphaTest = GetGfxCaps().hasQCOMAlphaTest;
    inputs.currentProgram = m_State.currentProgram;
}

// The state record and the rest against the inputs the last key was built
// from, read in place: gathering them first into a block on the stack and
// comparing that stalls on the narrow stores the wide loads read back.
__attribute__((always_inline)) inline bool GfxDeviceGLESCommon::SameFixedFunctionKeyInputs() const
{
    const FixedFunctionKeyInputs& last = m_LastKeyInputs;
    // Each exclusive-or is 0 for equal values, and joining them keeps every difference. One test
    // at the end replaces a dozen branches. The light types are compared last, when all the rest
    // agrees.
    const uint32_t flags = uint32_t(m_State.lightingEnabled ^ last.flags[0]) |
                           uint32_t(m_State.separateSpecular ^ last.flags[1]) |
                           uint32_t(m_State.colorMaterial ^ last.flags[2]) |
                           uint32_t(m_State.vertexColorsPresent ^ last.flags[3]);
    const int32_t scalars = (m_State.lightCount ^ last.lightCount) |
                            (m_State.activeTextureUnitCount ^ last.activeTextureUnitCount) |
                            (int32_t(m_State.alphaTestFunction) ^ last.alphaTestFunction) |
                            (m_State.currentTopology ^ last.topology) | (m_FogParams.mode ^ last.fogMode) |
                            (int32_t(GetGfxCaps().hasQCOMAlphaTest) ^ last.qcomAlphaTest) |
                            (m_State.currentProgram ^ last.currentProgram);
    return (flags | uint32_t(scalars)) == 0 && SameBytes<sizeof(last.lightTypes)>(m_State.lightTypes, last.lightTypes);
}

// Inline in the draw preparation; building the key and looking the program up is not.
__attribute__((always_inline)) inline FixedFunctionProgramGLES&
GfxDeviceGLESCommon::FixedFunctionProgramForDraw(uint32_t& boundBuiltins, bool& reused)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // The key's inputs are compared rather than followed through their
    // setters: the state record is also written outside the device. The
    // program's glUseProgram is not due when the record still shows it current.
    const int units = std::clamp(m_State.activeTextureUnitCount, 0, int(kFixedFunctionUnits));
    // The generation is checked before the remembered program is touched, since the cache may have
    // replaced its programs since. The global state pointer must also name this device's record,
    // because the current program is tracked there.
    if (m_LastFixedFunctionProgram != nullptr && !gPrepareEveryDrawInFullGLES && gDeviceStateGLES == &m_State &&
        m_LastFixedFunctionGeneration == FixedFunctionProgramCache::Generation())
    {
        // Comparing the units in use is enough: the unit count is among the inputs already found
        // equal, so both sides cover the same records. Whole records are compared, so even a
        // changed environment colour leads to a rebuild.
        if (SameFixedFunctionKeyInputs() &&
            (units == 0 || std::memcmp(m_LastKeyUnits, m_State.textureUnits, sizeof(TextureUnitStateGLES) * units) == 0))
        {
            ApplyCurrentFixedFunctionProgram(*m_LastFixedFunctionProgram, values, &m_State.constantBuffers);
            boundBuiltins = m_LastBoundBuiltins;
            reused = true;
            return *m_LastFixedFunctionProgram;
        }
    }
    return BuildFixedFunctionProgramForDraw(boundBuiltins, units);
}

FixedFunctionProgramGLES& GfxDeviceGLESCommon::BuildFixedFunctionProgramForDraw(uint32_t& boundBuiltins, int units)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    FixedFunctionKey key;
    BuildFixedFunctionKey(m_State, &m_FogParams.mode, key);
    FixedFunctionProgramGLES& program = FixedFunctionCache().GetProgram(key);
    ApplyFixedFunctionProgram(program, values, &m_State.constantBuffers);
    boundBuiltins = BoundBuiltinEntries(program.GetParamLayout().GetBuiltinParams());
    // An unsupported colour-material mode is reported by every key build: such
    // a state is never reused. The record must be the one glUseProgram went through.
    m_LastFixedFunctionProgram = nullptr;
    if (gDeviceStateGLES == &m_State && !(m_State.lightingEnabled && m_State.colorMaterial > 2))
    {
        // Saved after the program was applied, so the current program in the saved inputs is the
        // one the next draw will find in the record.
        GatherFixedFunctionKeyInputs(m_LastKeyInputs);
        std::memcpy(m_LastKeyUnits, m_State.textureUnits, sizeof(TextureUnitStateGLES) * units);
        m_LastFixedFunctionProgram = &program;
        m_LastBoundBuiltins = boundBuiltins;
        m_LastFixedFunctionGeneration = FixedFunctionProgramCache::Generation();
        RememberMVPBlock(program.GetParamLayout(), boundBuiltins);
    }
    return program;
}

void GfxDeviceGLESCommon::RememberMVPBlock(const GpuProgramParamLayout& layout, uint32_t bound)
{
    // What UploadBuiltinMatrixInline looks up and checks at every draw.
    const ConstantBufferTableGLES& table = m_State.constantBuffers;
    // Each early return below leaves this default, and the draw then takes the general way for the
    // matrix.
    m_LastMVPBlock = RememberedMVPBlock{};
    if (((bound >> kShaderInstanceMatMVP) & 1u) == 0)
        return;
    const BuiltinShaderParamIndices::Entry& entry = layout.GetBuiltinParams().entries[kShaderInstanceMatMVP];
    if (entry.constantBuffer == -1)
        return;
    for (const GpuProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        if (buffer.m_Name.index != entry.constantBuffer)
            continue;
        const int index = table.FindIndex(uint32_t(buffer.m_Name.index), uint32_t(buffer.m_Size));
        // The 64 bytes of the matrix must fit: in a block of 80 bytes, offset 16 is accepted and
        // 32 is not. The shortcut can then write without repeating the check. The sum is made in
        // 64 bits, so it cannot overflow.
        if (index < 0 || entry.shaderIndex < 0 || int64_t(entry.shaderIndex) + 64 > int64_t(buffer.m_Size))
            return;
        m_LastMVPBlock.index = index;
        m_LastMVPBlock.bindingPoint =
            buffer.m_BindIndex >= 0 && buffer.m_BindIndex <= INT16_MAX ? buffer.m_BindIndex : -1;
        m_LastMVPBlock.offset = entry.shaderIndex;
        m_LastMVPBlock.generation = table.GetGeneration();
        return;
    }
}

void GfxDeviceGLESCommon::TextureMatrixForDraw(int unitIndex, Matrix4x4f& out) const
{
    // A program can read more texture matrices than there are units set; those get the identity
    // instead of an old record.
    if (unitIndex >= m_State.activeTextureUnitCount)
    {
        out.SetIdentity();
        return;
    }
    const TextureUnitStateGLES& unit = m_State.textureUnits[unitIndex];
    switch (unit.texGenMode)
    {
    case 3:
        // The coordinate starts from the object position, so it is taken to view space first and
        // through the texture matrix after that.
        Multiply(unit.textureMatrix, m_WorldView, out);
        break;
    case 4:
    case 5:
    {
        // Both modes need directions in view space. The translation is removed, and the scale is
        // divided out using the length of the first world axis, which suits uniform scaling. With
        // an object scaled by 2, the length is 2 and the factor 0.5. A zero axis is left alone to
        // avoid dividing by zero.
        out = m_WorldView;
        const Vector3f axis = m_World.GetAxis(0);
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length != 0.0f)
            ScaleUpper3x3(out, 1.0f / length);
        out.Get(0, 3) = out.Get(1, 3) = out.Get(2, 3) = 0.0f;
        break;
    }
    case 0:
    case 1:
    case 2:
        if (unit.identityMatrix)
            out.SetIdentity();
        else
            out = unit.textureMatrix;
        break;
    default:
        LogStringFormat(kLogModeError, 0, "Unknown TexGen mode %d", unit.texGenMode);
        out.SetIdentity();
        break;
    }
}

namespace
{
// UploadBuiltinMatrix inline, for the MVP every draw writes.
__attribute__((always_inline)) inline void UploadBuiltinMatrixInline(const BuiltinShaderParamIndices::Entry& entry,
                                                                     const GpuProgramParamLayout& layout,
                                                                     const float* matrix, int byteCount,
                                                                     ConstantBufferTableGLES& table)
{
    if (entry.constantBuffer == -1)
    {
        // Two sizes occur: 36 bytes are nine floats, a 3x3 matrix, and everything else is sent as
        // a 4x4 one.
        if (byteCount == 36)
            GL().glUniformMatrix3fv(entry.shaderIndex, 1, GL_FALSE, matrix);
        else
            GL().glUniformMatrix4fv(entry.shaderIndex, 1, GL_FALSE, matrix);
        return;
    }
    for (const GpuProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        if (buffer.m_Name.index != entry.constantBuffer)
            continue;
        // The buffer is found by name and size and bound in one step. Writing changes the copy
        // held by the table; PrepareDrawCall uploads it once at the end of the draw.
        const int index = table.FindAndSetBinding(uint32_t(buffer.m_Name.index), buffer.m_BindIndex,
                                                  uint32_t(buffer.m_Size));
        if (index >= 0)
            table.WriteBytes(index, entry.shaderIndex, matrix, byteCount);
        return;
    }
}
} // namespace

void UploadBuiltinMatrix(const BuiltinShaderParamIndices::Entry& entry, const GpuProgramParamLayout& layout,
                         const float* matrix, int byteCount, ConstantBufferTableGLES& table)
{
    UploadBuiltinMatrixInline(entry, layout, matrix, byteCount, table);
}

// Inline in the draw preparation: most programs read the MVP alone, and the
// other entries are tested for only out of line.
__attribute__((always_inline)) inline void
GfxDeviceGLESCommon::ApplyMatricesForDraw(const GpuProgramParamLayout& layout, UniformValueCache& uniforms,
                                          uint32_t bound)
{
    if ((bound >> kShaderInstanceMatMVP) & 1u)
    {
        const BuiltinShaderParamIndices::Entry& entry = layout.GetBuiltinParams().entries[kShaderInstanceMatMVP];
        ConstantBufferTableGLES& table = m_State.constantBuffers;
        if (m_ProjectionIsIdentity)
            UploadBuiltinMatrixInline(entry, layout, m_WorldView.GetPtr(), 64, table);
        else
        {
            Matrix4x4f mvp;
            // The factors are applied from right to left: world-view first, then the projection.
            Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), m_WorldView, mvp);
            UploadBuiltinMatrixInline(entry, layout, mvp.GetPtr(), 64, table);
        }
    }
    if ((bound & ~(1u << kShaderInstanceMatMVP)) != 0)
        ApplyOtherMatricesForDraw(layout, uniforms, bound);
}

void GfxDeviceGLESCommon::ApplyOtherMatricesForDraw(const GpuProgramParamLayout& layout, UniformValueCache& uniforms,
                                                    uint32_t bound)
{
    const BuiltinShaderParamIndices::Entry* entries = layout.GetBuiltinParams().entries;
    const auto read = [bound](int entry) { return (bound >> entry) & 1u; };
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    const auto upload = [&](int entry, const float* matrix, int bytes) {
        UploadBuiltinMatrix(entries[entry], layout, matrix, bytes, table);
    };
    // Uniform scaling was left in the matrices: normals are rescaled here.
    const bool scaled = m_NormalizationMode == 1;
    const float scale = m_BuiltinParamValues.GetInstanceScale().w;
    Matrix4x4f m;
    if (read(kShaderInstanceMatMV))
        upload(kShaderInstanceMatMV, m_WorldView.GetPtr(), 64);
    if (read(kShaderInstanceMatTransMV))
    {
        // The work happens on a copy, since the cached world-view must stay intact for the other
        // entries and for later draws.
        m = m_WorldView;
        m.Transpose();
        upload(kShaderInstanceMatTransMV, m.GetPtr(), 64);
    }
    if (read(kShaderInstanceMatInvTransMV))
    {
        m = m_WorldView;
        if (scaled)
            ScaleUpper3x3(m, scale);
        // The scale goes in before the inversion, so the result contains its reciprocal. The
        // transpose follows and yields the matrix that carries normals.
        Matrix4x4f::InvertAffinePart(m, m);
        m.Transpose();
        upload(kShaderInstanceMatInvTransMV, m.GetPtr(), 64);
    }
    if (read(kShaderInstanceMatM))
        upload(kShaderInstanceMatM, m_World.GetPtr(), 64);
    if (read(kShaderInstanceMatInvM))
    {
        m = m_World;
        if (scaled)
            ScaleUpper3x3(m, scale);
        Matrix4x4f::InvertAffinePart(m, m);
        upload(kShaderInstanceMatInvM, m.GetPtr(), 64);
    }
    if (read(kShaderInstanceMatNormalMatrix))
    {
        float normal[9];
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                normal[row + 3 * column] = m_WorldView.Get(row, column) * (scaled ? scale : 1.0f);
        upload(kShaderInstanceMatNormalMatrix, normal, 36);
    }
    const BuiltinShaderParamIndices::Entry& scaleEntry = entries[BuiltinShaderParamIndices::kScaleEntry];
    // The location is checked against the cache size, because it serves as the slot number there.
    if (read(BuiltinShaderParamIndices::kScaleEntry) && scaleEntry.shaderIndex < uniforms.slotCount)
    {
        // Passed as a pointer to the first of four consecutive floats. The number of rows declared
        // in the shader decides how many are read.
        const float* vector = &m_BuiltinParamValues.GetInstanceScale().x;
        switch (scaleEntry.rows)
        {
        case 1:
            uniforms.Set1(false, scaleEntry.shaderIndex, vector);
            break;
        case 2:
            uniforms.Set2(false, scaleEntry.shaderIndex, vector);
            break;
        case 3:
            uniforms.Set3(false, scaleEntry.shaderIndex, vector);
            break;
        default:
            uniforms.Set4(false, scaleEntry.shaderIndex, vector);
            break;
        }
    }
    // Most programs read no texture matrix: one test of all eight bits first.
    const uint32_t texMatrices = (bound >> kShaderInstanceMatTexture0) & ((1u << kFixedFunctionUnits) - 1);
    for (int unit = 0; texMatrices != 0 && unit < kFixedFunctionUnits; ++unit)
    {
        if (((texMatrices >> unit) & 1u) == 0)
            continue;
        // Texture matrices may depend on world-view, so they are worked out for the draw and not
        // when the unit is set.
        TextureMatrixForDraw(unit, m);
        upload(kShaderInstanceMatTexture0 + unit, m.GetPtr(), 64);
    }
}

// --- Queries ---

bool GfxDeviceGLESCommon::TexSlotUsesGenGroupA(int unit) const
{
    // With a program set, its own code makes the coordinates, so the unit records say nothing
    // about the draw and the answer is no.
    if (unit < 0 || unit >= m_State.activeTextureUnitCount || m_CurrentProgram != nullptr)
        return false;
    return m_State.textureUnits[unit].texGenReadsPosition != 0;
}

bool GfxDeviceGLESCommon::TexSlotUsesGenGroupB(int unit) const
{
    if (unit < 0 || unit >= m_State.activeTextureUnitCount || m_CurrentProgram != nullptr)
        return false;
    return m_State.textureUnits[unit].texGenReadsNormal != 0;
}

bool GfxDeviceGLESCommon::AnyTexSlotUsesGenGroupA() const
{
    // The masks are kept up to date wherever a unit changes its texture generation, and units past
    // the combiner set are cleared, so no walk over the units is needed.
    return m_Mirrors.genGroupAMask != 0 && m_CurrentProgram == nullptr;
}

bool GfxDeviceGLESCommon::AnyTexSlotUsesGenGroupB() const
{
    return m_Mirrors.genGroupBMask != 0 && m_CurrentProgram == nullptr;
}

void* GfxDeviceGLESCommon::ReadNativeTexturePointer(int textureID)
{
    // The pointer is a GL texture name in disguise. Callers convert it back to a number and must
    // not dereference it.
    return reinterpret_cast<void*>(TextureIdMap::Find(textureID));
}

// --- Creation ---
