// TrailRenderer: a fading ribbon behind a moving game object. Each update it
// records the object's world position when it moved far enough, forgets
// points older than m_Time, and draws the points as a camera-facing ribbon
// through five key colours; it can destroy its object once the trail died.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/CameraFacingStrip.h"

#include <deque>

// Keeps a trail's settings, its recorded points and the box around them, and transfers the
// settings to and from stored data. Update is another name for RefreshSceneRegistration, so both
// entry points age and record alike. The points, their times and the box are not transferred; they
// are built up at run time.
enum : ClassID
{
    kClassTrailRenderer = 96,
};

class TrailRenderer : public Renderer
{
public:
    enum : ClassID
    {
        kClassID = kClassTrailRenderer
    };
    TrailRenderer(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TrailRenderer"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void ResetToDefaults() override;
    void RefreshTransformInfo() override;
    void RefreshSceneRegistration() override;
    void RenderSubset(int subsetIndex, uint32_t channels) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(TrailRenderer)

    // The update the update list calls (ageing, recording, auto-destruction).
    void Update() { RefreshSceneRegistration(); }
    float GetTime() const { return m_Time; }
    void SetTime(float t) { m_Time = t; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    void SetStartWidth(float w) { m_Parameters.startWidth = w; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetEndWidth(float w) { m_Parameters.endWidth = w; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool a) { m_Autodestruct = a; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float d) { m_MinVertexDistance = d; }
    const std::deque<Vector3f>& GetPoints() const { return m_Points; }
    bool HadTrail() const { return m_HadTrail; }
    const uint32_t* GetColors() const { return m_Colors; }
    // The index runs from 0, the newest end, to 4, the oldest. A change shows at the next draw,
    // since RenderSubset passes this array itself.
    void SetColor(int index, uint32_t rgba) { m_Colors[index] = rgba; }
    const float* GetTrailBounds() const { return m_TrailBounds; }

private:
    static void OnTransformChanged(Object* receiver, int, struct MessageData& data);

    // Set by the transform message, and by ResetToDefaults so that the next update records a first
    // point; cleared at the end of each update.
    bool m_TransformMoved = false;
    // Set once two points exist together, and kept after they age out so that auto-destruction can
    // tell a finished trail from one not begun.
    bool m_HadTrail = false;
    std::deque<Vector3f> m_Points;
    std::deque<float> m_Times;
    // World space: minimum x, y, z, then maximum x, y, z, with half the wider ribbon width
    // included.
    float m_TrailBounds[6] = { 0, 0, 0, 0, 0, 0 };
    uint32_t m_Colors[5] = { 0, 0, 0, 0, 0 };
    // The two widths are stored settings; RenderSubset sets the bounds, colour table and camera
    // matrix before each draw.
    LineParameters m_Parameters;
    float m_Time = 0;
    float m_MinVertexDistance = 0;
    bool m_Autodestruct = false;
};

void RegisterClass_TrailRenderer();

// Presents the five packed colours as one stored group with a named entry per key. It points at
// the renderer's own array, which must hold five entries, so values read land there directly.
struct StoredTrailGradient
{
    uint32_t* colors;
    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[5] = { "m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]" };
        for (int i = 0; i < 5; ++i)
        {
            ColorRGBA32 c = ColorRGBA32::FromUInt32(colors[i]);
            transfer.Transfer(c, kNames[i]);
            // Needed for reading, where the transfer has changed the copy; when writing it puts
            // the same colour back.
            colors[i] = c.GetUInt32();
        }
    }
};

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    // The trail's own fields refer to no other object, so a remapping pass is done after the base
    // class.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    transfer.Transfer(m_Time, "m_Time", kMetaFlag800);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", kMetaFlag800);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", kMetaFlag800);
    StoredTrailGradient gradient{ m_Colors };
    transfer.Transfer(gradient, "m_Colors", kMetaFlag800);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    if constexpr (TransferFunction::kIsReading)
        if (!m_Autodestruct)
            m_HadTrail = false;
}
