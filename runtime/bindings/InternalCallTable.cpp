// The list of binding files and the registration of their rows.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/bindings/WWWBindings.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include "runtime/player/StaticEngineModules.h"
#include "runtime/scene/modules/EngineModules.h"
#include "runtime/scripting/InternalCallRegistry.h"

namespace
{
// One entry per binding file; the order of registration does not matter.
InternalCallGroup (*const kBindingFiles[])() = {
    ObjectBindingRows,
    ResourcesBindingRows,
    LogWriterBindingRows,
    MathBindingRows,
    TimeBindingRows,
    ComponentBindingRows,
    GameObjectBindingRows,
    BehaviourBindingRows,
    DebugBindingRows,
    TransformBindingRows,
    MonoBehaviourBindingRows,
    CoroutineBindingRows,
    InputBindingRows,
    RandomBindingRows,
    PlayerPrefsBindingRows,
    ApplicationBindingRows,
    DisplayBindingRows,
    AsyncOperationBindingRows,
    WeakListenerBindingRows,
    GizmoBindingRows,
    CurveGradientBindingRows,
    TextAssetBindingRows,
    CachingBindingRows,
    WWWBindingRows,
    PhysicsBindingRows,
    LightBindingRows,
    WindZoneBindingRows,
    ProjectorOcclusionBindingRows,
    Collider2DBindingRows,
    Joint2DBindingRows,
    Physics2DBindingRows,
    RigidbodyBindingRows,
    Rigidbody2DBindingRows,
    TextMeshLineTrailBindingRows,
    LODGroupBindingRows,
    CursorBindingRows,
    CrashReportBindingRows,
    HandheldBindingRows,
    iPhoneBindingRows,
    SystemInfoBindingRows,
    AssetBundleBindingRows,
    CameraBindingRows,
    FontBindingRows,
    GUIStyleBindingRows,
    EventBindingRows,
    GLBindingRows,
    QualitySettingsBindingRows,
    ScreenBindingRows,
    LightmapBindingRows,
    GeometryUtilityBindingRows,
    LightProbeGroupBindingRows,
    MeshBindingRows,
    RendererBindingRows,
    ShaderMaterialBindingRows,
    SpriteBindingRows,
    GraphicsBindingRows,
    CameraRenderBindingRows,
    GraphicsDrawBindingRows,
    TextureBindingRows,
    AnimationBindingRows,
    GameObjectAnimationBindingRows,
    AudioBindingRows,
};
} // namespace

std::vector<InternalCallRow> GeneratedInternalCallRows()
{
    std::vector<InternalCallRow> rows;
    for (InternalCallGroup (*file)() : kBindingFiles)
    {
        InternalCallGroup group = file();
        rows.insert(rows.end(), group.rows, group.rows + group.count);
    }
    return rows;
}

void RegisterGeneratedInternalCalls()
{
    for (InternalCallGroup (*file)() : kBindingFiles)
    {
        InternalCallGroup group = file();
        for (int i = 0; i < group.count; ++i)
            RegisterInternalCall(group.rows[i].name, group.rows[i].function);
    }
}

void RegisterAllInternalCalls()
{
    RegisterGeneratedInternalCalls();
    // What a coroutine may wait on belongs to the same managed classes.
    Registered<CoroutineYieldSlots>() = EngineCoroutineYieldSlots();
    InstallStaticEngineModules();
    RegisterModuleInternalCalls();
}

void InstallInternalCallTable()
{
    Registered<ScriptingRuntimeRegistration>().RegisterInternalCalls = RegisterAllInternalCalls;
}
