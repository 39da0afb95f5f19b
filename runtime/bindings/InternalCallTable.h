// The one table of the engine's internal calls: every binding file (one per
// group of managed classes) gives its rows, name and implementation, and the
// table registers them all with the runtime at start-up.
#pragma once

#include "runtime/bindings/MainThreadCallGate.h"

#include <vector>

struct InternalCallRow
{
    const char* name; // "QortaEngine.Class::Method"
    const void* function;
    // The function behind the main-thread check; what the table registers for
    // a main-thread-only row.
    const void* mainThreadOnly = nullptr;
};

// A row: INTERNAL_CALL_ROW("QortaEngine.Class::Method", Function) gives both
// pointers (the function may be a template-id, commas and all).
#define INTERNAL_CALL_ROW(name, ...)                                                                              \
    InternalCallRow { name, (const void*)(__VA_ARGS__), (const void*)&MainThreadOnly<name, __VA_ARGS__>::Call }

struct InternalCallGroup
{
    const InternalCallRow* rows;
    int count;
};

template<int N>
constexpr InternalCallGroup MakeInternalCallGroup(const InternalCallRow (&rows)[N])
{
    return InternalCallGroup{rows, N};
}

// The binding files' rows; each group is listed once in InternalCallTable.cpp.
InternalCallGroup ObjectBindingRows();
InternalCallGroup ResourcesBindingRows();
InternalCallGroup LogWriterBindingRows();
InternalCallGroup MathBindingRows();
InternalCallGroup TimeBindingRows();
InternalCallGroup ComponentBindingRows();
InternalCallGroup GameObjectBindingRows();
InternalCallGroup BehaviourBindingRows();
InternalCallGroup DebugBindingRows();
InternalCallGroup TransformBindingRows();
InternalCallGroup MonoBehaviourBindingRows();
InternalCallGroup CoroutineBindingRows();
InternalCallGroup InputBindingRows();
InternalCallGroup KeyboardRecordBindingRows();
InternalCallGroup RandomBindingRows();
InternalCallGroup PlayerPrefsBindingRows();
InternalCallGroup ApplicationBindingRows();
InternalCallGroup DisplayBindingRows();
InternalCallGroup AsyncOperationBindingRows();
InternalCallGroup WeakListenerBindingRows();
InternalCallGroup GizmoBindingRows();
InternalCallGroup CurveGradientBindingRows();
InternalCallGroup TextAssetBindingRows();
InternalCallGroup CachingBindingRows();
InternalCallGroup WWWBindingRows();
InternalCallGroup PhysicsBindingRows();
InternalCallGroup ColliderBindingRows();
InternalCallGroup LightBindingRows();
InternalCallGroup ParticleSystemBindingRows();
InternalCallGroup WindZoneBindingRows();
// TerrainData (all but its prototype and tree-instance rows) and TerrainCollider.
InternalCallGroup TerrainDataBindingRows();
InternalCallGroup ProjectorOcclusionBindingRows();
InternalCallGroup Collider2DBindingRows();
InternalCallGroup Joint2DBindingRows();
InternalCallGroup Physics2DBindingRows();
InternalCallGroup RigidbodyBindingRows();
InternalCallGroup JointBindingRows();
InternalCallGroup CharacterControllerBindingRows();
InternalCallGroup ClothBindingRows();
InternalCallGroup Rigidbody2DBindingRows();
InternalCallGroup TextMeshLineTrailBindingRows();
InternalCallGroup LODGroupBindingRows();
InternalCallGroup TerrainBindingRows();
InternalCallGroup TerrainPrototypeBindingRows();
InternalCallGroup RectTransformBindingRows();
InternalCallGroup CanvasGroupBindingRows();
// GUIElement, GUILayer, GUITexture and GUIText.
InternalCallGroup GUIElementBindingRows();
InternalCallGroup CanvasRendererBindingRows();
InternalCallGroup CanvasBindingRows();
InternalCallGroup CursorBindingRows();
InternalCallGroup NetworkBindingRows();
InternalCallGroup PingBindingRows();
InternalCallGroup CrashReportBindingRows();
InternalCallGroup HandheldBindingRows();
InternalCallGroup AdBindingRows();
InternalCallGroup iPhoneBindingRows();
InternalCallGroup NotificationBindingRows();
InternalCallGroup GameCenterBindingRows();
InternalCallGroup CameraRenderBindingRows();
InternalCallGroup GraphicsDrawBindingRows();
InternalCallGroup SystemInfoBindingRows();
InternalCallGroup AssetBundleBindingRows();
InternalCallGroup CameraBindingRows();
InternalCallGroup FontBindingRows();
InternalCallGroup GUIStyleBindingRows();
InternalCallGroup EventBindingRows();
InternalCallGroup GUIBindingRows();
InternalCallGroup GUIUtilityBindingRows();
InternalCallGroup GUIStyleMeasureBindingRows();
InternalCallGroup GLBindingRows();
InternalCallGroup QualitySettingsBindingRows();
InternalCallGroup ScreenBindingRows();
InternalCallGroup LightmapBindingRows();
InternalCallGroup GeometryUtilityBindingRows();
InternalCallGroup LightProbeGroupBindingRows();
InternalCallGroup MeshBindingRows();
InternalCallGroup RendererBindingRows();
InternalCallGroup ShaderMaterialBindingRows();
InternalCallGroup ComputeBindingRows();
InternalCallGroup SpriteBindingRows();
InternalCallGroup GraphicsBindingRows();
InternalCallGroup TextureBindingRows();
// ProceduralMaterial and ProceduralTexture.
InternalCallGroup ProceduralMaterialBindingRows();
InternalCallGroup AnimationBindingRows();
InternalCallGroup AnimatorBindingRows();
InternalCallGroup GameObjectAnimationBindingRows();
InternalCallGroup AudioBindingRows();
InternalCallGroup NavigationBindingRows();
InternalCallGroup WebCamTextureBindingRows();

// Whether the row of that name is registered through its main-thread check
// (MainThreadCallGate.h); false for a name the table does not hold.
bool InternalCallRunsOnMainThreadOnly(const char* name);
// The names that take the other rule than their binding file's.
std::vector<const char*> InternalCallsAgainstTheirFile();
// Every row of every binding file, in table order.
std::vector<InternalCallRow> GeneratedInternalCallRows();
// Registers each row through RegisterInternalCall.
void RegisterGeneratedInternalCalls();
// The generated rows, then the engine modules' own calls; once, when the
// runtime starts.
void RegisterAllInternalCalls();
// Makes every start of the managed runtime register the table (a program
// calls it once, before the first start).
void InstallInternalCallTable();
