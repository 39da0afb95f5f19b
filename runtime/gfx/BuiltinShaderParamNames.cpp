// The built-in parameter name tables. The name arrays answer index → name;
// the lists (names with their indices, aliases appended) answer name → index,
// sorted by name once so that a lookup is a binary search.
#include "runtime/gfx/BuiltinShaderParamNames.h"

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/threads/Mutex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace
{
// A name's place is its index, so the order must match the per-object table. Too few names would
// still compile and leave null entries at the end, on which the string comparison of the sort
// would fail.
const char* const kPerObjectMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
    "_glesNormalMatrix",
};

// An array of one, so that the scale goes through the same FillList and lookup as the others.
const char* const kScaleNames[1] = {"qorta_Scale"};

// The aliases below hold positions in this array as plain numbers: light colours start at 0,
// positions at 8, spot directions at 16 and attenuations at 24. A name inserted among them shifts
// the rest, and the alias numbers must then move too.
const char* const kVectorNames[kShaderVecCount] = {
    "qorta_LightColor0", "qorta_LightColor1", "qorta_LightColor2", "qorta_LightColor3",
    "qorta_LightColor4", "qorta_LightColor5", "qorta_LightColor6", "qorta_LightColor7",
    "qorta_LightPosition0", "qorta_LightPosition1", "qorta_LightPosition2", "qorta_LightPosition3",
    "qorta_LightPosition4", "qorta_LightPosition5", "qorta_LightPosition6", "qorta_LightPosition7",
    "qorta_SpotDirection0", "qorta_SpotDirection1", "qorta_SpotDirection2", "qorta_SpotDirection3",
    "qorta_SpotDirection4", "qorta_SpotDirection5", "qorta_SpotDirection6", "qorta_SpotDirection7",
    "qorta_LightAtten0", "qorta_LightAtten1", "qorta_LightAtten2", "qorta_LightAtten3",
    "qorta_LightAtten4", "qorta_LightAtten5", "qorta_LightAtten6", "qorta_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "qorta_Ambient",
    "qorta_LightmapFade",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData",
    "qorta_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "qorta_ShadowSplitSpheres0",
    "qorta_ShadowSplitSpheres1", "qorta_ShadowSplitSpheres2", "qorta_ShadowSplitSpheres3",
    "qorta_ShadowSplitSqRadii", "qorta_ShadowFadeCenterAndType",
    "qorta_SHAr", "qorta_SHAg", "qorta_SHAb", "qorta_SHBr", "qorta_SHBg", "qorta_SHBb", "qorta_SHC",
    "_Time", "_SinTime", "_CosTime", "_PiTime", "qorta_DeltaTime",
    "qorta_4LightPosX0", "qorta_4LightPosY0", "qorta_4LightPosZ0", "qorta_4LightAtten0", "qorta_LightmapST",
    "qorta_FogStart", "qorta_FogEnd", "qorta_FogDensity", "qorta_FogColor", "qorta_ColorSpaceGrey",
    "qorta_NPOTScale", "qorta_CameraWorldClipPlanes0", "qorta_CameraWorldClipPlanes1",
    "qorta_CameraWorldClipPlanes2", "qorta_CameraWorldClipPlanes3", "qorta_CameraWorldClipPlanes4",
    "qorta_CameraWorldClipPlanes5",
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
    "qorta_Lightmap_TexelSize", "qorta_LightmapInd_TexelSize", "qorta_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "qorta_RandomRotation16_TexelSize",
    "_glesFFColor", "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2",
    "_glesTextureEnvColor3", "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6",
    "_glesTextureEnvColor7", "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams",
};

// The shadow matrices stand at 5 to 8, and the shadow aliases repeat those numbers.
const char* const kMatrixNames[kShaderMatCount] = {
    "qorta_MatrixV", "glstate_matrix_projection", "qorta_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "qorta_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};

// Both spellings of a name have entries of their own: "gray" is 3 and "grey" is 4.
const char* const kTextureNames[kShaderTexCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "qorta_Lightmap", "qorta_LightmapInd", "qorta_LightmapThird", "_DitherMaskLOD", "qorta_RandomRotation16",
};

struct NameAndIndex
{
    // Points at a string literal and is not owned, so sorting moves only pointers and numbers.
    const char* name;
    int index;
};

// The old fixed-function names of the first four lights.
const NameAndIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8}, {"glstate_light1_position", 9},
    {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

// Several names may share an index: "qorta_World2Shadow" and "qorta_World2Shadow0" both find 5,
// while BuiltinMatrixParamName(5) gives "_World2Shadow". Going from name to index and back can
// therefore change the spelling.
const NameAndIndex kMatrixAliases[] = {
    {"qorta_World2Shadow", 5}, {"qorta_World2Shadow0", 5}, {"qorta_World2Shadow1", 6},
    {"qorta_World2Shadow2", 7}, {"qorta_World2Shadow3", 8},
};

typedef DynamicArray<NameAndIndex> NameList;

// The five lists live in one object so that storing a single pointer publishes them all together.
struct BuiltinParamTables
{
    NameList perObject{kMemShader};
    NameList scale{kMemShader};
    NameList vectors{kMemShader};
    NameList matrices{kMemShader};
    NameList textures{kMemShader};
};

// Built once by whichever thread looks a name up first (the property name
// table registers names on the loading thread too); read without a lock after.
std::atomic<BuiltinParamTables*> gTables{nullptr};

// The mutex is built in static storage by the first caller and its destructor never runs, so it
// can still be locked while other static objects are being destroyed at exit.
Mutex& TablesLock()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* const lock = new (storage) Mutex();
    return *lock;
}

// Byte order, so upper case and the underscore come before lower case. The sort and the search
// must use this same order, or the binary search misses names that are there.
bool NameLess(const NameAndIndex& a, const NameAndIndex& b) { return std::strcmp(a.name, b.name) < 0; }

// N comes from the array's type, so the loop covers the array exactly. Aliases bring their own
// index instead of taking one from their place in the list.
template<size_t N>
void FillList(NameList& list, const char* const (&names)[N], const NameAndIndex* aliases, size_t aliasCount)
{
    list.reserve(N + aliasCount);
    for (size_t i = 0; i < N; ++i)
        list.push_back(NameAndIndex{names[i], int(i)});
    for (size_t i = 0; i < aliasCount; ++i)
        list.push_back(aliases[i]);
    // Sorting waits until the aliases are in. It does not keep equal names in order, so a name
    // listed twice with different indices could answer either one; names within a list must stay
    // distinct.
    std::sort(list.begin(), list.end(), NameLess);
}

// The member pointer picks which of the five lists to search. On a miss, index keeps the value the
// caller gave it.
bool FindInList(NameList BuiltinParamTables::*list, const char* name, int& index)
{
    BuildBuiltinShaderParamTables();
    // The reference points into the shared tables and no lock is held during the search, so
    // CleanupBuiltinShaderParamTables must not run while a lookup is under way.
    const NameList& names = gTables.load(std::memory_order_acquire)->*list;
    const NameAndIndex key{name, 0};
    const NameAndIndex* position = std::lower_bound(names.begin(), names.end(), key, NameLess);
    // lower_bound gives the first name not less than the one sought, which need not be equal:
    // among the textures "blue" lands on "bump", and "yellow" runs past the last entry. Both cases
    // are misses.
    if (position == names.end() || std::strcmp(position->name, name) != 0)
        return false;
    index = position->index;
    return true;
}
} // namespace

void BuildBuiltinShaderParamTables()
{
    if (gTables.load(std::memory_order_acquire) != nullptr)
        return;
    Mutex::AutoLock lock(TablesLock());
    // Another thread may have built the tables while this one waited for the lock. Relaxed order
    // is enough here, since the mutex already orders this read after that thread's store.
    if (gTables.load(std::memory_order_relaxed) != nullptr)
        return;
    BuiltinParamTables* tables = QORTA_NEW(BuiltinParamTables, kMemShader)();
    FillList(tables->perObject, kPerObjectMatrixNames, nullptr, 0);
    FillList(tables->scale, kScaleNames, nullptr, 0);
    FillList(tables->vectors, kVectorNames, kVectorAliases, std::size(kVectorAliases));
    FillList(tables->matrices, kMatrixNames, kMatrixAliases, std::size(kMatrixAliases));
    FillList(tables->textures, kTextureNames, nullptr, 0);
    // Stored only when all lists are filled and sorted; release pairs with the acquire loads, so a
    // thread that sees the pointer also sees the finished lists.
    gTables.store(tables, std::memory_order_release);
}

void CleanupBuiltinShaderParamTables()
{
    Mutex::AutoLock lock(TablesLock());
    // The pointer is emptied before the tables are deleted, so a second call finds nothing to
    // delete and a later lookup builds them afresh.
    BuiltinParamTables* tables = gTables.exchange(nullptr, std::memory_order_acq_rel);
    if (tables != nullptr)
        QORTA_DELETE(tables, kMemShader);
}

bool FindBuiltinVectorParam(const char* name, int& index) { return FindInList(&BuiltinParamTables::vectors, name, index); }
bool FindBuiltinMatrixParam(const char* name, int& index) { return FindInList(&BuiltinParamTables::matrices, name, index); }
bool FindBuiltinTextureParam(const char* name, int& index) { return FindInList(&BuiltinParamTables::textures, name, index); }
bool FindBuiltinPerObjectMatrixParam(const char* name, int& index)
{
    return FindInList(&BuiltinParamTables::perObject, name, index);
}
bool FindBuiltinScaleParam(const char* name, int& index) { return FindInList(&BuiltinParamTables::scale, name, index); }

// The name queries read the unsorted arrays, so they need no built tables and never give an alias.
// The index is not checked: it must be at least 0 and below the array's count.
const char* BuiltinVectorParamName(int index) { return kVectorNames[index]; }
const char* BuiltinMatrixParamName(int index) { return kMatrixNames[index]; }
const char* BuiltinTextureParamName(int index) { return kTextureNames[index]; }
const char* BuiltinPerObjectMatrixParamName(int index) { return kPerObjectMatrixNames[index]; }
