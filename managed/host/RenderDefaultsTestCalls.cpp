// Internal calls through which the managed tests read what the engine
// received from the shorter Graphics and GL forms: the depth a clear wrote,
// the mip level and cube face a target was bound with, and the sub-meshes an
// immediate mesh draw drew. The host's device records the first two.
#include "managed/host/TestInternalCalls.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/render/ImmediateDrawing.h"

#include <cmath>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
// The null device, remembering the last clear's depth and the last bound
// target's mip level and face.
class DefaultsRecordingDevice : public GfxDeviceNull
{
public:
    void ClearTargets(uint32_t, const float[4], float depth, int) override { lastClearDepth = depth; }
    void BindRenderTargets(int, RenderSurfaceBase* const*, RenderSurfaceBase*, int mipLevel, int cubeFace) override
    {
        lastMipLevel = mipLevel;
        lastCubeFace = cubeFace;
    }
    float lastClearDepth = NAN;
    int lastMipLevel = -100;
    int lastCubeFace = -100;
};

DefaultsRecordingDevice* gDefaultsDevice = nullptr;
int gSavedViewport[4] = {};

// Clears reach the device only when the viewport covers the whole target:
// the log makes it so until it ends.
void BeginClearLog()
{
    if (gDefaultsDevice == nullptr)
        return;
    gDefaultsDevice->lastClearDepth = NAN;
    gDefaultsDevice->ReadViewport(gSavedViewport);
    gDefaultsDevice->AssignViewport(0, 0, gDefaultsDevice->ReadActiveTargetWidth(),
                                    gDefaultsDevice->ReadActiveTargetHeight());
}

// The depth of the last clear since the log began; NaN without one.
float EndClearLog()
{
    if (gDefaultsDevice == nullptr)
        return NAN;
    gDefaultsDevice->AssignViewport(gSavedViewport[0], gSavedViewport[1], gSavedViewport[2], gSavedViewport[3]);
    return gDefaultsDevice->lastClearDepth;
}

MonoBoolean ReadBoundTarget(int* mipLevel, int* cubeFace)
{
    if (gDefaultsDevice == nullptr)
        return 0;
    *mipLevel = gDefaultsDevice->lastMipLevel;
    *cubeFace = gDefaultsDevice->lastCubeFace;
    return 1;
}

// Immediate draws go on drawing through the engine's own slot; the log
// keeps each sub-mesh index it is asked for.
std::vector<int> gDrawnSubsets;
void (*gEngineDrawSubset)(const ChannelAssigns&, Mesh*, int) = nullptr;

void LoggedDrawSubset(const ChannelAssigns& channels, Mesh* mesh, int subMesh)
{
    gDrawnSubsets.push_back(subMesh);
    if (gEngineDrawSubset != nullptr)
        gEngineDrawSubset(channels, mesh, subMesh);
}

void BeginSubsetLog()
{
    ImmediateDrawingSlots& slots = Registered<ImmediateDrawingSlots>();
    gDrawnSubsets.clear();
    if (slots.DrawMeshSubset != &LoggedDrawSubset)
        gEngineDrawSubset = slots.DrawMeshSubset;
    slots.DrawMeshSubset = &LoggedDrawSubset;
}

// The sub-mesh indices drawn since the log began, space-separated.
MonoString* EndSubsetLog()
{
    Registered<ImmediateDrawingSlots>().DrawMeshSubset = gEngineDrawSubset;
    std::string drawn;
    for (int subMesh : gDrawnSubsets)
        drawn += (drawn.empty() ? "" : " ") + std::to_string(subMesh);
    return mono_string_new(mono_domain_get(), drawn.c_str());
}

struct DefaultsTestCall
{
    const char* name;
    const void* function;
};

#define DEFAULTS_TEST_CALL(name) {"QortaEngine.Tests.RenderDefaultsTestCalls::" #name, (const void*)name}

const DefaultsTestCall kDefaultsTestCalls[] = {
    DEFAULTS_TEST_CALL(BeginClearLog),  DEFAULTS_TEST_CALL(EndClearLog),    DEFAULTS_TEST_CALL(ReadBoundTarget),
    DEFAULTS_TEST_CALL(BeginSubsetLog), DEFAULTS_TEST_CALL(EndSubsetLog),
};
#undef DEFAULTS_TEST_CALL
} // namespace

GfxDevice* NewRecordingTestDevice()
{
    gDefaultsDevice = QORTA_NEW(DefaultsRecordingDevice, kMemGfxDevice)();
    return gDefaultsDevice;
}

void RegisterRenderDefaultsTestCalls()
{
    for (const DefaultsTestCall& call : kDefaultsTestCalls)
        mono_add_internal_call(call.name, call.function);
}
