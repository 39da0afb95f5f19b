// One pass of a subshader: a normal pass (render state, channels, texture
// stages, stage programs), a grab pass that copies the screen into a texture,
// or the placeholder of a pass reused from another shader. Passes are shared
// between subshaders (pass reuse, fallbacks) by a reference count.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/PropertyUsageCollector.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/shaders/tintwork/PassRenderState.h"

#include <cstdint>

class Shader;

namespace Tintwork
{
class ShaderErrors;

enum ShaderPassKind
{
    kPassNormal = 0,
    kPassUse = 1, // a reused pass's placeholder, never drawn
    kPassGrab = 2
};

enum LightMode
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeCount = 10
};
// "ALWAYS" ... "SHADOWCOLLECTOR".
const char* LightModeName(int mode);

struct TextureStage
{
    int textureName = -1;
    int matrixName = -1;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    VectorValue constantColor;
    bool hasConstantColor = false;
};

class ShaderPass
{
public:
    explicit ShaderPass(int kind);
    // Only through the release that drops the last reference.
    ~ShaderPass();
    ShaderPass(const ShaderPass&) = delete;
    ShaderPass& operator=(const ShaderPass&) = delete;

    void AddReference() { ++referenceCount; }
    // The release that reaches 0 destroys the pass.
    void Release();

    // The light mode from the "LIGHTMODE" tag (or lighting), with the
    // soft-vegetation bit, into lightModeFlags.
    int ResolveLightMode();
    int GetLightMode() const { return lightModeFlags >> 16; }
    // Completes the vertex channels; the source channels the pass reads.
    uint32_t PrepareChannels(const PropertySheet* sheet);
    bool IsSupported(const PropertySheet* sheet);
    // Sets the pass up for drawing; null when it draws nothing.
    const ShaderChannelBinding* Apply(int stateHash, const PropertySheet* sheet, const Shader* shader);
    // Tells apart passes that see different parameter values.
    uint32_t ComputeParameterHash(uint64_t keywords, const PropertySheet* sheet);
    void ReleasePrograms();

    static ShaderPass* BuildFromParsed(const ParserPass& parsed, ShaderErrors& errors, PropertyNameList& subShaderNames,
                                       Shader* asset);
    static ShaderPass* BuildGrabPass(const ParserGrabPass& parsed);

    // The tag's value id, -1 when the pass lacks it.
    int FindTag(int tagID) const;

    PassRenderState state;
    ShaderChannelBinding channels;
    uint32_t programChannels = 0;
    EngineString name;
    int kind;
    DynamicArray<TextureStage> textureStages{kMemShader};
    // The stages as the device's combiners read them (made with the stages).
    DynamicArray<ShaderTextureEnv> textureEnvs{kMemShader};
    TextureCombinersHandle* combiners = nullptr;
    int referenceCount = 1;
    int lightModeFlags = 0;
    ParserTagMap tags;
    FastPropertyName grabTextureName;
    // The properties the pass reads and the bytes of their values.
    PropertyUsageCollector usage;

private:
    const ShaderChannelBinding* ApplyGrabPass();
};

// 0 for no names; else a hash of the names' current float values.
uint32_t ComputeStatePropertyHash(const PropertyNameList& names, const PropertySheet* sheet);

// Grab textures of the camera's frame: returned to the pool at its end, or
// forgotten after the pool was emptied.
void ReleaseGrabPassTextures();
void ForgetGrabPassTextures();

// The camera a grab pass copies the screen of, as the cameras describe it.
struct GrabPassCamera
{
    // The camera's pixel viewport size (origin at zero), not yet rounded.
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    bool hdr = false;
    // The camera's target rectangle, already rounded to pixels (x, y, width, height).
    int targetRect[4] = {};
    Matrix4x4f projection;
};

// What grab passes ask of the cameras above, filled by the camera code.
// Unfilled there is no camera being rendered and a grab pass draws nothing.
struct GrabPassHooks
{
    bool (*currentCamera)(GrabPassCamera& out) = nullptr;
};
GrabPassHooks& GetGrabPassHooks();
} // namespace Tintwork
