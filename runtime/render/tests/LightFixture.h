// Light tests: the renderer scene fixture with the real Light, RenderSettings
// and LightProbes classes, a render settings manager in its slot, the light
// manager, and recorders standing in for the halo and flare managers.
#pragma once

#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/render/tests/CameraFixture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records the fixed-function lights, the ambient colour and the scissor.
class LightRecordingDevice : public GfxDeviceNull
{
public:
    void AssignLight(int index, const GfxVertexLight& light) override
    {
        log.push_back("light " + std::to_string(index));
        lights.push_back(light);
    }
    void SwitchOffLightsFrom(int first) override { log.push_back("off from " + std::to_string(first)); }
    void AssignAmbient(const ColorRGBAf& color) override { ambient = color; }
    void AssignScissorRect(int x, int y, int width, int height) override
    {
        log.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                      std::to_string(height));
    }
    void TurnOffScissor() override { log.push_back("scissor off"); }
    void ClearTargets(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        clears.push_back(ClearRecord{flags, ColorRGBAf(color[0], color[1], color[2], color[3]), depth, stencil});
    }
    // Surfaces that only remember their size, so that render textures create.
    RenderSurfaceBase* MakeColorSurface(int textureID, int width, int height, int samples, int, int, int,
                                        uint32_t) override
    {
        return KeepSurface(textureID, width, height, samples, true);
    }
    RenderSurfaceBase* MakeDepthSurface(int textureID, int width, int height, int samples, int, int,
                                        uint32_t) override
    {
        return KeepSurface(textureID, width, height, samples, false);
    }
    void ReleaseSurface(RenderSurfaceBase* surface) override
    {
        for (size_t i = 0; i < surfaces.size(); ++i)
            if (surfaces[i].get() == surface)
                surfaces.erase(surfaces.begin() + long(i));
    }
    void AssignViewport(int x, int y, int width, int height) override
    {
        GfxDeviceNull::AssignViewport(x, y, width, height);
        viewports.push_back({x, y, width, height});
    }
    // Asked once per pass activation.
    bool HasProgramForStage(int stage) const override
    {
        if (stage == kShaderStageFragment && onPassActivation)
            onPassActivation();
        return GfxDeviceNull::HasProgramForStage(stage);
    }
    Vector4f Vector(const char* name);
    Matrix4x4f Matrix(const char* name);

    struct ClearRecord
    {
        uint32_t flags;
        ColorRGBAf color;
        float depth;
        int stencil;
    };
    RenderSurfaceBase* KeepSurface(int textureID, int width, int height, int samples, bool color)
    {
        surfaces.push_back(std::make_unique<RenderSurfaceBase>(
            RenderSurfaceBase{textureID, width, height, samples, uint8_t(color ? 1 : 0), 0}));
        return surfaces.back().get();
    }
    std::function<void()> onPassActivation;
    std::vector<std::unique_ptr<RenderSurfaceBase>> surfaces;
    std::vector<ClearRecord> clears;
    std::vector<std::array<int, 4>> viewports;
    std::vector<std::string> log;
    std::vector<GfxVertexLight> lights;
    ColorRGBAf ambient;
};

class LightTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override;
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreHandlers() override;

    // A joined light of the type at the position, reset to defaults.
    Light* NewLight(const char* name, int type, const Vector3f& position = Vector3f(0, 0, 0));
    std::vector<std::string> LightNames();

    RenderSettings* m_Settings = nullptr;
    // The current device (owned by the device slot).
    LightRecordingDevice* m_Device = nullptr;
    // What the halo and flare slots saw: "add 1", "update 1", "delete 1" ...
    static std::vector<std::string>& EffectLog();
};
