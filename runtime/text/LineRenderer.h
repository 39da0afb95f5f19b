// LineRenderer: a polyline drawn as a camera-facing ribbon whose width and
// colour run from a start to an end value; the ribbon is rebuilt into the
// device's dynamic buffer at every draw.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/CameraFacingStrip.h"

#include <vector>

// Declares the line renderer and how its data is stored. The points, the widths and packed
// colours, and the space flag are transferred; StoredLineParameters wraps the live LineParameters
// so that only four of its fields reach the data. Callers size the list with SetVertexCount before
// placing points with SetPosition.
enum : ClassID
{
    kClassLineRenderer = 120,
};

class LineRenderer : public Renderer
{
public:
    enum : ClassID
    {
        kClassID = kClassLineRenderer
    };
    typedef std::vector<Vector3f, StlAllocator<Vector3f, kMemRenderer>> Positions;

    LineRenderer(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "LineRenderer"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void RefreshTransformInfo() override;
    void RefreshSceneRegistration() override;
    void RenderSubset(int subsetIndex, uint32_t channels) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(LineRenderer)

    void SetVertexCount(int count);
    // Valid indices run from 0 to the vertex count less one; the position is in world or local
    // space according to m_UseWorldSpace.
    void SetPosition(int index, const Vector3f& position);
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBAf& start, const ColorRGBAf& end);
    void SetUseWorldSpace(bool flag);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    // Refers to the live list: SetVertexCount may move its storage, so pointers to elements must
    // not be kept across that call.
    const Positions& GetPositions() const { return m_Positions; }
    const LineParameters& GetParameters() const { return m_Parameters; }

private:
    // False only until ResetToDefaults sets it to true or Transfer reads a stored value.
    bool m_UseWorldSpace = false;
    // Also carries values for a single draw, such as worldToCamera, which RenderSubset fills in
    // and which are not stored.
    LineParameters m_Parameters;
    Positions m_Positions;
};

void RegisterClass_LineRenderer();

// The stored "LineParameters": widths, then the two packed colours.
struct StoredLineParameters
{
    // A reference, so reading writes straight into the renderer's own parameters; the wrapper must
    // not outlive them.
    LineParameters& p;
    static const char* GetTypeString() { return "LineParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(p.startWidth, "startWidth", kMetaFlag800);
        transfer.Transfer(p.endWidth, "endWidth", kMetaFlag800);
        // The colours are transferred as ColorRGBA32 copies and packed back afterwards. When
        // writing, this puts the same values back; when reading, it is the step that delivers the
        // loaded colours.
        ColorRGBA32 start = ColorRGBA32::FromUInt32(p.startColor), end = ColorRGBA32::FromUInt32(p.endColor);
        transfer.Transfer(start, "m_StartColor", kMetaFlag800);
        transfer.Transfer(end, "m_EndColor", kMetaFlag800);
        p.startColor = start.GetUInt32();
        p.endColor = end.GetUInt32();
    }
};

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    // A remapping pass ends after the base class, as the three fields below hold no object
    // references.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    transfer.Transfer(m_Positions, "m_Positions", kMetaFlag800);
    StoredLineParameters stored{ m_Parameters };
    transfer.Transfer(stored, "m_Parameters", kMetaFlag800);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}
