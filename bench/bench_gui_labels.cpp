// 200 static GUI labels a frame: a repaint dispatched to one GUI owner, which
// finds each label's mesh in the text-mesh cache (GetCachedTextMesh) and draws
// it (CachedTextMesh::Draw), against the same 200 meshes held and copied
// through the device's dynamic vertex buffer directly, with the same channels
// and draws. The device keeps every chunk in memory, so both sides pay the
// same copies; it is defined in a file of its own, so both sides call its
// buffer through the virtual functions, as the engine calls a real device
// (beside the raw loop, its calls were inlined into that side alone). The
// engine's frame also reports its heap allocations after warm-up, dispatch
// included.
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/MemoryBufferDevice.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextMeshCache.h"
#include "runtime/text/TextRegistrations.h"
#include "testing/GridFont.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kLabels = 200;

struct LabelWorld
{
    Font* font = nullptr;
    std::vector<std::vector<uint16_t>> texts;
    std::vector<CachedTextMesh*> held;
    GfxDeviceNull* device = nullptr;
    ChannelAssigns channels;
    BehaviourListNode owner;
    GUIControlIDState ids;
};

LabelWorld g_World;

void DrawLabels()
{
    for (const std::vector<uint16_t>& text : g_World.texts)
        if (CachedTextMesh* mesh = GetCachedTextMesh(text.data(), (int)text.size(), g_World.font, 0, 0, 0, 16, 1,
                                                     false, true, 0xFFFFFFFF, 0, 0))
            CachedTextMesh::Draw(*mesh, g_World.channels);
}

bool StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Font();
        FinishBenchClassRegistration();
        g_World.device = NewMemoryBufferDevice();
        SetCurrentGfxDevice(g_World.device);
        Registered<TextSlots>().FrameCount = [] { return 1; };
        Font* font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
        font->ResetToDefaults();
        FillGridFont(font);
        g_World.font = font;
        for (int i = 0; i < kLabels; ++i)
        {
            const std::string text = "Label " + std::to_string(i) + ": score and time";
            g_World.texts.emplace_back(text.begin(), text.end());
        }
        for (const std::vector<uint16_t>& text : g_World.texts)
            g_World.held.push_back(GetCachedTextMesh(text.data(), (int)text.size(), font, 0, 0, 0, 16, 1, false, true,
                                                     0xFFFFFFFF, 0, 0));
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        for (ShaderChannel channel : {kShaderChannelVertex, kShaderChannelColor, kShaderChannelTexCoord0})
            if ((mask & (1u << channel)) != 0)
                g_World.channels.Bind(channel, ShaderChannelBinding::DefaultSlotForChannel(channel));
        GUIDispatcher::Create();
        GUIDispatcher& dispatcher = *GUIDispatcherInstance();
        dispatcher.SetDialogSource(nullptr);
        // The one owner draws the labels on repaint, as a GUI method would.
        dispatcher.SetBehaviourCalls({
            [](BehaviourListNode&, int) {
                GUIState& state = GetActiveGUIState();
                GUIClipState::BeginEvent(state.clip, state.Event());
                GUIState::BeginOwner(state, g_World.ids);
                if (state.Event().type == kGuiEventRepaint)
                    DrawLabels();
                GUIState::EndOwner(state);
                GUIClipState::EndEvent(state.clip, state.Event());
                return false;
            },
            [](BehaviourListNode&) { return &g_World.ids; },
            [](BehaviourListNode&) { return true; },
        });
        GUIDispatcher::LinkBehaviourNode(dispatcher, g_World.owner);
        return reinterpret_cast<MonoClass*>(&g_World);
    }) != nullptr;
}

void EngineFrame() { GUIDispatcher::SendRepaint(*GUIDispatcherInstance()); }

void RawFrame()
{
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    DynamicVBO& buffer = g_World.device->AccessDynamicVBO();
    for (CachedTextMesh* mesh : g_World.held)
    {
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        const int vertexCount = (int)mesh->drawVertices.size(), indexCount = (int)mesh->drawIndices.size();
        if (!buffer.LockChunk(mask, vertexCount, indexCount, kChunkTriangles, vertices, indices))
            continue;
        std::memcpy(vertices, mesh->drawVertices.data(), sizeof(TextDrawVertex) * (size_t)vertexCount);
        std::memcpy(indices, mesh->drawIndices.data(), sizeof(uint16_t) * (size_t)indexCount);
        buffer.UnlockChunk(vertexCount, indexCount);
        buffer.DrawLastChunk(g_World.channels);
    }
}

void BM_GUILabelsOverHeldMeshes(benchmark::State& state)
{
    if (!StartWorld())
    {
        state.SkipWithError("no world");
        return;
    }
    BenchWarmUp([] {
        EngineFrame();
        RawFrame();
    });
    const int64_t drawsBefore = MemoryBufferDrawCount(*g_World.device);
    const uint64_t allocationsBefore = AllocationCount();
    EngineFrame();
    const uint64_t frameAllocations = AllocationCount() - allocationsBefore;
    if (MemoryBufferDrawCount(*g_World.device) - drawsBefore != kLabels)
        state.SkipWithError("the repaint drew another number of labels");
    BenchTurnTimes times = TimeInTurn<false>(state, EngineFrame, RawFrame);
    const double engine = BenchMedian(times.first), held = BenchMedian(times.second);
    state.counters["cache and draw ms"] = engine * 1e3;
    state.counters["held meshes ms"] = held * 1e3;
    state.counters["cache and draw / held"] = engine / held;
    state.counters["allocations per frame"] = double(frameAllocations);
}
} // namespace

BENCHMARK(BM_GUILabelsOverHeldMeshes)->Unit(benchmark::kMillisecond)->Iterations(301);
