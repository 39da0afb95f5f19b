// IntermediateRenderer's set-up and the list of one-frame renderers.
#include "runtime/render/IntermediateRenderers.h"

#include "runtime/render/CullingGeometry.h"
#include "runtime/render/Renderer.h"
#include "runtime/shaders/Material.h"

namespace
{
// Scale classification tolerance: (1, 1, 1.000005) still counts as unscaled.
constexpr float kIntermediateScaleEpsilon = 1e-5f;

// Most draws are unscaled: their squared axis lengths settle kind 0 without
// the square roots. Lengths near the tolerance's edge take the full test.
bool IsUnscaled(const Matrix4x4f& m)
{
    constexpr float kLow = (1.0f - kIntermediateScaleEpsilon) * (1.0f - kIntermediateScaleEpsilon) + 1e-6f;
    constexpr float kHigh = (1.0f + kIntermediateScaleEpsilon) * (1.0f + kIntermediateScaleEpsilon) - 1e-6f;
    for (int c = 0; c < 3; ++c)
    {
        const float a = m.Get(0, c), b = m.Get(1, c), d = m.Get(2, c);
        const float squared = (a * a + b * b) + d * d;
        if (!(squared >= kLow && squared <= kHigh))
            return false;
    }
    return true;
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

IntermediateRenderer::~IntermediateRenderer()
{
    m_Visible = false;
    m_CustomProperties = nullptr;
}

Qorta::Material* IntermediateRenderer::ReadMaterial(int) const { return m_Material.Resolve(); }

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                      PPtr<Qorta::Material> material, int layer, bool castShadows,
                                      bool receiveShadows)
{
    m_Material = material;
    m_Layer = uint32_t(layer) <= 31u ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;

    m_TransformInfo.worldMatrix = matrix;
    float scale = 1.0f;
    const int kind = IsUnscaled(matrix) ? 0 : Matrix4x4f::ClassifyScale(matrix, scale, kIntermediateScaleEpsilon);
    m_TransformInfo.transformType = kind;
    m_TransformInfo.scale = kind == 1 ? 1.0f / scale : 1.0f;
    m_TransformInfo.localAABB = localBounds;
    TransformAABBByAbsMatrix(localBounds, matrix, m_TransformInfo.worldAABB);

    NotifyBecameVisible();
    m_TransformInfoDirty = false;
    m_LocalBoundsDirty = false;
}

void IntermediateRenderer::SetPropertyBlockCopy(const MaterialPropertyBlock* block)
{
    if (block == nullptr || block->GetEntries().empty())
    {
        m_PropertyBlock = MaterialPropertyBlock();
        SetPropertyBlockPointer(nullptr);
    }
    else
    {
        m_PropertyBlock = *block;
        SetPropertyBlockPointer(&m_PropertyBlock);
    }
    UpdatePropertyBlockHash();
}

IntermediateRenderers::IntermediateRenderers(MemoryLabel label) : m_Nodes(label), m_Bounds(label) {}

void IntermediateRenderers::Add(BaseRenderer* renderer, int layer)
{
    SceneNode& node = m_Nodes.emplace_back();
    node.renderer = renderer;
    node.layer = layer;
    AABB& bounds = m_Bounds.emplace_back();
    if (renderer != nullptr)
        renderer->GetWorldAABB(bounds);
}

void IntermediateRenderers::Add(BaseRenderer* renderer, int layer, const AABB& bounds)
{
    SceneNode& node = m_Nodes.emplace_back();
    node.renderer = renderer;
    node.layer = layer;
    m_Bounds.push_back(bounds);
}

void IntermediateRenderers::Clear(int firstIndex)
{
    if (firstIndex < 0 || size_t(firstIndex) >= m_Nodes.size())
        return;
    for (size_t i = size_t(firstIndex); i < m_Nodes.size(); ++i)
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            delete renderer;
    m_Nodes.resize(size_t(firstIndex));
    m_Bounds.resize(size_t(firstIndex));
}
