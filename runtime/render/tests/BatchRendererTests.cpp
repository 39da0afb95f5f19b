// The batch renderer's runs: which draws collect, when a run is handed to
// its kind's multi-draw routine, and which draws go straight to the renderer.
#include "runtime/render/tests/RendererSceneFixture.h"

#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/BatchRenderer.h"

#include <string>
#include <vector>

namespace
{
// Feeds hand-made draws to a BatchRenderer and compares the text log they leave. The recording
// device, the multi-draw entries and each renderer's subset hook append to this one log, so the
// order of its lines tells whether a draw went out alone or inside a run. The log is global
// because the entries are lambdas that capture nothing. The fixture puts the device and entries in
// place before a test and removes them after it; a test adds draws, flushes, and compares the
// whole log.
std::vector<std::string> gRunLog;

class RunRecordingDevice : public GfxDeviceNull
{
public:
    // Element 12 is the x translation of a column-major matrix, so a draw placed with At(2) logs
    // "matrix 2". In the expected logs this line comes only before single draws; a run shows its
    // positions through RecordRun instead.
    void AssignWorldMatrixAndFlags(const float matrix[16], uint32_t flags) override
    {
        gRunLog.push_back("matrix " + std::to_string((int)matrix[12]) + " flags " + std::to_string(flags));
        GfxDeviceNull::AssignWorldMatrixAndFlags(matrix, flags);
    }
    // The tests choose the answer through the field below. While it is true, an added draw does
    // not join the pending run.
    bool AnyTexSlotUsesGenGroupA() const override { return objectSpaceTexGen; }
    bool objectSpaceTexGen = false;
};

// Writes a whole run as one line of name/subset@x parts: draws a and b at x 0 and 1 give "mesh run
// a/0@0 b/1@1". Row 0, column 3 is the same x translation that the device reads from element 12.
void RecordRun(const char* kind, const BatchEntry* entries, size_t count)
{
    std::string line = std::string(kind) + " run";
    for (size_t i = 0; i < count; ++i)
        line += " " + std::string(entries[i].renderer->GetGameObject().GetObjectName()) + "/" +
                std::to_string(entries[i].subsetIndex) + "@" + std::to_string((int)entries[i].worldMatrix.Get(0, 3));
    gRunLog.push_back(line);
}

// Binds each channel whose bit is set to its default slot. 0x9 binds channels 0 and 3, 0xB adds
// channel 1, and 0x8 leaves out channel 0, which makes it the pass without positions.
ChannelAssigns Binding(uint32_t mask)
{
    ChannelAssigns channels;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (mask & (1u << c))
            channels.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    return channels;
}

Matrix4x4f At(float x) { return Matrix4x4f::FromTranslation(Vector3f(x, 0, 0)); }

class BatchRendererTest : public RendererSceneTest
{
protected:
    void SetUp() override
    {
        RendererSceneTest::SetUp();
        gRunLog.clear();
        m_Device = QORTA_NEW(RunRecordingDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        // Only the mesh and sprite entries are filled. The particle entries stay empty here, which
        // the particle test relies on for its first part.
        BatchRendererSlots& slots = Registered<BatchRendererSlots>();
        slots.MeshRenderMultiple = [](const BatchEntry* e, size_t n, const ChannelAssigns&) { RecordRun("mesh", e, n); };
        slots.SpriteRenderMultiple = [](const BatchEntry* e, size_t n, const ChannelAssigns&) { RecordRun("sprite", e, n); };
    }
    void TearDown() override
    {
        // Resetting the whole table also drops the particle entries a test added, so they do not
        // reach the next test.
        Registered<BatchRendererSlots>() = {};
        // The current device is deleted with it.
        SetCurrentGfxDevice(nullptr);
        RendererSceneTest::TearDown();
    }
    // The hook keeps the name as a bare pointer, so the text must outlive the renderer; the
    // callers pass string literals.
    TestRenderer* Drawable(const char* name, int kind)
    {
        TestRenderer* renderer = NewRenderer(name, Vector3f(), false);
        renderer->SetRendererKind(kind);
        renderer->onRenderSubset = [name](int subset, uint32_t channels) {
            gRunLog.push_back(std::string("draw ") + name + "/" + std::to_string(subset) + " mask " +
                              std::to_string(channels));
        };
        return renderer;
    }

    RunRecordingDevice* m_Device = nullptr;
    // The batch is handed pointers to these two, so as members they keep one address and stay
    // alive from the first Add to the flush. They differ only in channel 1, which is enough to
    // count as a pass change.
    ChannelAssigns m_PassA = Binding(0x9);
    ChannelAssigns m_PassB = Binding(0xB);
};
} // namespace

TEST_F(BatchRendererTest, RunsFormAndFlushAsTheDrawsArrive)
{
    struct Step
    {
        const char* renderer; // "" flushes
        // Kind 1 comes out through the mesh entry and kind 4 through the sprite entry. Kinds 2 and
        // 7 are drawn one by one even when the pass matches.
        int kind;
        char pass;            // 'A', 'B', or 'N' (a pass that reads no positions)
        bool objectSpaceTexGen;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> log;
    };
    // The draw's index serves as subset, x position and flags, so each log line can be matched to
    // its step. In the skinned case a and b are 0 and 1, s is 2 and c is 3: s forces the run out
    // ahead of itself, and c, left alone, is drawn singly by the last flush. Each case ends with a
    // flush step, which the checks for an empty batch depend on.
    const std::vector<Case> cases = {
        {"two mesh draws of one pass make one run",
         {{"a", 1, 'A', false}, {"b", 1, 'A', false}, {"", 0, 0, false}},
         {"mesh run a/0@0 b/1@1"}},
        {"a skinned draw between flushes the run and is drawn at once",
         {{"a", 1, 'A', false}, {"b", 1, 'A', false}, {"s", 2, 'A', false}, {"c", 1, 'A', false}, {"", 0, 0, false}},
         {"mesh run a/0@0 b/1@1", "matrix 2 flags 2", "draw s/2 mask 9", "matrix 3 flags 3", "draw c/3 mask 9"}},
        {"a pass change flushes",
         {{"a", 1, 'A', false}, {"b", 1, 'A', false}, {"c", 1, 'B', false}, {"d", 1, 'B', false}, {"", 0, 0, false}},
         {"mesh run a/0@0 b/1@1", "mesh run c/2@2 d/3@3"}},
        {"an unmergeable draw of the same kind and pass goes first, the run stays pending",
         {{"a", 1, 'A', false}, {"b", 1, 'A', false}, {"x", 1, 'A', true}, {"", 0, 0, false}},
         {"matrix 2 flags 2", "draw x/2 mask 9", "mesh run a/0@0 b/1@1"}},
        {"a run of one draws singly",
         {{"a", 4, 'A', false}, {"", 0, 0, false}},
         {"matrix 0 flags 0", "draw a/0 mask 9"}},
        {"a pass without positions is never merged",
         {{"a", 1, 'N', false}, {"b", 1, 'N', false}, {"", 0, 0, false}},
         {"matrix 0 flags 0", "draw a/0 mask 8", "matrix 1 flags 1", "draw b/1 mask 8"}},
        {"sprites run apart from meshes",
         {{"a", 4, 'A', false}, {"b", 4, 'A', false}, {"c", 1, 'A', false}, {"d", 1, 'A', false}, {"", 0, 0, false}},
         {"sprite run a/0@0 b/1@1", "mesh run c/2@2 d/3@3"}},
        {"a line renderer never merges",
         {{"a", 7, 'A', false}, {"b", 7, 'A', false}, {"", 0, 0, false}},
         {"matrix 0 flags 0", "draw a/0 mask 9", "matrix 1 flags 1", "draw b/1 mask 9"}},
    };
    const ChannelAssigns noPositions = Binding(0x8);
    for (const Case& c : cases)
    {
        gRunLog.clear();
        // A new batch per case, so no pending run or current pass carries over from the one
        // before.
        BatchRenderer batch;
        int index = 0;
        for (const Step& step : c.steps)
        {
            if (*step.renderer == 0)
            {
                batch.Flush();
                continue;
            }
            // Set before Add, since the batch decides on merging when the draw arrives. Flush
            // steps skip this line, so in the unmergeable case the flag is still true during the
            // flush, and a and b nevertheless come out as one run.
            m_Device->objectSpaceTexGen = step.objectSpaceTexGen;
            const ChannelAssigns* pass = step.pass == 'A' ? &m_PassA : step.pass == 'B' ? &m_PassB : &noPositions;
            batch.Add(Drawable(step.renderer, step.kind), index, pass, At((float)index), index);
            ++index;
        }
        m_Device->objectSpaceTexGen = false;
        EXPECT_EQ(gRunLog, c.log) << c.name;
        // A flush must leave nothing behind: no entries, kind 0 and no channels. A leftover
        // channel pointer could outlive the pass it points to.
        EXPECT_EQ(batch.GetPendingCount(), 0u) << c.name;
        EXPECT_EQ(batch.GetCurrentKind(), 0) << c.name;
        EXPECT_EQ(batch.GetCurrentChannels(), nullptr) << c.name;
    }
}

TEST_F(BatchRendererTest, ParticleSystemDrawsWaitForTheirModule)
{
    // Without the particle module's entries its draws go to the renderer.
    BatchRenderer batch;
    // The flags argument is 0 for both draws here, so the log tells them apart by x position and
    // subset.
    batch.Add(Drawable("p", kRendererParticleSystem), 0, &m_PassA, At(0), 0);
    batch.Add(Drawable("q", kRendererParticleSystem), 1, &m_PassA, At(1), 0);
    batch.Flush();
    EXPECT_EQ(gRunLog, (std::vector<std::string>{"matrix 0 flags 0", "draw p/0 mask 9", "matrix 1 flags 0",
                                                 "draw q/1 mask 9"}));

    // With the render mode known but no multi-draw entry yet, a run is still
    // drawn: one draw at a time.
    gRunLog.clear();
    // The lambda captures nothing, so the mode it returns needs static storage; the test can then
    // change it between draws.
    static int sMode = 0;
    Registered<BatchRendererSlots>().ParticleSystemRenderMode = [](const BaseRenderer&) { return sMode; };
    batch.Add(Drawable("r", kRendererParticleSystem), 0, &m_PassA, At(0), 0);
    batch.Add(Drawable("s", kRendererParticleSystem), 1, &m_PassA, At(1), 0);
    batch.Flush();
    EXPECT_EQ(gRunLog, (std::vector<std::string>{"matrix 0 flags 0", "draw r/0 mask 9", "matrix 1 flags 0",
                                                 "draw s/1 mask 9"}));
    gRunLog.clear();

    Registered<BatchRendererSlots>().ParticleSystemRenderMultiple = [](const BatchEntry* e, size_t n,
                                                                        const ChannelAssigns&) { RecordRun("particle", e, n); };
    batch.Add(Drawable("t", kRendererParticleSystem), 0, &m_PassA, At(0), 0);
    batch.Add(Drawable("u", kRendererParticleSystem), 1, &m_PassA, At(1), 0);
    // The mode changes after t and u were added, so only m is added under the mesh mode. It is
    // drawn at once and its lines come first, while t and u stay pending and still form a run at
    // the flush, although the mode is different by then.
    sMode = kParticleRenderModeMesh;
    batch.Add(Drawable("m", kRendererParticleSystem), 2, &m_PassA, At(2), 0);
    batch.Flush();
    EXPECT_EQ(gRunLog, (std::vector<std::string>{"matrix 2 flags 0", "draw m/2 mask 9", "particle run t/0@0 u/1@1"}));
}
