// The built-in shader parameters: values that no material sets (camera and
// light state, time, fog, fixed-function emulation, per-object matrices and a
// few engine textures), known to shaders by name. The index of a name selects
// its value in BuiltinShaderParamValues; aliases carry the index they stand for.
#pragma once

// Built-in vectors; the rest of the 118 names sit between these in the table.
enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,      // 0-7
    kShaderVecLightPosition0 = 8,   // 8-15
    kShaderVecSpotDirection0 = 16,  // 16-23
    kShaderVecLightAtten0 = 24,     // 24-31
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0Forward = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecTime = 63,
    kShaderVecFogStart = 73,
    kShaderVecFogColor = 76,
    kShaderVecTexelSizeFirst = 85,  // 85-100: "<texture>_TexelSize" of built-in textures 0-15
    kShaderVecFFColor = 101,
    kShaderVecTextureEnvColor0 = 102,
    kShaderVecAlphaTestReference = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
    kShaderVecCount = 118
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorld2Shadow = 5,     // 5-8
    kShaderMatLightmap = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClip = 13,
    kShaderMatLight = 14,
    kShaderMatCount = 15
};

enum BuiltinShaderTextureParam
{
    kShaderTexWhite = 0,
    kShaderTexBlack = 1,
    kShaderTexCount = 14
};

// Matrices that come from the per-object state; program layouts bind them
// straight from the device, and they never become a FastPropertyName.
enum BuiltinPerObjectMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6, // 6-13
    kShaderInstanceMatNormalMatrix = 14,
    kShaderInstanceMatCount = 15
};

// Builds the name lists; the first property-name registration calls it, and
// the lookups below call it when nothing has yet. Any thread; the lists are
// only read once built. Cleaning up is for shutdown, when nothing looks up.
void BuildBuiltinShaderParamTables();
// Frees the lists (the property-name table's teardown calls it).
void CleanupBuiltinShaderParamTables();

// Exact, case-sensitive lookups: false when the name is not in that list.
bool FindBuiltinVectorParam(const char* name, int& index);
bool FindBuiltinMatrixParam(const char* name, int& index);
bool FindBuiltinTextureParam(const char* name, int& index);
bool FindBuiltinPerObjectMatrixParam(const char* name, int& index);
bool FindBuiltinScaleParam(const char* name, int& index);

// The table name of a valid index (no range check: callers pass indices
// that came from the lists).
const char* BuiltinVectorParamName(int index);
const char* BuiltinMatrixParamName(int index);
const char* BuiltinTextureParamName(int index);
const char* BuiltinPerObjectMatrixParamName(int index);
