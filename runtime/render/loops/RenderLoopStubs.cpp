// Temporary entry points until the loops land.
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/loops/ReplacementRenderLoop.h"
#include "runtime/render/loops/VertexLitRenderLoop.h"

// Hands out two slot tables shared by the whole program and creates, fills and frees render loop
// states; the remaining loop entry points have empty bodies and return at once.
ImageFilterSlots& GetImageFilterSlots()
{
    // Built on the first call; later calls return the same object, so what one caller writes the
    // next one reads.
    static ImageFilterSlots slots{};
    return slots;
}
ShadowMapSlots& GetShadowMapSlots()
{
    static ShadowMapSlots slots{};
    return slots;
}
RenderLoopState* NewRenderLoopState(Camera& camera)
{
    RenderLoopState* state = new RenderLoopState();
    // Only the address is kept, so the camera has to outlive the state's use of it.
    state->camera = &camera;
    // The state is its own owner key for temporary textures, so the pointer holds only while the
    // state stays at this address.
    state->tempTextureOwner = state;
    return state;
}
void DeleteRenderLoopState(RenderLoopState* state) { delete state; }
void RunRenderLoop(RenderLoopState&, int, CameraCullOutput&, bool) {}
void RenderLoopState::BeginCamera(bool, bool) {}
void RenderLoopState::ApplyImageFilterStage(RenderTexture*, bool) {}
void RenderLoopState::AddTempTexture(RenderTexture* texture) { tempTextures.push_back(texture); }
void RenderLoopState::ReleaseTempTextures() { tempTextures.clear(); }
void RenderNodesWithReplacement(const CulledNode*, size_t, Shader&, const char*) {}
void RenderObjectsWithReplacement(const QueuedRenderObject*, size_t, Shader&, const char*) {}
void RenderDepthTexturesForList(Camera&, RenderTexture*, RenderTexture*, const QueuedRenderObject*, size_t, bool,
                                bool)
{
}
