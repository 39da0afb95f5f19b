// An overlay canvas of N four-vertex elements on one material whose colours
// all change every frame, prepared through Canvas::PrepareForRender (sync,
// batch, one mesh of six channels), against the same work done raw: N
// element colours changed, 4N vertices transformed, multiplied by their
// element's colour and packed into one array each channel, 6N quad indices,
// set into one Mesh through the same six setters, the two timed in turn in
// one run ("runtime / plain" is the ratio to hold).
// Reported for 1,000 and 10,000 elements apart, and 1,000 all over each
// other; a static canvas and a recoloured one (its elements untextured or
// all drawing one texture) report their allocations per frame after warm-up
// (must be 0).
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchScene.h"
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "runtime/gui/canvas/CanvasManager.h"
#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace UI;

void RegisterOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterClass_NamedObject();
    RegisterClass_Mesh();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_RectTransform();
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_Canvas();
    RegisterAllClasses();
    CreateMessageHandlerTable();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
}

std::vector<UIVertex> QuadAt(float x, float y)
{
    std::vector<UIVertex> quad(4);
    const Vector3f corners[4] = {{x, y, 0}, {x, y + 8, 0}, {x + 8, y + 8, 0}, {x + 8, y, 0}};
    for (int i = 0; i < 4; ++i)
    {
        quad[(size_t)i] = UIVertex();
        quad[(size_t)i].position = corners[i];
        quad[(size_t)i].normal = Vector3f(0, 0, -1);
        for (uint8_t& c : quad[(size_t)i].color)
            c = 255;
        quad[(size_t)i].tangent = Vector4f(1, 0, 0, -1);
    }
    return quad;
}

struct CanvasScene
{
    Canvas* canvas = nullptr;
    std::vector<CanvasRenderer*> renderers;
    std::vector<std::vector<UIVertex>> quads;

    CanvasScene(int count, bool overlapping, bool textured = false)
    {
        RegisterOnce();
        Qorta::Material* material =
            static_cast<Qorta::Material*>(Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, 0));
        Texture* texture =
            textured ? static_cast<Texture*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, 0)) : nullptr;
        Qorta::GameObject* root = NewGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
        canvas = static_cast<Canvas*>(root->FindComponentExactClass(Canvas::kClassID));
        canvas->SetRenderMode(kRenderModeOverlay);
        root->Activate();
        for (int i = 0; i < count; ++i)
        {
            Qorta::GameObject* element = NewGameObjectWithComponents("E", "RectTransform", "CanvasRenderer", nullptr);
            element->FindTransformComponent()->SetParent(root->FindTransformComponent(), 0);
            element->Activate();
            auto* renderer = static_cast<CanvasRenderer*>(element->FindComponentExactClass(CanvasRenderer::kClassID));
            const float x = overlapping ? 0.0f : 10.0f * (float)(i % 100);
            const float y = overlapping ? 0.0f : 10.0f * (float)(i / 100);
            quads.push_back(QuadAt(x, y));
            renderer->SetVertices(quads.back().data(), 4);
            renderer->SetMaterial(material, texture);
            renderers.push_back(renderer);
        }
        canvas->PrepareForRender();
    }
    void Recolour(int frame)
    {
        const float v = (float)(frame % 7) / 7.0f;
        for (CanvasRenderer* renderer : renderers)
            renderer->SetColor(ColorRGBAf(v, 1.0f - v, 0.5f, 1.0f));
    }
};

// The same work raw: every element's colour changed, its vertices
// transformed by the element matrix (here the identity of the root),
// multiplied by that colour and packed, then set into one mesh through the
// six setters with the quads' indices.
struct RawCanvasWork
{
    int count;
    std::vector<UIVertex> source;
    std::vector<Vector3f> positions, normals;
    std::vector<ColorBytes> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    std::vector<ColorRGBAf> elementColors;
    Mesh* mesh = nullptr;
    int frame = 0;

    explicit RawCanvasWork(int elements) : count(elements)
    {
        RegisterOnce();
        for (int i = 0; i < count; ++i)
            for (const UIVertex& v : QuadAt(10.0f * (float)(i % 100), 10.0f * (float)(i / 100)))
                source.push_back(v);
        const size_t n = source.size();
        positions.resize(n);
        normals.resize(n);
        colors.resize(n);
        uv0.resize(n);
        uv1.resize(n);
        tangents.resize(n);
        indices.resize((size_t)count * 6);
        elementColors.resize((size_t)count);
        mesh = Mesh::CreateForEngine();
    }

    void Frame()
    {
        const Matrix4x4f matrix;
        const size_t n = source.size();
        const float v = (float)(++frame % 7) / 7.0f;
        for (ColorRGBAf& colour : elementColors)
            colour = ColorRGBAf(v, 1.0f - v, 0.5f, 1.0f);
        benchmark::ClobberMemory();
        for (size_t i = 0; i < n; ++i)
        {
            const UIVertex& in = source[i];
            const ColorRGBAf& multiplier = elementColors[i / 4];
            positions[i] = matrix.MultiplyPoint3(in.position);
            normals[i] = matrix.MultiplyVector3(in.normal);
            colors[i] = ColorBytes{PackColorChannel(multiplier.r * in.color[0] / 255.0f),
                                   PackColorChannel(multiplier.g * in.color[1] / 255.0f),
                                   PackColorChannel(multiplier.b * in.color[2] / 255.0f),
                                   PackColorChannel(multiplier.a * in.color[3] / 255.0f)};
            uv0[i] = in.uv0;
            uv1[i] = in.uv1;
            const Vector3f t = matrix.MultiplyVector3(Vector3f(in.tangent.x, in.tangent.y, in.tangent.z));
            tangents[i] = Vector4f(t.x, t.y, t.z, in.tangent.w);
        }
        for (int q = 0; q < count; ++q)
        {
            const uint16_t b = (uint16_t)(4 * q);
            uint16_t* out = &indices[(size_t)q * 6];
            out[0] = b, out[1] = (uint16_t)(b + 1), out[2] = (uint16_t)(b + 2);
            out[3] = (uint16_t)(b + 2), out[4] = (uint16_t)(b + 3), out[5] = b;
        }
        mesh->SetVertices(positions.data(), (int)n);
        mesh->SetNormals(normals.data(), (int)n);
        mesh->SetColors32(colors.data(), (int)n);
        mesh->SetUV(0, uv0.data(), (int)n);
        mesh->SetUV(1, uv1.data(), (int)n);
        mesh->SetTangents(tangents.data(), (int)n);
        mesh->SetSubMeshCount(1, false);
        mesh->SetSubMeshIndices(indices.data(), (int)indices.size(), 0, kPrimitiveTriangles, kIndices16Bit);
        benchmark::DoNotOptimize(mesh);
    }
};

// The canvas recoloured and prepared, and the raw work, timed in turn.
void BM_CanvasPrepareAgainstRaw(benchmark::State& state, bool overlapping)
{
    const int count = (int)state.range(0);
    CanvasScene scene(count, overlapping);
    RawCanvasWork raw(count);
    int frame = 0;
    ReportInTurn(
        state,
        [&] {
            scene.Recolour(++frame);
            benchmark::DoNotOptimize(scene.canvas->PrepareForRender());
        },
        [&] { raw.Frame(); });
    state.SetItemsProcessed(state.iterations() * 2 * count);
}

// Nothing changed since the last frame: preparing batches nothing again.
void BM_StaticCanvasFrame(benchmark::State& state)
{
    CanvasScene scene(1000, false);
    scene.canvas->PrepareForRender();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = AllocationCount();
        benchmark::DoNotOptimize(scene.canvas->PrepareForRender());
        allocations += AllocationCount() - before;
    }
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
}

// Every colour changed each frame, so every frame batches again: the batch's
// mesh and, with a texture, its property block are rewritten in place.
void BM_RecolouredCanvasFrame(benchmark::State& state, bool textured)
{
    CanvasScene scene(1000, false, textured);
    int frame = 0;
    for (int i = 0; i < 3; ++i)
    {
        scene.Recolour(++frame);
        scene.canvas->PrepareForRender();
    }
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        scene.Recolour(++frame);
        const uint64_t before = AllocationCount();
        benchmark::DoNotOptimize(scene.canvas->PrepareForRender());
        allocations += AllocationCount() - before;
    }
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
    if (allocations != 0)
    {
        const std::string error = "a recoloured canvas allocates after warm-up: " + std::to_string(allocations) +
                                  " allocations in " + std::to_string(state.iterations()) + " frames";
        state.SkipWithError(error.c_str());
    }
}
} // namespace

BENCHMARK_CAPTURE(BM_CanvasPrepareAgainstRaw, apart, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CanvasPrepareAgainstRaw, overlapping, true)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StaticCanvasFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecolouredCanvasFrame, untextured, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecolouredCanvasFrame, textured, true)->Unit(benchmark::kMicrosecond);
