// The body both OpenGL ES devices share: every piece of GL state they touch is
// mirrored here so that an unchanged request costs no GL call; render state
// arrives as shared immutable objects; transforms, material and light values,
// texture units, combiners and draw preparation are one code for both; and
// when no GPU program is bound a generated GLSL program stands in for the
// fixed-function pipeline. What differs between OpenGL ES 2.0 and 3.0 (target
// handling, texture binding, the fixed-function dialect) is asked of the
// derived device through the hooks at the end of the class.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/BuiltinShaderParamIndices.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/StateDescKey.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

class FixedFunctionProgramCache;
class GlslGpuProgramGLES;
struct UniformValueCache;

// The render-state objects: the description plus the GL enums looked up once
// when the object is made.
struct BlendStateGLES20 : DeviceBlendState
{
    uint32_t srcColor = 0, dstColor = 0, srcAlpha = 0, dstAlpha = 0;
    uint32_t colorOp = 0, alphaOp = 0;
    bool blendingOff = true; // one/zero for colour and alpha: the equations do not matter
};
struct DepthStateGLES20 : DeviceDepthState
{
    uint32_t glFunc = 0;
};
struct StencilStateGLES20 : DeviceStencilState
{
    uint32_t frontFunc = 0, backFunc = 0;
    uint32_t frontOps[3] = {}; // fail, depth-fail, pass
    uint32_t backOps[3] = {};
};
struct RasterStateGLES20 : DeviceRasterState
{
};

// The GL mirrors that DeviceStateGLES does not hold. Each starts at a value
// GL never holds, so the first request after a reset always reaches GL.
struct StateMirrorsGLES20
{
    int blendEnabled = -1;
    int32_t srcColor = -1, dstColor = -1, srcAlpha = -1, dstAlpha = -1;
    int32_t colorOp = -1, alphaOp = -1;
    int colorMask = -1;
    float alphaRef = -1.0f; // the function's mirror is DeviceStateGLES::alphaTestFunction
    int cullMode = -1;
    float offsetSlope = -1000.0f, offsetUnits = -1000.0f;
    int scissorEnabled = -1;
    int stencilRef = -1;
    uint32_t genGroupAMask = 0, genGroupBMask = 0;

    void Reset() { *this = StateMirrorsGLES20(); }
};

// What the OpenGL ES devices take as a program's parameters: the layout of
// one of its linked variants (the locations differ from variant to variant).
class ProgramParametersGLES : public GpuProgramParameters
{
public:
    ProgramParametersGLES() = default;
    // A copy of a layout reflected elsewhere (the one program creation made
    // for variant 0).
    explicit ProgramParametersGLES(const GpuProgramParamLayout& layout, int variant = 0)
        : m_Layout(layout), m_Variant(variant)
    {
    }
    // The device sorts the layout on first use, also through a const object.
    GpuProgramParamLayout& GetLayout() const { return m_Layout; }
    GpuProgramParamLayout* GetGatherLayout() const override { return &m_Layout; }
    int GetVariant() const { return m_Variant; }
    void SetVariant(int variant) { m_Variant = variant; }

private:
    mutable GpuProgramParamLayout m_Layout;
    int m_Variant = 0;
};

// Matrices of the built-ins either go to plain uniforms or, when the entry
// names a uniform block of the layout, into that block's constant buffer.
void UploadBuiltinMatrix(const BuiltinShaderParamIndices::Entry& entry, const GpuProgramParamLayout& layout,
                         const float* matrix, int byteCount, ConstantBufferTableGLES& table);

// Tests force every fixed-function draw through the whole preparation, to
// compare its GL calls with those of the draws that reuse the last program.
void PrepareEveryDrawInFullGLES(bool always);

class FixedFunctionProgramGLES;

class GfxDeviceGLESCommon : public GfxThreadableDevice
{
public:
    static constexpr int kFixedFunctionUnits = 8;

    explicit GfxDeviceGLESCommon(GfxDeviceRenderer rendererKind);
    ~GfxDeviceGLESCommon() override;

    // --- Life cycle, state objects and render state ---
    void InvalidateState() override;
    void LeaveNativePluginCall() override;
    void ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetProjectionYFlip(bool) override {}
    DeviceBlendState* MakeBlendState(const GfxBlendStateDesc& desc) override;
    DeviceDepthState* MakeDepthState(const GfxDepthStateDesc& desc) override;
    DeviceStencilState* MakeStencilState(const GfxStencilStateDesc& desc) override;
    DeviceRasterState* MakeRasterState(const GfxRasterStateDesc& desc) override;
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ApplyRasterState(const DeviceRasterState* state) override;
    void ApplyDepthState(const DeviceDepthState* state) override;
    void ApplyStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetRevertBackfacing(bool revert) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    // --- Transforms and fixed-function state ---
    void AssignWorldMatrix(const float matrix[16]) override;
    void AssignViewMatrix(const float matrix[16]) override;
    void AssignProjectionMatrix(const float matrix[16]) override;
    void ReadWorldViewMatrix(float outMatrix[16]) const override;
    void ReadWorldMatrix(float outMatrix[16]) const override;
    void ReadViewMatrix(float outMatrix[16]) const override;
    void ReadProjectionMatrix(float outMatrix[16]) const override;
    void ReadDeviceProjectionMatrix(float outMatrix[16]) const override;
    void AssignNormalizationAndWinding(int normalization, bool mirrored) override;
    void AssignFixedFunctionLighting(uint8_t on, uint8_t separateSpecular, int colorMaterial) override;
    void ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                             const ColorRGBAf& emissive, float shininess) override;
    void ApplyConstantColor(const ColorRGBAf& color) override;
    void AssignViewport(int x, int y, int width, int height) override;
    void ReadViewport(int outRect[4]) const override;
    void AssignScissorRect(int x, int y, int width, int height) override;
    void TurnOffScissor() override;
    bool QueryScissorEnabled() const override;
    void ReadScissorRect(int outRect[4]) const override;

    // --- Textures and fixed-function texturing ---
    TextureCombinersHandle* MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                 const Tintwork::PropertySheet* sheet, bool hasVertexColor,
                                                 bool usesAddSpecular) override;
    void ReleaseTextureCombiners(TextureCombinersHandle*& combiners) override;
    void ApplyTextureCombiners(TextureCombinersHandle* combiners, const Tintwork::PropertySheet* sheet) override;
    void ApplyTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    void AssignTextureName(int, const char*) override {}

    // --- Programs and lights ---
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const Tintwork::PropertySheet* sheet) override;
    bool HasProgramForStage(int stage) const override;
    void ReleaseGpuProgram(GpuProgram* program) override;
    void SwitchOffLightsFrom(int firstLight) override;
    void AssignLight(int index, const GfxVertexLight& light) override;
    void AssignAmbient(const ColorRGBAf& color) override;
    void ApplyFog(const GfxFogParams& fog) override;
    void TurnOffFog() override;

    // --- Immediate-mode records (the derived device keeps the vertices and draws them) ---
    void ImmModeBegin(int topology) override;
    void ImmModeVertex(float x, float y, float z) override;
    void ImmModeNormal(float x, float y, float z) override;
    void ImmModeColor(float r, float g, float b, float a) override;
    void ImmModeTexCoordAllSlots(float s, float t, float r) override;
    void ImmModeTexCoord(int unit, float s, float t, float r) override;

    // --- Draw preparation and queries ---
    void PrepareDrawCall() override;
    bool TexSlotUsesGenGroupA(int unit) const override;
    bool TexSlotUsesGenGroupB(int unit) const override;
    bool AnyTexSlotUsesGenGroupA() const override;
    bool AnyTexSlotUsesGenGroupB() const override;
    // Either of the two above, read inline (the ES 3.0 mesh draw asks at every draw).
    bool AnyTexSlotUsesGenGroups() const
    {
        return (m_Mirrors.genGroupAMask | m_Mirrors.genGroupBMask) != 0 && m_CurrentProgram == nullptr;
    }
    void* ReadNativeTexturePointer(int textureID) override;

    bool CanUseTextureCombiner(const ShaderTextureEnv&) override { return true; }
    void ApplyTextureCombinersFromClient(TextureCombinersHandle* combiners, const TextureBindingRecord* textures,
                                         const ColorRGBAf* constantColors) override;
    void SetShadersOnRenderThread(GpuProgram* const programs[kShaderStageCount],
                                  const GpuProgramParameters* const parameters[kShaderStageCount],
                                  const uint8_t* const paramValues[kShaderStageCount]) override;
    GpuProgramParameters* PrepareProgramParameters(GpuProgram* program, int subProgram) override;
    int BindNativeTextureToID(int, intptr_t) override { return 0; }

    // --- Helpers the other files of the devices call ---
    // Puts every mirror back to unknown (also what ResetBackEndState covers);
    // InvalidateState runs it first.
    void ResetGlesStateCache();
    // glFrontFace from the mirrored-winding and revert-backfacing flags.
    void ApplyFrontFace();
    // Whether the vertices about to be drawn carry colours (the vertex buffers say).
    void SetVertexColorsPresent(bool present) { m_State.vertexColorsPresent = present ? 1 : 0; }
    // The current blend object is forgotten, so the next ApplyBlendState re-applies
    // (a target switch changes the colour mask it derives).
    void ForgetCurrentBlendState() { m_CurrentBlend = nullptr; }
    DeviceStateGLES& GetStateGLES() { return m_State; }
    const DeviceStateGLES& GetStateGLES() const { return m_State; }
    const StateMirrorsGLES20& GetMirrors() const { return m_Mirrors; }
    GpuProgram* GetCurrentGpuProgram() const { return m_CurrentProgram; }

protected:
    // --- What each OpenGL ES version does its own way ---
    // Mirrors of the derived device (targets, immediate mode, vertex
    // attributes) become unknown; the last step of ResetGlesStateCache.
    virtual void ResetBackEndState() = 0;
    // Before a clear: the target is made current; false when it has no colour buffer.
    virtual bool PrepareTargetForClear() = 0;
    // Whether the current target has a colour buffer and is multisampled (for the blend write mask).
    virtual bool TargetHasColor() const = 0;
    virtual bool TargetIsMultisampled() const { return false; }
    // The rectangles reach GL at once (3.0) or with the next target switch (2.0).
    virtual void SendViewport(int x, int y, int width, int height) = 0;
    virtual void SendScissor(int x, int y, int width, int height) = 0;
    // Runs first in PrepareDrawCall.
    virtual void BeforeDrawPreparation() {}
    virtual FixedFunctionProgramCache& FixedFunctionCache() = 0;

    // The immediate-mode vertex being built, as the derived device lays it out.
    struct ImmediateVertexView
    {
        float* position;
        float* normal;
        uint8_t* color; // red first
        float* texCoords; // (s, t, r) per set
        int texCoordSets; // what ImmModeTexCoordAllSlots fills
    };
    virtual ImmediateVertexView CurrentImmediateVertex() = 0;
    virtual int ImmediateVertexCount() const = 0;
    // Appends a copy of the current vertex; Clear empties the batch.
    virtual void AppendImmediateVertex() = 0;
    virtual void ClearImmediateVertices() = 0;
    // 0 triangles, 1 triangle strip, 2 quads, 3 lines.
    int m_ImmediateMode = 0;

    uint32_t CompareFunction(int index) const;
    // glActiveTexture through the state record's mirror.
    void SelectUnit(int unit);
    void SetGenGroupBits(int unit, const TextureUnitStateGLES& record);
    void ClearGenGroupBits(int unit);

    // Index 0 of the compare table: what a function of 0 maps to (the test
    // is off then, so only stencil functions ever send it).
    uint32_t m_CompareOff = 0;

    DeviceStateGLES m_State;
    StateMirrorsGLES20 m_Mirrors;
    // bound: bit i set when built-in entry i of the layout is read (BoundBuiltinEntries).
    void ApplyMatricesForDraw(const GpuProgramParamLayout& layout, UniformValueCache& uniforms, uint32_t bound);
    // Every entry but the MVP.
    void ApplyOtherMatricesForDraw(const GpuProgramParamLayout& layout, UniformValueCache& uniforms, uint32_t bound);
    // ApplyBlendState for an object or reference other than the current ones.
    void ApplyOtherBlendState(const BlendStateGLES20* state, float alphaRef);
    // The fixed-function program for the current state: the one the last draw
    // used when nothing its key is built from has changed since, else the
    // cache's (then made current).
    // reused: the last draw's program, the one m_LastMVPBlock describes.
    FixedFunctionProgramGLES& FixedFunctionProgramForDraw(uint32_t& boundBuiltins, bool& reused);
    // The program from the key built afresh, remembered for reuse where it may be (units: the units compared).
    FixedFunctionProgramGLES& BuildFixedFunctionProgramForDraw(uint32_t& boundBuiltins, int units);
    void TextureMatrixForDraw(int unit, Matrix4x4f& out) const;
    void UpdateWorldView() const;


    // Transforms; the view matrix, device projection and view-projection
    // live in the base device's built-in matrices.
    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_TransformDirty = 7; // bit 0 world, bit 1 view, bit 2 projection
    // The last view and projection assigned were exactly the identity (the
    // device leaves the projection unflipped): their products are copies.
    bool m_ViewIsIdentity = false;
    bool m_ProjectionIsIdentity = false;

    // Fixed-function inputs beside those of DeviceStateGLES.
    int m_ColorMaterialMode = -1;
    int m_NormalizationMode = -1;
    bool m_MirroredWinding = false;
    bool m_RevertBackfacing = false;
    float m_MaterialAmbient[4], m_MaterialDiffuse[4], m_MaterialSpecular[4], m_MaterialEmissive[4];
    float m_FFAmbient[4];
    float m_Shininess[4];
    float m_ConstantColor[4];

    int m_Viewport[4] = {};
    int m_Scissor[4] = {};

    // Programs.
    GpuProgram* m_CurrentProgram = nullptr;
    GpuProgramParamLayout* m_CurrentLayout = nullptr;
    std::vector<uint8_t> m_ParamValues;
    int m_ParamByteCount = 0;
    std::vector<uint8_t> m_GatherScratch; // SetShadersMainThread's packed values

    // Render-state objects, one per distinct description, owned for the device's life.
    std::map<StateDescKey<GfxBlendStateDesc>, BlendStateGLES20*> m_BlendStates;
    std::map<StateDescKey<GfxDepthStateDesc>, DepthStateGLES20*> m_DepthStates;
    std::map<StateDescKey<GfxStencilStateDesc>, StencilStateGLES20*> m_StencilStates;
    std::map<StateDescKey<GfxRasterStateDesc>, RasterStateGLES20*> m_RasterStates;
    const BlendStateGLES20* m_CurrentBlend = nullptr;
    const DepthStateGLES20* m_CurrentDepth = nullptr;
    const StencilStateGLES20* m_CurrentStencil = nullptr;
    const RasterStateGLES20* m_CurrentRaster = nullptr;

    // What the fixed-function key of the last draw was built from (all but
    // the texture units), gathered so that one comparison tells whether the
    // next draw's key would be the same.
    struct FixedFunctionKeyInputs
    {
        uint8_t flags[4]; // lighting, separate specular, colour material, vertex colours
        int32_t lightCount;
        int32_t lightTypes[8];
        int32_t activeTextureUnitCount, alphaTestFunction, topology, fogMode, qcomAlphaTest;
        // Not a key input: equal to the program's name, its glUseProgram is not due.
        int32_t currentProgram;
    };
    void GatherFixedFunctionKeyInputs(FixedFunctionKeyInputs& inputs) const;
    // Whether what GatherFixedFunctionKeyInputs would gather now equals m_LastKeyInputs.
    bool SameFixedFunctionKeyInputs() const;
    FixedFunctionKeyInputs m_LastKeyInputs{};
    TextureUnitStateGLES m_LastKeyUnits[kFixedFunctionUnits];
    FixedFunctionProgramGLES* m_LastFixedFunctionProgram = nullptr; // null: none to reuse
    uint32_t m_LastBoundBuiltins = 0; // its layout's, which linking fixed
    uint32_t m_LastFixedFunctionGeneration = 0;
    // Where that program's MVP goes among the state record's uniform blocks,
    // found when it was remembered, so a draw reusing it writes the matrix
    // without looking the block up; index -1: through the general upload.
    struct RememberedMVPBlock
    {
        int32_t index = -1;
        int32_t bindingPoint = -1; // -1: none to set
        int32_t offset = 0;
        uint32_t generation = 0; // the uniform-block table's
    };
    RememberedMVPBlock m_LastMVPBlock;
    void RememberMVPBlock(const GpuProgramParamLayout& layout, uint32_t bound);
};
