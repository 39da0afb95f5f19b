// Device state record, program-binding cache and texture-unit set-up.
#include "runtime/gfx/gles/DeviceStateGLES.h"

#include "runtime/gfx/gles/GLFunctions.h"

// Remembers which program and texture unit GL last had selected, so that the helpers can skip a
// repeated call. A record installs itself as the current one when constructed, and UseProgramGLES
// and SelectActiveTextureUnit consult it; while there is none, they call GL each time.
DeviceStateGLES* gDeviceStateGLES = nullptr;

void TextureUnitStateGLES::Reset()
{
    textureMatrix.SetIdentity();
    for (float& component : environmentColor)
        component = -1.0f;
    mipBias = 1000000.0f;
    boundTextureId = -1;
    colorCombiner = -1;
    alphaCombiner = -1;
    textureDimension = 0;
    texGenMode = -1;
    identityMatrix = 1;
    projectedMatrix = 0;
    texGenReadsPosition = 0;
    texGenReadsNormal = 0;
}

void TextureUnitStateGLES::SetTexGen(int mode)
{
    texGenMode = mode;
    // Object-linear generation takes the vertex position; eye-linear too;
    // sphere and cube maps take the normal.
    texGenReadsPosition = mode == 2 || mode == 3;
    texGenReadsNormal = mode == 1 || mode == 4 || mode == 5;
}

DeviceStateGLES::DeviceStateGLES()
{
    constantBuffers.Init();
    for (TextureUnitStateGLES& unit : textureUnits)
        unit.Reset();
    gDeviceStateGLES = this;
}

DeviceStateGLES::~DeviceStateGLES()
{
    // Only the current record clears the pointer: if a second one was constructed meanwhile,
    // destroying the first leaves the second in place.
    if (gDeviceStateGLES == this)
        gDeviceStateGLES = nullptr;
}

void UseProgramCached(DeviceStateGLES& state, uint32_t program)
{
    // Program 0 is cached like any other, because -1, not 0, stands for unknown: a first request
    // for 0 still reaches GL.
    if (state.currentProgram == int32_t(program))
        return;
    GL().glUseProgram(program);
    state.currentProgram = int32_t(program);
}

void UseProgramGLES(uint32_t program)
{
    if (gDeviceStateGLES != nullptr)
        UseProgramCached(*gDeviceStateGLES, program);
    else
        GL().glUseProgram(program);
}

void SelectActiveTextureUnit(int unit)
{
    DeviceStateGLES* state = gDeviceStateGLES;
    if (state && state->activeTextureUnit == unit)
        return;
    GL().glActiveTexture(GL_TEXTURE0 + unit);
    if (state)
        state->activeTextureUnit = unit;
}
