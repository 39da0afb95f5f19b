// Transforms, fixed-function state and per-draw constants of the Metal
// device: Metal has no fixed-function pipeline or built-in uniforms, so the
// device keeps both itself and writes them into each draw's constant block.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/gfxutil/CombinerDescriptor.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/gles/FixedFunctionKey.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/metal/FixedFunctionMetalShader.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/metal/MetalPassState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// Gathers matrices, texture units, lights, material and fog as they are set, and marks the
// fixed-function key dirty when the choice of programs may change. FixedFunctionSetup builds that
// key, finds or compiles the two programs in process-wide caches and starts a new chain of
// constant blocks. PrepareDrawCall serves bound and fixed-function programs alike: it writes
// matrices into the current block, binds it, applies queued per-object properties and commits.
// Each block starts as a copy of the last, so marks record what the chain already holds; code that
// starts a new chain must clear them.
struct MetalTextureCombiners : TextureCombinersHandle
{
    uint32_t texGens = 0xFFFFFFFFu; // 4 bits a combiner, 15 = none given
};

// Process-wide: programs are shared by every draw with an equal key side.
struct FFMetalProgramCaches
{
    // The two maps order the same key type differently, so a key can be present in one and absent
    // from the other. A value may be null when its program could not be made.
    std::map<FixedFunctionKey, GpuProgramMetal*, FixedFunctionVertexOrder> vertex;
    std::map<FixedFunctionKey, GpuProgramMetal*, FixedFunctionFragmentOrder> fragment;
    // Shared by all fixed-function programs, whatever their key. The device keeps pointers to both
    // layouts in m_StageLayouts, so they must stay where they are.
    GpuProgramParamLayout vertexLayout;
    GpuProgramParamLayout fragmentLayout;
    bool layoutsBuilt = false;
    // Per stage, the vector members as runs: `count` built-in vectors from
    // `builtin` on at consecutive 16-byte positions from `offset` (the light
    // arrays are one run), so each draw copies a few spans. `lit`: only
    // programs of a key with lighting on read them (ambient, material, lights).
    struct VectorSlot
    {
        uint32_t offset;
        int builtin;
        int count;
        bool lit;
    };
    // Room for the runs of the vertex uniform table. A table that yields more than 53 needs a
    // larger array here, as the 5 below must cover the fragment table.
    VectorSlot vertexVectors[53];
    int vertexVectorCount = 0;
    VectorSlot fragmentVectors[5];
    int fragmentVectorCount = 0;

    // The caches own their programs. Null entries need no test, as delete ignores null.
    ~FFMetalProgramCaches()
    {
        for (auto& entry : vertex)
            delete entry.second;
        for (auto& entry : fragment)
            delete entry.second;
    }
};

// Built on the first call, which C++ makes once even with several threads, and destroyed at
// process exit.
FFMetalProgramCaches& FFMetalCaches()
{
    static FFMetalProgramCaches caches;
    return caches;
}

// Enters each member in the layout and gathers the built-in vectors as runs for
// WriteFixedFunctionConstants. Matrices form no runs: PrepareDrawCall writes them through the
// layout's table of built-in entries.
void BuildFFMetalLayout(GpuProgramParamLayout& layout, const char* bufferName, const FixedFunctionMetalUniform* members,
                        int count, uint32_t size, FFMetalProgramCaches::VectorSlot* vectors, int& vectorCount)
{
    const int buffer = layout.AddConstantBuffer(bufferName, int(size), 0);
    vectorCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const FixedFunctionMetalUniform& m = members[i];
        if (std::strcmp(m.type, "float4x4") == 0)
            layout.AddMatrixParam(int(m.offset), kShaderParamFloat, m.builtin, 4, 4, buffer, nullptr);
        else
        {
            layout.AddVectorParam(int(m.offset), kShaderParamFloat, 4, m.builtin, buffer, nullptr);
            int index = -1;
            // A vector that is not a known built-in stays in the layout but gets no run, so the
            // per-draw copy leaves it alone.
            if (!FindBuiltinVectorParam(m.builtin, index))
                continue;
            // Indices 110 to 114 are the material colours and shininess that
            // WriteFixedFunctionConstants sets while lighting is on.
            const bool lit = index <= kShaderVecLightModelAmbient || (index >= 110 && index <= 114);
            // A member joins the last run when its offset, its built-in index and its lit mark all
            // continue it. Vector 5 at offset 64 followed by vector 6 at offset 80 makes one run
            // of two; a gap in either number starts another.
            FFMetalProgramCaches::VectorSlot* last = vectorCount > 0 ? &vectors[vectorCount - 1] : nullptr;
            if (last != nullptr && m.offset == last->offset + 16u * uint32_t(last->count) &&
                index == last->builtin + last->count && lit == last->lit)
                ++last->count;
            else
                vectors[vectorCount++] = {m.offset, index, 1, lit};
        }
    }
    // Sealed after the last member, as nothing may be added from then on.
    layout.SortAndSeal();
}

void BuildFixedFunctionUniformLayouts()
{
    FFMetalProgramCaches& caches = FFMetalCaches();
    // The layouts do not depend on any key, so they are built once per process, and later calls
    // return here.
    if (caches.layoutsBuilt)
        return;
    caches.layoutsBuilt = true;
    int count = 0;
    const FixedFunctionMetalUniform* vertex = FixedFunctionMetalVertexUniforms(count);
    BuildFFMetalLayout(caches.vertexLayout, "ffpMtlVProgUniform", vertex, count, kFixedFunctionMetalVertexUniformBytes,
                       caches.vertexVectors, caches.vertexVectorCount);
    const FixedFunctionMetalUniform* fragment = FixedFunctionMetalFragmentUniforms(count);
    BuildFFMetalLayout(caches.fragmentLayout, "ffpMtlFShaderUniform", fragment, count,
                       kFixedFunctionMetalFragmentUniformBytes, caches.fragmentVectors, caches.fragmentVectorCount);
}

// The bit index must stay below 32; callers pass a texture unit that was already checked.
void SetMetalMaskBit(uint32_t& mask, int bit, bool on)
{
    mask = on ? (mask | (1u << bit)) : (mask & ~(1u << bit));
}

Matrix4x4f MetalMatrixFrom(const float m[16])
{
    Matrix4x4f result;
    std::memcpy(result.GetPtr(), m, 64);
    return result;
}

// Bytes a per-object entry writes: a matrix, or the scale vector's components.
uint32_t BuiltinEntryBytes(int entry, const BuiltinShaderParamIndices::Entry& e)
{
    // A scale entry with three rows takes 12 bytes and one with four 16. Rows outside 0 to 4 are
    // clamped, so the size stays within one vector.
    return entry == BuiltinShaderParamIndices::kScaleEntry ? uint32_t(std::clamp(int(e.rows), 0, 4)) * 4 : 64;
}

// The translation column and the bottom row stay as they are, so the object's position is not
// scaled with its axes.
void ScaleUpper3x3(Matrix4x4f& m, float s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= s;
}
} // namespace

// ---- Texture units -----------------------------------------------------------

void TextureUnitStateMetal::Reset()
{
    // A matrix as constructed serves as the identity here and in the other methods.
    Matrix4x4f identityMatrix;
    std::memcpy(matrix, identityMatrix.GetPtr(), sizeof matrix);
    std::fill(envColor, envColor + 4, -1.0f);
    colorCombiner = -1;
    alphaCombiner = -1;
    dimension = 0;
    // 255 is none of the modes WriteTextureMatrix knows, so a unit needs a mode from SetTexGen
    // before it counts as in use.
    texGen = 255;
    identity = 1;
    projective = 0;
    groupA = 0;
    groupB = 0;
}

// Sorts the mode into two groups: 2 and 3 belong to group A, 1, 4 and 5 to group B, and 0 to
// neither. The device mirrors both as bit masks over the units.
void TextureUnitStateMetal::SetTexGen(int mode)
{
    if (mode == 2)
    {
        groupA = 1;
        groupB = 0;
    }
    else
    {
        groupA = mode == 3;
        groupB = mode == 1 || mode == 4 || mode == 5;
    }
    texGen = uint8_t(mode);
}

// ---- Transforms ----------------------------------------------------------------

void GfxDeviceMetal::AssignWorldMatrix(const float matrix[16])
{
    std::memcpy(m_World.GetPtr(), matrix, 64);
    // The product with the view is put off until somebody reads it, so several world changes
    // between draws cost one multiplication.
    m_TransformDirty |= 1;
}

void GfxDeviceMetal::AssignViewMatrix(const float matrix[16])
{
    // Marks both world and view as changed, since the world matrix is reset below as well.
    m_TransformDirty |= 3;
    std::memcpy(m_View.GetPtr(), matrix, 64);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, m_View);
    // Built from the projection current at this moment. Set the projection first and the view
    // after it, because AssignProjectionMatrix does not refresh this product.
    Matrix4x4f viewProjection = m_DeviceProjection;
    viewProjection *= m_View;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, viewProjection);
    // Setting the view drops the object's transform, so the world matrix has to be assigned after
    // the view.
    m_World.SetIdentity();
}

void GfxDeviceMetal::AssignProjectionMatrix(const float matrix[16])
{
    std::memcpy(m_Projection.GetPtr(), matrix, 64);
    // Two copies are kept: m_Projection as it was given, for reading back, and m_DeviceProjection
    // for the shaders.
    std::memcpy(m_DeviceProjection.GetPtr(), matrix, 64);
    // Converts the copy in place for the clip space and flip in force now.
    CalculateDeviceProjectionMatrix(m_DeviceProjection.GetPtr(), m_UsesOpenGLClipSpace, m_ProjectionYFlip);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, m_DeviceProjection);
    m_TransformDirty |= 4;
}

void GfxDeviceMetal::ReadWorldViewMatrix(float outMatrix[16]) const
{
    // Bits 1 and 2 mean that world or view changed. The product is made here on demand, although
    // the method is const, and PrepareDrawCall then finds the bits clear and uses the same result.
    if (m_TransformDirty & 3)
    {
        m_WorldView = m_View;
        m_WorldView *= m_World;
        m_TransformDirty &= ~3u;
    }
    std::memcpy(outMatrix, m_WorldView.GetPtr(), 64);
}

void GfxDeviceMetal::ReadWorldMatrix(float outMatrix[16]) const { std::memcpy(outMatrix, m_World.GetPtr(), 64); }
void GfxDeviceMetal::ReadViewMatrix(float outMatrix[16]) const { std::memcpy(outMatrix, m_View.GetPtr(), 64); }
void GfxDeviceMetal::ReadProjectionMatrix(float outMatrix[16]) const
{
    std::memcpy(outMatrix, m_Projection.GetPtr(), 64);
}
// The converted projection that the shaders get, while ReadProjectionMatrix returns the one the
// caller set.
void GfxDeviceMetal::ReadDeviceProjectionMatrix(float outMatrix[16]) const
{
    std::memcpy(outMatrix, m_DeviceProjection.GetPtr(), 64);
}

void GfxDeviceMetal::AssignNormalizationAndWinding(int normalization, bool mirrored)
{
    // Needs no dirty flag, because PrepareDrawCall reads it at each draw; mode 1 makes it apply
    // the instance scale to normals and inverses.
    m_Normalization = normalization;
    // Mirroring reverses the winding of the triangles, so the raster state is sent again, but just
    // on a real change.
    if (uint8_t(mirrored) != m_MirroredWinding)
    {
        m_MirroredWinding = mirrored;
        m_RasterDirty = 1;
    }
}

// ---- Fixed-function state --------------------------------------------------------

void GfxDeviceMetal::AssignFixedFunctionLighting(uint8_t on, uint8_t separateSpecular, int colorMaterial)
{
    m_Lighting = on;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterial = colorMaterial;
    // Raised without comparing: if the values turn out equal, FixedFunctionSetup sees an identical
    // key and keeps the programs.
    m_FixedFunctionKeyDirty = 1;
}

void GfxDeviceMetal::ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse,
                                         const ColorRGBAf& specular, const ColorRGBAf& emissive, float shininess)
{
    // Stored as ambient, diffuse, specular, emission. Alpha is taken from the diffuse colour alone
    // and is 1 in the others.
    const float values[4][4] = {{ambient.r, ambient.g, ambient.b, 1.0f},
                                {diffuse.r, diffuse.g, diffuse.b, diffuse.a},
                                {specular.r, specular.g, specular.b, 1.0f},
                                {emissive.r, emissive.g, emissive.b, 1.0f}};
    std::memcpy(m_Material, values, sizeof values);
    // Maps 0 to 1 onto an exponent from 0 to 128 and limits both ends: 0.5 gives 64, 2 gives 128
    // and -1 gives 0.
    m_Shininess = std::max(0.0f, 128.0f * std::min(shininess, 1.0f));
}

// The colour is a value the programs read and does not select them, so the key stays clean.
void GfxDeviceMetal::ApplyConstantColor(const ColorRGBAf& color)
{
    const float value[4] = {color.r, color.g, color.b, color.a};
    SetBuiltinVectorIfChanged(kShaderVecFFColor, value);
}

TextureCombinersHandle* GfxDeviceMetal::MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                             const Tintwork::PropertySheet*, bool, bool)
{
    // Null tells the caller that this set cannot be used: the count is out of range or the
    // descriptions are missing.
    if (count < 0 || count > kMaxUnits || (count > 0 && envs == nullptr))
        return nullptr;
    // The fragment uniforms hold constant colours for units 0-3 only: a set
    // that gives a later unit one could not compile.
    for (int i = kFixedFunctionMetalConstantColorUnits; i < count; ++i)
        if (CombinerUsesConstantColor(envs[i].colorCombiner) || CombinerUsesConstantColor(envs[i].alphaCombiner))
            return nullptr;
    MetalTextureCombiners* combiners = new MetalTextureCombiners();
    combiners->count = count;
    // The array is kept by address and not copied, so it must live as long as the handle.
    combiners->envs = envs;
    return combiners;
}

// Takes the pointer by reference and clears it, so a second release deletes null and does nothing.
void GfxDeviceMetal::ReleaseTextureCombiners(TextureCombinersHandle*& combiners)
{
    delete static_cast<MetalTextureCombiners*>(combiners);
    combiners = nullptr;
}

// Resolves texture, matrix and colour names through the property sheet into plain records, then
// hands over to the client path, so both ways of applying a set end in the same code.
void GfxDeviceMetal::ApplyTextureCombiners(TextureCombinersHandle* combiners, const Tintwork::PropertySheet* sheet)
{
    if (combiners == nullptr)
        return;
    const MetalTextureCombiners& set = *static_cast<MetalTextureCombiners*>(combiners);
    const int count = std::min(set.count, int(kMaxUnits));
    TextureBindingRecord bindings[kMaxUnits];
    ColorRGBAf colors[kMaxUnits];
    Tintwork::PropertySource source;
    for (int i = 0; i < count; ++i)
    {
        const ShaderTextureEnv& env = set.envs[i];
        TextureBindingRecord& record = bindings[i];
        std::memset(&record, 0, sizeof record);
        // The record starts as a 2D texture with an identity matrix. A name the sheet does not
        // have, or a null sheet, leaves these defaults with texture ID 0.
        record.flags = TextureBindingRecord::kIdentityMatrix | kTexDim2D;
        Matrix4x4f identity;
        std::memcpy(record.matrix, identity.GetPtr(), sizeof record.matrix);
        const TexturePropertyEntry* entry =
            sheet != nullptr ? sheet->LookupTexture(env.textureName, TexturePropertyEntry::kAnyDimension, source)
                             : nullptr;
        if (entry != nullptr)
            entry->PrepareBinding(i, env.matrixName, sheet, &record);
        // Each unit has four bits. With texGens 0xFFFFFF3F unit 1 reads 3 and overrides the mode
        // in its record, while unit 0 reads 15 and keeps what PrepareBinding left.
        const uint32_t texGen = (set.texGens >> (4 * i)) & 0xF;
        if (texGen != 0xF)
            record.flags = (record.flags & ~TextureBindingRecord::kTexGenMask) |
                           (texGen << TextureBindingRecord::kTexGenShift);

        float channels[4];
        // A colour given as one vector property wins. Otherwise each of the four channels is
        // looked up on its own and falls back to the literal value in the description.
        const Vector4f* vector = env.constantColorName.index != -1 && sheet != nullptr
                                     ? sheet->LookupVector(env.constantColorName, source)
                                     : nullptr;
        if (vector != nullptr)
            channels[0] = vector->x, channels[1] = vector->y, channels[2] = vector->z, channels[3] = vector->w;
        else
            for (int c = 0; c < 4; ++c)
            {
                const GfxPropertyRef& ref = env.constantColor[c];
                const float* value = ref.name == -1 || sheet == nullptr
                                         ? nullptr
                                         : sheet->LookupFloat(FastPropertyName(ref.name), source);
                channels[c] = value != nullptr ? *value : ref.value;
            }
        colors[i] = ColorRGBAf(channels[0], channels[1], channels[2], channels[3]);
    }
    // A copy on the stack carries the limited count, so the caller's set stays unchanged. It is
    // needed just for the duration of the call below.
    MetalTextureCombiners clamped = set;
    clamped.count = count;
    ApplyTextureCombinersFromClient(&clamped, bindings, colors);
}

void GfxDeviceMetal::ApplyTextureCombinersFromClient(TextureCombinersHandle* combiners,
                                                     const TextureBindingRecord* textures,
                                                     const ColorRGBAf* constantColors)
{
    if (combiners == nullptr)
        return;
    // The device holds eight units; larger sets would run past them.
    const int units = std::min({combiners->count, GetGfxCaps().maxTextureUnits, int(kMaxUnits)});
    // A negative count becomes 0, which leaves no unit in use and clears all group bits below.
    m_UnitCount = std::max(units, 0);
    m_FixedFunctionKeyDirty = 1;
    for (int j = 0; j < m_UnitCount; ++j)
    {
        const TextureBindingRecord& record = textures[j];
        const int dimension = int(record.flags & TextureBindingRecord::kDimensionMask);
        // The unit number serves as both texture and sampler index in the fragment stage.
        BindTexture(kShaderStageFragment, j, j, record.textureID, dimension, record.mipBias);
        const int texGen = int((record.flags & TextureBindingRecord::kTexGenMask) >> TextureBindingRecord::kTexGenShift);
        // Also sets the unit's texgen mode, identity and projective marks; the lines after it fill
        // in the colour, combiners and dimension.
        ApplyTextureTransform(j, dimension, texGen, (record.flags & TextureBindingRecord::kIdentityMatrix) != 0,
                              record.matrix);
        TextureUnitStateMetal& unit = m_Units[j];
        const ColorRGBAf& color = constantColors[j];
        unit.envColor[0] = color.r, unit.envColor[1] = color.g, unit.envColor[2] = color.b, unit.envColor[3] = color.a;
        unit.colorCombiner = int32_t(combiners->envs[j].colorCombiner);
        unit.alphaCombiner = int32_t(combiners->envs[j].alphaCombiner);
        unit.dimension = uint8_t(dimension);
    }
    // Units left over from a larger set must drop out of the masks, since AnyTexSlotUsesGenGroupA
    // and its group B twin test the whole mask without looking at m_UnitCount.
    for (int j = m_UnitCount; j < kMaxUnits; ++j)
    {
        SetMetalMaskBit(m_GroupAMask, j, false);
        SetMetalMaskBit(m_GroupBMask, j, false);
    }
}

void GfxDeviceMetal::ApplyTextureTransform(int unitIndex, int dimension, int texGen, bool identity,
                                           const float matrix[16])
{
    // The index selects an array element and a mask bit, so it is checked before either is used.
    if (unitIndex < 0 || unitIndex >= kMaxUnits)
        return;
    TextureUnitStateMetal& unit = m_Units[unitIndex];
    m_FixedFunctionKeyDirty = 1;
    unit.SetTexGen(texGen);
    // The matrix is stored even when it is the identity, because mode 3 multiplies it with the
    // world-view matrix without asking.
    if (identity || matrix == nullptr)
    {
        Matrix4x4f identityMatrix;
        std::memcpy(unit.matrix, identityMatrix.GetPtr(), 64);
    }
    else
        std::memcpy(unit.matrix, matrix, 64);
    unit.identity = identity;
    unit.projective = 0;
    // Elements 3, 7, 11 and 15 are the bottom row of a column-major matrix. Anything but 0, 0, 0,
    // 1 there makes the fourth coordinate vary, so the lookup must divide by it. A matrix with
    // element 11 at 1 is projective; a plain scale or offset is not. The mark is set for 2D
    // textures alone.
    if (dimension == kTexDim2D && !identity && matrix != nullptr)
        unit.projective = !(matrix[3] == 0.0f && matrix[7] == 0.0f && matrix[11] == 0.0f && matrix[15] == 1.0f);
    SetMetalMaskBit(m_GroupAMask, unitIndex, unit.groupA != 0);
    SetMetalMaskBit(m_GroupBMask, unitIndex, unit.groupB != 0);
}

// The count is tested because units beyond it keep the group values of an earlier, larger set.
bool GfxDeviceMetal::TexSlotUsesGenGroupA(int unit) const
{
    if (unit < 0 || unit >= m_UnitCount || m_StagePrograms[kShaderStageVertex] != nullptr)
        return false;
    return m_Units[unit].groupA != 0;
}

bool GfxDeviceMetal::TexSlotUsesGenGroupB(int unit) const
{
    if (unit < 0 || unit >= m_UnitCount || m_StagePrograms[kShaderStageVertex] != nullptr)
        return false;
    return m_Units[unit].groupB != 0;
}

bool GfxDeviceMetal::AnyTexSlotUsesGenGroupA() const
{
    return m_GroupAMask != 0 && m_StagePrograms[kShaderStageVertex] == nullptr;
}

bool GfxDeviceMetal::AnyTexSlotUsesGenGroupB() const
{
    return m_GroupBMask != 0 && m_StagePrograms[kShaderStageVertex] == nullptr;
}

// ---- Programs and lights -------------------------------------------------------

bool GfxDeviceMetal::HasProgramForStage(int stage) const
{
    // Answers for programs that were bound. Fixed-function programs chosen for a draw do not
    // count, as they are placed in m_StagePrograms alone.
    return stage >= 0 && stage < kShaderStageCount && m_BoundPrograms[stage] != nullptr;
}

void GfxDeviceMetal::ReleaseGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // Pipelines (fog variants too), the last-pipeline shortcut and the stage
    // bindings know the program by its address: a program made later at the
    // same address must find none of them. Failed keys of other programs stay.
    auto names = [program](const PipelineStateKey& key) {
        return static_cast<const GpuProgram*>(key.vertexProgram) == program ||
               static_cast<const GpuProgram*>(key.fragmentProgram) == program;
    };
    for (auto entry = m_PipelineCache.begin(); entry != m_PipelineCache.end();)
    {
        if (!names(entry->first))
        {
            ++entry;
            continue;
        }
        if (entry->second != nullptr)
        {
            // m_CurrentPipeline is compared by address too. Left in place, it could match a later
            // pipeline at the same address and the encoder would not be told of the new one.
            if (entry->second == m_CurrentPipeline)
                m_CurrentPipeline = nullptr;
            entry->second->release();
        }
        // erase returns the next entry, so the loop moves on without touching the removed one.
        entry = m_PipelineCache.erase(entry);
    }
    if (m_LastPipelineValid && names(m_LastPipelineKey))
    {
        m_LastPipelineValid = false;
        m_LastPipeline = nullptr;
    }
    // Bound and stage programs are tested separately, as the two arrays can hold different
    // programs for the same stage.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (m_BoundPrograms[stage] == program)
            m_BoundPrograms[stage] = nullptr;
        if (m_StagePrograms[stage] != program)
            continue;
        // The stage's layout and built-in plan came with the program's binding.
        m_StagePrograms[stage] = nullptr;
        m_StageLayouts[stage] = nullptr;
        m_StageParamIndices[stage] = nullptr;
        m_EntryPlans[stage] = StageEntryPlan();
    }
    // Deleted last: the comparisons above need the address to still belong to this program.
    delete program;
}

void GfxDeviceMetal::SwitchOffLightsFrom(int firstLight)
{
    const int maxLights = std::min(GetGfxCaps().maxLights, int(kMaxLights));
    // The light count is set here and not in AssignLight, so after assigning lights 0 and 1 the
    // caller has to pass 2 for them to take part.
    m_LightCount = std::clamp(firstLight, 0, maxLights);
    m_FixedFunctionKeyDirty = 1;
    // The remaining slots get a black colour and a direction along z. With a limit of 8 and a
    // first light of 2, slots 2 to 7 are overwritten, so a program that reads them adds nothing
    // from old lights.
    for (int i = m_LightCount; i < maxLights; ++i)
    {
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + i, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

void GfxDeviceMetal::AssignLight(int index, const GfxVertexLight& light)
{
    if (index < 0 || index >= std::min(GetGfxCaps().maxLights, int(kMaxLights)))
        return;
    // The type goes into the key because programs are generated for it; colour and position are
    // values stored by the call below.
    m_LightTypes[index] = light.type;
    m_FixedFunctionKeyDirty = 1;
    StoreFixedFunctionLight(index, light);
}

void GfxDeviceMetal::AssignAmbient(const ColorRGBAf& color)
{
    // Ambient light is a value and not a choice of program, so the key is not marked.
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(color.r, color.g, color.b, color.a));
}

void GfxDeviceMetal::ApplyFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    m_FixedFunctionKeyDirty = 1;
    const float range = fog.end - fog.start;
    // For mode 1 the values make z * d + w fall from 1 at the start to 0 at the end. With start 10
    // and end 60, a is 0.02, z is -0.02 and w is 1.2, which gives 1 at distance 10 and 0 at 60. A
    // range of almost nothing leaves zeros and avoids the division.
    const float a = fog.mode == 1 && std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
    const float z = fog.mode == 1 ? -a : 0.0f;
    const float w = fog.mode == 1 ? a * fog.end : 0.0f;
    const float params[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, z, w};
    const float color[4] = {fog.color.r, fog.color.g, fog.color.b, fog.color.a};
    // The built-in vectors serve the fixed-function programs; the buffer entry below serves the
    // fog variants of bound programs.
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogColor, Vector4f(color[0], color[1], color[2], color[3]));
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogParams, Vector4f(params[0], params[1], params[2], params[3]));
    // An unchanged fog keeps its entry, so repeated calls do not use up the buffer.
    if (std::memcmp(params, m_LastFogParams, sizeof params) == 0 && std::memcmp(color, m_LastFogColor, sizeof color) == 0)
        return;
    std::memcpy(m_LastFogParams, params, sizeof params);
    std::memcpy(m_LastFogColor, color, sizeof color);
    // A new entry is taken and the last one is not overwritten, because draws already encoded
    // refer to it by offset and the GPU reads the buffer later. At the end of the buffer the
    // offset starts again at 0.
    m_FogWriteOffset += kFogEntryBytes;
    if (m_FogWriteOffset >= kFogBufferBytes)
        m_FogWriteOffset = 0;
    if (m_FogBuffer == nullptr)
        return;
    uint8_t* entry = static_cast<uint8_t*>(m_FogBuffer->contents()) + m_FogWriteOffset;
    std::memcpy(entry, params, sizeof params);
    uint16_t halves[4];
    for (int i = 0; i < 4; ++i)
        halves[i] = FloatToHalf(m_HalfTables, color[i]);
    // The colour is stored as four halves, 8 bytes at offset 16 of the entry, where the draw binds
    // it for the fragment stage.
    std::memcpy(entry + 16, halves, sizeof halves);
}

void GfxDeviceMetal::TurnOffFog()
{
    // Mode 0 selects no fog variant. The last entry and its compare values stay, so switching the
    // same fog on again writes nothing new to the buffer.
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
    m_FixedFunctionKeyDirty = 1;
}

// ---- Fixed-function programs ----------------------------------------------------

void GfxDeviceMetal::BuildFixedFunctionKey(FixedFunctionKey& key, const ShaderChannelBinding& binding) const
{
    // The key is later compared byte by byte, so padding and unused members must be zero.
    std::memset(&key, 0, sizeof key);
    uint16_t flags = m_Lighting ? kFFLighting : 0;
    // With lighting off the light members stay zero, so keys do not differ by lights that no
    // program would read.
    if (m_Lighting)
    {
        key.lightCount = uint8_t(std::clamp(m_LightCount, 0, int(kMaxLights)));
        // Starts as true, so a lit key with no lights also counts as all directional.
        bool allDirectional = true;
        for (int i = 0; i < key.lightCount; ++i)
        {
            // Four bits a light: type 1 in light 2 adds 1 << 8, or 0x100.
            key.lightTypes |= uint32_t(m_LightTypes[i] & 0xF) << (4 * i);
            allDirectional = allDirectional && m_LightTypes[i] == kGfxLightDirectional;
        }
        if (allDirectional)
            flags |= kFFAllLightsDirectional;
        if (m_SeparateSpecular)
            flags |= kFFSeparateSpecular;
        if (m_ColorMaterial == 1)
            flags |= kFFColorMaterialEmission;
        else if (m_ColorMaterial == 2)
            flags |= kFFColorMaterialAmbientDiffuse;
        else if (m_ColorMaterial != 0)
            LogString(kLogModeError, "Unsupported color material mode");
    }
    key.unitCount = uint8_t(std::clamp(m_UnitCount, 0, int(kMaxUnits)));
    for (int u = 0; u < key.unitCount; ++u)
    {
        const TextureUnitStateMetal& unit = m_Units[u];
        if (unit.dimension == kTexDimCube)
            key.cubeMask |= uint8_t(1u << u);
        key.colorCombiner[u] = uint32_t(unit.colorCombiner);
        key.alphaCombiner[u] = uint32_t(unit.alphaCombiner);
        key.texGen[u] = unit.texGen;
        // A unit needs its texture matrix when it has a non-identity one or generates coordinates.
        // Two bits are stored per unit, the lower for use and the upper for projective: a
        // projective unit 1 gives 3 << 2, or 12.
        const uint32_t uses = (unit.identity == 0 || unit.texGen != 0) ? 1u : 0u;
        key.texMatrixFlags |= (uses + 2u * unit.projective) << (2 * u);
    }
    // A mode with no formula (scripts may set any) is no fog: the generated
    // programs would otherwise carry fog values nothing computes.
    const int fogMode = m_FogParams.mode;
    key.fogMode = int8_t(fogMode >= 1 && fogMode <= 3 ? fogMode : 0);
    const int alphaFunc = m_CurrentBlend != nullptr ? m_CurrentBlend->desc.alphaTest : 0;
    // Alpha functions 0 and 8 both become 0, so draws that differ in nothing else share a program.
    key.alphaFunc = int8_t(alphaFunc == 0 || alphaFunc == 8 ? 0 : alphaFunc);
    key.flags = uint16_t(flags | BindingKeyFlags(binding));
}

// These are the key flags that depend on the draw's vertex layout and not on device state. They
// are kept apart so that FixedFunctionSetup can refresh them without building the whole key.
uint16_t GfxDeviceMetal::BindingKeyFlags(const ShaderChannelBinding& binding) const
{
    uint16_t flags = m_VertexColorBound ? 0 : kFFNoVertexColor;
    // Slot 0 is left out; a normal routed to any of slots 1 to 12 is enough.
    for (int slot = 1; slot <= 12; ++slot)
        if (binding.GetSourceForSlot(slot) == kShaderChannelNormal)
            return uint16_t(flags | kFFMetalHasNormal);
    return flags;
}

void GfxDeviceMetal::FixedFunctionSetup(const ShaderChannelBinding& binding)
{
    FixedFunctionKey key;
    bool sameKey;
    if (m_FixedFunctionKeyDirty)
    {
        BuildFixedFunctionKey(key, binding);
        // The dirty flag just says that something was set. This comparison finds out whether the
        // programs are really affected.
        sameKey = std::memcmp(&key, &m_FixedFunctionKey, sizeof key) == 0;
    }
    else
    {
        // Nothing the key reads changed since it was built but the draw's
        // own channel binding.
        const uint16_t flags =
            uint16_t((m_FixedFunctionKey.flags & ~(kFFNoVertexColor | kFFMetalHasNormal)) | BindingKeyFlags(binding));
        sameKey = flags == m_FixedFunctionKey.flags;
        if (!sameKey)
        {
            key = m_FixedFunctionKey;
            key.flags = flags;
        }
    }
    // Cleared once the key reflects the current state; a later setter raises it again.
    m_FixedFunctionKeyDirty = 0;
    // Draws with the key of the draw before keep its programs and block
    // layout (until a frame or a program bind starts another): only the
    // constants (lights, material, colours) are refreshed, as the built-in
    // values they come from may have been written in between.
    if (sameKey && m_StagePrograms[kShaderStageVertex] != nullptr && m_Ring.BlockSize() != 0 &&
        m_StagePrograms[kShaderStageVertex] == m_FixedFunctionPrograms[0] &&
        m_StagePrograms[kShaderStageFragment] == m_FixedFunctionPrograms[1])
    {
        // The chain of blocks holds every value since the set-up: what this
        // key's programs do not read need not be copied again.
        WriteFixedFunctionConstants((m_FixedFunctionKey.flags & kFFLighting) != 0, true);
        return;
    }
    // With a clean key the branch above did not fill the local copy when the flags matched, so it
    // is taken from the stored key before the caches are searched.
    if (sameKey)
        key = m_FixedFunctionKey;
    FFMetalProgramCaches& caches = FFMetalCaches();
    auto vertex = caches.vertex.find(key);
    auto fragment = caches.fragment.find(key);
    // The stages are cached on their own, so a change that concerns one side leaves the program of
    // the other in use. Three cases follow: both missing, just the vertex side, or just the
    // fragment side.
    if (vertex == caches.vertex.end() || fragment == caches.fragment.end())
    {
        if (vertex == caches.vertex.end() && fragment == caches.fragment.end())
        {
            // When both are missing, one source holds both functions and is compiled once.
            MTLLibrary* library =
                m_Device ? GpuProgramMetal::CompileMetalLibrary(*m_Device, GenerateFixedFunctionMetalSource(key))
                         : nullptr;
            GpuProgramMetal* vp = library ? GpuProgramMetal::CreateFromLibrary(*library, 1, "ffpMtlVProgMain") : nullptr;
            GpuProgramMetal* fp = library ? GpuProgramMetal::CreateFromLibrary(*library, 2, "ffpMtlFShaderMain") : nullptr;
            if (library)
                library->release();
            // A failed program is stored as null, so its source is not compiled again at each
            // draw. GetPipelineState makes no pipeline for a null program, and the draw is then
            // skipped.
            vertex = caches.vertex.emplace(key, vp).first;
            fragment = caches.fragment.emplace(key, fp).first;
        }
        else if (vertex == caches.vertex.end())
        {
            GpuProgramMetal* vp = m_Device ? GpuProgramMetal::CreateFromSource(
                                                 *m_Device, GenerateFixedFunctionMetalVertexSource(key), 1, "ffpMtlVProgMain")
                                           : nullptr;
            vertex = caches.vertex.emplace(key, vp).first;
        }
        else
        {
            GpuProgramMetal* fp = m_Device ? GpuProgramMetal::CreateFromSource(
                                                 *m_Device, GenerateFixedFunctionMetalFragmentSource(key), 2,
                                                 "ffpMtlFShaderMain")
                                           : nullptr;
            fragment = caches.fragment.emplace(key, fp).first;
        }
    }
    // m_BoundPrograms stays null, so the next draw comes through this method again and can react
    // to changed state.
    m_StagePrograms[kShaderStageVertex] = vertex->second;
    m_StagePrograms[kShaderStageFragment] = fragment->second;
    m_FixedFunctionKey = key;
    // Remembered to recognise at the next draw that the stages still hold this pair and not
    // programs bound in between.
    m_FixedFunctionPrograms[0] = vertex->second;
    m_FixedFunctionPrograms[1] = fragment->second;
    // Has to run before PrepareDrawCall reads the layouts that the device points to below.
    BuildFixedFunctionUniformLayouts();
    m_StageLayouts[kShaderStageVertex] = &caches.vertexLayout;
    m_StageLayouts[kShaderStageFragment] = &caches.fragmentLayout;
    // The plans belong to the layouts of the programs before and would give wrong positions.
    ForgetEntryPlans();

    // Other programs need another block layout, so the chain starts afresh, and the identity marks
    // of the old chain are cleared with it.
    m_Ring.StartBlocks();
    std::fill(std::begin(m_IdentityTexMatrices), std::end(m_IdentityTexMatrices), uint8_t(0));
    m_Ring.ReserveStage(kShaderStageVertex, kFixedFunctionMetalVertexUniformBytes);
    // The fragment stage reads its own 80-byte struct: reserving the vertex
    // size for it too would more than double each block, and 1,000 draws a
    // frame would then outgrow the ring every frame.
    m_Ring.ReserveStage(kShaderStageFragment, kFixedFunctionMetalFragmentUniformBytes);
    m_Ring.FinishBlocks();
    // Nothing has been written to the new chain yet, so all runs are copied, the lit ones
    // included, and the shortcut for unchanged values is off.
    WriteFixedFunctionConstants(true, false);
}

// Compares bits, not numbers: 0.0 and -0.0 count as different and cost one extra write, while a
// NaN with the same bits counts as unchanged.
void GfxDeviceMetal::SetBuiltinVectorIfChanged(int index, const float c[4])
{
    // An unchanged value written again would move the write count and cost
    // the next draw of the same key its copy.
    const Vector4f value(c[0], c[1], c[2], c[3]);
    const Vector4f& current = m_BuiltinParamValues.GetVectorParam(index);
    if (std::memcmp(&current, &value, sizeof value) != 0)
        m_BuiltinParamValues.SetVectorParam(index, value);
}

// Works in two steps: unit colours and material go from the device's members into the built-in
// vectors, then the runs are copied from those vectors into the current block.
void GfxDeviceMetal::WriteFixedFunctionConstants(bool litVectors, bool chainCurrent)
{
    for (int u = 0; u < m_UnitCount && u < kMaxUnits; ++u)
        SetBuiltinVectorIfChanged(kShaderVecTextureEnvColor0 + u, m_Units[u].envColor);
    // Without lighting no program of the key reads the material, and leaving it out keeps the
    // write count still.
    if (m_Lighting)
    {
        static const int kMaterialOrder[4] = {3, 0, 1, 2}; // emission, ambient, diffuse, specular
        // The block order starts with emission, so i = 0 writes m_Material[3] to vector 110 and i
        // = 3 writes the specular colour to vector 113.
        for (int i = 0; i < 4; ++i)
            SetBuiltinVectorIfChanged(110 + i, m_Material[kMaterialOrder[i]]);
        const float shininess[4] = {m_Shininess, m_Shininess, m_Shininess, m_Shininess};
        SetBuiltinVectorIfChanged(114, shininess);
    }
    // With no buffer to copy into, the chain cannot be said to hold the values, so the next call
    // must copy them.
    if (m_Ring.CurrentBuffer() == nullptr)
    {
        m_FixedFunctionCopyValid = false;
        return;
    }
    // Each draw's block starts as a copy of the one before (the ring copies
    // forward, into the next buffer too), so values copied once stay in the
    // chain until the built-in vectors are written again.
    const uint32_t writes = m_BuiltinParamValues.VectorWriteCount();
    // If nothing was written since the last copy, the block inherited the right values and the
    // copy is skipped.
    if (chainCurrent && m_FixedFunctionCopyValid && writes == m_FixedFunctionCopiedWrites)
        return;
    m_FixedFunctionCopiedWrites = writes;
    m_FixedFunctionCopyValid = true;
    const FFMetalProgramCaches& caches = FFMetalCaches();
    // Runs are short: fixed 16-byte copies beat a library call per run.
    auto copyRuns = [&](uint8_t* destination, const FFMetalProgramCaches::VectorSlot* runs, int count) {
        for (int i = 0; i < count; ++i)
        {
            // When lighting is off, runs for lights and material are passed over.
            if (!litVectors && runs[i].lit)
                continue;
            uint8_t* to = destination + runs[i].offset;
            for (int k = 0; k < runs[i].count; ++k)
                std::memcpy(to + 16 * k, &m_BuiltinParamValues.GetVectorParam(runs[i].builtin + k), 16);
        }
    };
    copyRuns(m_Ring.StageData(kShaderStageVertex), caches.vertexVectors, caches.vertexVectorCount);
    copyRuns(m_Ring.StageData(kShaderStageFragment), caches.fragmentVectors, caches.fragmentVectorCount);
}

// ---- Per-draw constants ----------------------------------------------------------

void GfxDeviceMetal::WriteTextureMatrix(int stage, int u, uint8_t* destination, const Matrix4x4f& worldView)
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const uint8_t bit = uint8_t(1u << u);
    // Units not in use still need a defined matrix, as a program may read one. It is written once
    // per chain and marked, and PrepareDrawCall then leaves the entry out.
    if (u >= m_UnitCount)
    {
        if (!(m_IdentityTexMatrices[stage] & bit))
            std::memcpy(destination, kIdentity, sizeof kIdentity);
        m_IdentityTexMatrices[stage] |= bit;
        return;
    }
    // This unit's own matrix replaces the identity, so if the unit falls out of use later the
    // identity must be written again.
    m_IdentityTexMatrices[stage] &= uint8_t(~bit);
    Matrix4x4f result;
    {
        const TextureUnitStateMetal& unit = m_Units[u];
        const Matrix4x4f unitMatrix = MetalMatrixFrom(unit.matrix);
        switch (unit.texGen)
        {
        case 3:
            // Mode 3 generates coordinates from eye-space positions: world-view takes the vertex
            // there first, then the unit's matrix applies.
            result = unitMatrix;
            result *= worldView;
            break;
        case 4:
        case 5:
        {
            // Modes 4 and 5 work on directions. The length of the first world axis is taken as the
            // object's scale and divided out: a scale of 2 gives a factor of 0.5. A zero axis
            // gives factor 1, so there is no division by zero. The translation is cleared, and the
            // unit's own matrix is not used.
            const Vector3f axis = m_World.GetAxis(0);
            const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            const float inverse = length > 0.0f ? 1.0f / length : 1.0f;
            result = worldView;
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 4; ++row)
                    result.Get(row, column) *= inverse;
            result.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
            break;
        }
        case 0:
        case 1:
        case 2:
            // With an identity unit the result keeps its constructed value, the identity.
            if (!unit.identity)
                result = unitMatrix;
            break;
        default:
            // The unit's matrix stands: an unknown mode has no generation to fold in.
            LogStringFormat(kLogModeError, 0, "Unknown TexGen mode %d", int(unit.texGen));
            result = unitMatrix;
            break;
        }
    }
    std::memcpy(destination, result.GetPtr(), 64);
}

// Needed whenever layouts or block sizes change; an empty plan names no table, so PrepareDrawCall
// builds it again.
void GfxDeviceMetal::ForgetEntryPlans()
{
    for (StageEntryPlan& plan : m_EntryPlans)
        plan = StageEntryPlan();
}

void GfxDeviceMetal::PrepareDrawCall()
{
    // Done once before the stages, as both may need the product; a draw with unchanged world and
    // view uses the last one.
    if (m_TransformDirty & 3)
    {
        m_WorldView = m_View;
        m_WorldView *= m_World;
        m_TransformDirty &= ~3u;
    }
    const Matrix4x4f& worldView = m_WorldView;
    // Has to come before the encoder is read, since it may open the pass that the encoder belongs
    // to.
    MetalEnsurePass();
    MTLRenderCommandEncoder* encoder = GetMetalPassState().encoder;
    const float s = m_BuiltinParamValues.GetInstanceScale().w;
    const bool rescale = m_Normalization == 1;
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_StagePrograms[stage] == nullptr || m_StageLayouts[stage] == nullptr)
            continue;
        const BuiltinShaderParamIndices& table = m_StageLayouts[stage]->GetBuiltinParams();
        m_StageParamIndices[stage] = &table;
        // Without a ring buffer there is nowhere to write; the stage has still recorded its table
        // above.
        if (m_Ring.CurrentBuffer() == nullptr)
            continue;
        StageEntryPlan& plan = m_EntryPlans[stage];
        const uint32_t stageBytes = m_Ring.StageSize(stage);
        // A plan holds for one table and one stage size. Draws with the same programs reuse it and
        // skip the range checks on each entry.
        if (plan.table != &table || plan.stageBytes != stageBytes)
        {
            plan = StageEntryPlan();
            plan.table = &table;
            plan.stageBytes = stageBytes;
            for (int entry = 0; entry < BuiltinShaderParamIndices::kEntryCount; ++entry)
            {
                // Positions come from programs' reflection: entries outside
                // the stage's constants are never written.
                const BuiltinShaderParamIndices::Entry& e = table.entries[entry];
                const uint32_t bytes = BuiltinEntryBytes(entry, e);
                if (!e.IsBound() || m_Ring.StageSpan(stage, e.shaderIndex, bytes) == nullptr)
                    continue;
                // One bit per entry, so the mask has room for 32 entries at most.
                plan.entries |= 1u << entry;
                plan.positions[entry] = uint32_t(e.shaderIndex);
                if (entry == BuiltinShaderParamIndices::kScaleEntry)
                    plan.scaleBytes = bytes;
            }
        }
        // An identity texture matrix already in this chain of blocks stays
        // there (each block starts as a copy of the last one).
        const uint32_t unitsInUse = (1u << std::clamp(m_UnitCount, 0, int(kMaxUnits))) - 1u;
        // Takes out the units whose identity is already in the chain. With two units in use
        // unitsInUse is 3, so marks for units 0 and 1 are ignored and their matrices written,
        // while marked units from 2 on are skipped.
        uint32_t bound =
            plan.entries & ~(uint32_t(m_IdentityTexMatrices[stage] & ~unitsInUse) << kShaderInstanceMatTexture0);
        uint8_t* const data = m_Ring.StageData(stage);
        // Clears the lowest set bit each time round, so just the bound entries are visited: a mask
        // of binary 1010 gives entry 1, then entry 3.
        for (; bound != 0; bound &= bound - 1)
        {
            const int entry = std::countr_zero(bound);
            uint8_t* at = data + plan.positions[entry];
            switch (entry)
            {
            case kShaderInstanceMatMVP:
            {
                Matrix4x4f m;
                // The device projection comes first and world-view second, so a vertex goes
                // through world-view and then into clip space.
                MultiplyMatrices4x4(&m_DeviceProjection, &worldView, &m);
                std::memcpy(at, m.GetPtr(), 64);
                break;
            }
            case kShaderInstanceMatMV: std::memcpy(at, worldView.GetPtr(), 64); break;
            case kShaderInstanceMatTransMV:
            {
                Matrix4x4f m = worldView;
                m.Transpose();
                std::memcpy(at, m.GetPtr(), 64);
                break;
            }
            case kShaderInstanceMatInvTransMV:
            {
                Matrix4x4f inverse;
                // With normalization mode 1 the axes are multiplied by the instance scale before
                // inverting. The inverse transpose keeps normals at right angles to surfaces whose
                // axes are scaled unequally.
                if (rescale)
                {
                    Matrix4x4f source = worldView;
                    ScaleUpper3x3(source, s);
                    Matrix4x4f::InvertAffinePart(source, inverse);
                }
                else
                    Matrix4x4f::InvertAffinePart(worldView, inverse);
                inverse.Transpose();
                std::memcpy(at, inverse.GetPtr(), 64);
                break;
            }
            case kShaderInstanceMatM: std::memcpy(at, m_World.GetPtr(), 64); break;
            case kShaderInstanceMatInvM:
            {
                Matrix4x4f inverse;
                if (rescale)
                {
                    // Scales a copy, because m_World itself must stay as it was assigned.
                    Matrix4x4f source = m_World;
                    ScaleUpper3x3(source, s);
                    Matrix4x4f::InvertAffinePart(source, inverse);
                }
                else
                    Matrix4x4f::InvertAffinePart(m_World, inverse);
                std::memcpy(at, inverse.GetPtr(), 64);
                break;
            }
            case kShaderInstanceMatNormalMatrix:
            {
                // Written in place: a copy changed element by element and
                // read back whole would wait on its own stores.
                if (rescale)
                {
                    Matrix4x4f m = worldView;
                    ScaleUpper3x3(m, s);
                    std::memcpy(at, m.GetPtr(), 64);
                }
                else
                    std::memcpy(at, worldView.GetPtr(), 64);
                const float origin[3] = {0.0f, 0.0f, 0.0f};
                // Offset 48 is the fourth column of the matrix. Its first three values are cleared
                // so that normals are turned but not moved; the last value stays.
                std::memcpy(at + 48, origin, sizeof origin);
                break;
            }
            case BuiltinShaderParamIndices::kScaleEntry:
            {
                const float scale[4] = {0.0f, 0.0f, 0.0f, s};
                // Copies as many components as the program declared. The scale itself is in the
                // fourth, so a program with fewer rows receives zeros.
                std::memcpy(at, scale, plan.scaleBytes);
                break;
            }
            // What is left are the texture matrices, whose entries follow one another, so the
            // difference gives the unit.
            default: WriteTextureMatrix(stage, entry - kShaderInstanceMatTexture0, at, worldView); break;
            }
        }
        if (encoder != nullptr)
            m_Ring.BindStage(stage, encoder);
    }
    // The queue is applied after the built-in values and before the commit, so the properties land
    // in this draw's block. It is cleared after both stages have seen it and does not reach the
    // next draw's queue.
    if (!m_PropertyBlockQueue.IsEmpty())
    {
        for (int stage = 1; stage < kShaderStageCount; ++stage)
            if (m_StagePrograms[stage] != nullptr && m_StageLayouts[stage] != nullptr)
                ApplyPerObjectProperties(stage);
        m_PropertyBlockQueue.Clear();
    }
    // Comes last, as the finished block is what the next draw's block is copied from.
    m_Ring.CommitDraw();
}

// The caller must have checked that the stage has a layout. Names the stage does not use are
// passed over, so one queue can serve both stages.
void GfxDeviceMetal::ApplyPerObjectProperties(int stage)
{
    GpuProgramParamLayout& layout = *m_StageLayouts[stage];
    for (const GfxPropertyBlockEntry& entry : m_PropertyBlockQueue.entries)
    {
        const float* values = m_PropertyBlockQueue.values.data() + entry.offset;
        const FastPropertyName name(entry.name);
        if (entry.texDim != 0)
        {
            if (const GpuProgramParamLayout::TextureParam* texture = layout.FindTextureParam(name, entry.texDim))
            {
                int32_t id;
                // The texture ID lies in the float array as raw bits; a copy of the bytes keeps it
                // whole where a conversion would change it.
                std::memcpy(&id, values, 4);
                float mipBias;
                const uint32_t infinity = 0x7F800000u;
                std::memcpy(&mipBias, &infinity, 4);
                BindTexture(stage, texture->m_Index, texture->m_SamplerIndex, id, entry.texDim, mipBias);
            }
            continue;
        }
        const GpuProgramParamLayout::ValueParam* param = layout.FindValueParam(name, nullptr);
        if (param == nullptr)
            continue;
        if (entry.rowCount == 4 && entry.colCount == 4)
            WriteMatrixParam(stage, false, param->m_Index, values);
        else
        {
            const int components = entry.rowCount * entry.colCount;
            // Values past the first are read for four-component entries. A single float therefore
            // becomes (x, 0, 0, 0), and nothing beyond its own storage is touched.
            const float v[4] = {values[0], components == 4 ? values[1] : 0.0f, components == 4 ? values[2] : 0.0f,
                                components == 4 ? values[3] : 0.0f};
            // How many components are written depends on the program's parameter and not on the
            // entry.
            WriteVectorParam(stage, param->m_Type, param->m_Index, v, param->m_ColCount);
        }
    }
}

void GfxDeviceMetal::WriteVectorParam(int stage, int type, int position, const float v[4], int count)
{
    const int n = std::clamp(count, 0, 4);
    // Types 3 and 4 take two bytes a component and the others four: three halves need 6 bytes,
    // three floats 12. A span outside the stage's constants comes back null, and nothing is
    // written.
    uint8_t* at = m_Ring.StageSpan(stage, position, uint32_t(n) * (type == 3 || type == 4 ? 2 : 4));
    if (at == nullptr)
        return;
    switch (type)
    {
    case 0: std::memcpy(at, v, size_t(n) * 4); break;
    case 3:
        for (int i = 0; i < n; ++i)
        {
            const uint16_t half = FloatToHalf(m_HalfTables, v[i]);
            std::memcpy(at + 2 * i, &half, 2);
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i)
        {
            // The fraction is cut off towards zero, so 2.9 becomes 2; the value must fit into 16
            // bits.
            const int16_t value = int16_t(v[i]);
            std::memcpy(at + 2 * i, &value, 2);
        }
        break;
    // The remaining types are stored as 32-bit integers, again with the fraction cut off.
    default:
        for (int i = 0; i < n; ++i)
        {
            const int32_t value = int32_t(v[i]);
            std::memcpy(at + 4 * i, &value, 4);
        }
        break;
    }
}

void GfxDeviceMetal::WriteMatrixParam(int stage, bool half, int position, const float m[16])
{
    // A half matrix takes 32 bytes, 16 values of two bytes each, and a float matrix 64. The span
    // is checked for the size really written.
    uint8_t* at = m_Ring.StageSpan(stage, position, half ? 32 : 64);
    if (at == nullptr)
        return;
    if (!half)
    {
        std::memcpy(at, m, 64);
        return;
    }
    for (int i = 0; i < 16; ++i)
    {
        const uint16_t value = FloatToHalf(m_HalfTables, m[i]);
        std::memcpy(at + 2 * i, &value, 2);
    }
}
