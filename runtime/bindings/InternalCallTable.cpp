// The list of binding files and the registration of their rows.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/bindings/WWWBindings.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include "runtime/player/StaticEngineModules.h"
#include "runtime/scene/modules/EngineModules.h"
#include "runtime/scripting/InternalCallRegistry.h"

#include <cstring>
#include <iterator>

namespace
{
// One entry per binding file; the order of registration does not matter.
// Calls that reach engine objects, the scene or loading run on the main
// thread only; the files marked any-thread compute, log, keep script-owned
// values (curves, gradients, styles: the script-field reader makes them on
// the loading thread) or do their own locking.
enum ThreadRule
{
    kMainThreadOnly,
    kAnyThread,
};
struct BindingFile
{
    InternalCallGroup (*rows)();
    ThreadRule rule;
};
const BindingFile kBindingFiles[] = {
    {ObjectBindingRows, kMainThreadOnly},
    {ResourcesBindingRows, kMainThreadOnly},
    {LogWriterBindingRows, kAnyThread},
    {MathBindingRows, kAnyThread},
    {TimeBindingRows, kMainThreadOnly},
    {ComponentBindingRows, kMainThreadOnly},
    {GameObjectBindingRows, kMainThreadOnly},
    {BehaviourBindingRows, kMainThreadOnly},
    {DebugBindingRows, kAnyThread},
    {TransformBindingRows, kMainThreadOnly},
    {MonoBehaviourBindingRows, kMainThreadOnly},
    {CoroutineBindingRows, kMainThreadOnly},
    {InputBindingRows, kMainThreadOnly},
    {RandomBindingRows, kMainThreadOnly},
    {PlayerPrefsBindingRows, kAnyThread},
    {ApplicationBindingRows, kMainThreadOnly},
    {DisplayBindingRows, kMainThreadOnly},
    {AsyncOperationBindingRows, kMainThreadOnly},
    {WeakListenerBindingRows, kMainThreadOnly},
    {GizmoBindingRows, kMainThreadOnly},
    {CurveGradientBindingRows, kAnyThread},
    {TextAssetBindingRows, kMainThreadOnly},
    {CachingBindingRows, kMainThreadOnly},
    {WWWBindingRows, kAnyThread},
    {PhysicsBindingRows, kMainThreadOnly},
    {ColliderBindingRows, kMainThreadOnly},
    {LightBindingRows, kMainThreadOnly},
    {ParticleSystemBindingRows, kMainThreadOnly},
    {WindZoneBindingRows, kMainThreadOnly},
    {TerrainDataBindingRows, kMainThreadOnly},
    {ProjectorOcclusionBindingRows, kMainThreadOnly},
    {Collider2DBindingRows, kMainThreadOnly},
    {Joint2DBindingRows, kMainThreadOnly},
    {Physics2DBindingRows, kMainThreadOnly},
    {RigidbodyBindingRows, kMainThreadOnly},
    {JointBindingRows, kMainThreadOnly},
    {CharacterControllerBindingRows, kMainThreadOnly},
    {ClothBindingRows, kMainThreadOnly},
    {Rigidbody2DBindingRows, kMainThreadOnly},
    {TextMeshLineTrailBindingRows, kMainThreadOnly},
    {LODGroupBindingRows, kMainThreadOnly},
    {TerrainBindingRows, kMainThreadOnly},
    {TerrainPrototypeBindingRows, kMainThreadOnly},
    {RectTransformBindingRows, kMainThreadOnly},
    {CanvasGroupBindingRows, kMainThreadOnly},
    {GUIElementBindingRows, kMainThreadOnly},
    {CanvasRendererBindingRows, kMainThreadOnly},
    {CanvasBindingRows, kMainThreadOnly},
    {CursorBindingRows, kMainThreadOnly},
    {NetworkBindingRows, kMainThreadOnly},
    {PingBindingRows, kAnyThread},
    {CrashReportBindingRows, kMainThreadOnly},
    {HandheldBindingRows, kMainThreadOnly},
    {AdBindingRows, kMainThreadOnly},
    {iPhoneBindingRows, kMainThreadOnly},
    {KeyboardRecordBindingRows, kAnyThread},
    {NotificationBindingRows, kMainThreadOnly},
    {GameCenterBindingRows, kAnyThread},
    {SystemInfoBindingRows, kAnyThread},
    {AssetBundleBindingRows, kMainThreadOnly},
    {CameraBindingRows, kMainThreadOnly},
    {FontBindingRows, kMainThreadOnly},
    {GUIStyleBindingRows, kAnyThread},
    {EventBindingRows, kMainThreadOnly},
    {GUIBindingRows, kMainThreadOnly},
    {GUIUtilityBindingRows, kMainThreadOnly},
    {GUIStyleMeasureBindingRows, kMainThreadOnly},
    {GLBindingRows, kMainThreadOnly},
    {QualitySettingsBindingRows, kMainThreadOnly},
    {ScreenBindingRows, kMainThreadOnly},
    {LightmapBindingRows, kMainThreadOnly},
    {GeometryUtilityBindingRows, kMainThreadOnly},
    {LightProbeGroupBindingRows, kMainThreadOnly},
    {MeshBindingRows, kMainThreadOnly},
    {RendererBindingRows, kMainThreadOnly},
    {ShaderMaterialBindingRows, kMainThreadOnly},
    {ComputeBindingRows, kMainThreadOnly},
    {SpriteBindingRows, kMainThreadOnly},
    {GraphicsBindingRows, kMainThreadOnly},
    {CameraRenderBindingRows, kMainThreadOnly},
    {GraphicsDrawBindingRows, kMainThreadOnly},
    {TextureBindingRows, kMainThreadOnly},
    {ProceduralMaterialBindingRows, kMainThreadOnly},
    {AnimationBindingRows, kMainThreadOnly},
    {AnimatorBindingRows, kMainThreadOnly},
    {GameObjectAnimationBindingRows, kMainThreadOnly},
    {AudioBindingRows, kMainThreadOnly},
    {NavigationBindingRows, kMainThreadOnly},
    {WebCamTextureBindingRows, kMainThreadOnly},
};

// Rows that take the other file's rule. The loading thread constructs the
// scripts it loads; constructors make, and finalizers (on the runtime's
// finalizer thread) release, the native record their object owns through
// these, wherever the object is made (field initializers run on the loading
// thread); the unhandled-exception handler decides by the thread
// it runs on; the clock is read by worker code; the web and system calls that
// make engine objects do so on the main thread only.
const char* const kRowsAgainstTheirFile[] = {
    "QortaEngine.MonoBehaviour::.ctor",
    "QortaEngine.AsyncOperation::InternalDestroy",
    "QortaEngine.Coroutine::ReleaseCoroutine",
    "QortaEngine.TextGenerator::Init",
    "QortaEngine.TextGenerator::Dispose_cpp",
    "QortaEngine.Event::Init",
    "QortaEngine.Event::InitCopy",
    "QortaEngine.Event::Cleanup",
    "QortaEngine.MaterialPropertyBlock::InitBlock",
    "QortaEngine.MaterialPropertyBlock::DestroyBlock",
    "QortaEngine.ComputeBuffer::DestroyBuffer",
    "QortaEngine.AnimationEvent::Create",
    "QortaEngine.AnimationEvent::Destroy",
    "QortaEngine.NavMeshPath::.ctor",
    "QortaEngine.NavMeshPath::DestroyNavMeshPath",
    "QortaEngine.LocalNotification::InitWrapper",
    "QortaEngine.LocalNotification::Destroy",
    "QortaEngine.RemoteNotification::Destroy",
    "QortaEngine.ADBannerView::Native_DestroyBanner",
    "QortaEngine.ADInterstitialAd::Native_DestroyInterstitial",
    "QortaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
    "QortaEngine.Time::get_realtimeSinceStartup",
    "QortaEngine.WWW::GetTexture",
    "QortaEngine.WWW::LoadImageIntoTexture",
    "QortaEngine.WWW::GetAudioClipInternal",
    "QortaEngine.WWW::get_assetBundle",
    "QortaEngine.ScriptableObject::CreateInstance",
    "QortaEngine.ScriptableObject::CreateInstanceFromType",
    "QortaEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
};

bool RunsOnMainThreadOnly(const char* name, ThreadRule rule)
{
    bool against = false;
    for (const char* row : kRowsAgainstTheirFile)
        against = against || strcmp(row, name) == 0;
    return (rule == kMainThreadOnly) != against;
}
} // namespace

std::vector<const char*> InternalCallsAgainstTheirFile()
{
    return std::vector<const char*>(std::begin(kRowsAgainstTheirFile), std::end(kRowsAgainstTheirFile));
}

bool InternalCallRunsOnMainThreadOnly(const char* name)
{
    for (const BindingFile& file : kBindingFiles)
    {
        InternalCallGroup group = file.rows();
        for (int i = 0; i < group.count; ++i)
            if (strcmp(group.rows[i].name, name) == 0)
                return RunsOnMainThreadOnly(name, file.rule);
    }
    return false;
}

std::vector<InternalCallRow> GeneratedInternalCallRows()
{
    std::vector<InternalCallRow> rows;
    for (const BindingFile& file : kBindingFiles)
    {
        InternalCallGroup group = file.rows();
        rows.insert(rows.end(), group.rows, group.rows + group.count);
    }
    return rows;
}

void RegisterGeneratedInternalCalls()
{
    for (const BindingFile& file : kBindingFiles)
    {
        InternalCallGroup group = file.rows();
        for (int i = 0; i < group.count; ++i)
        {
            const InternalCallRow& row = group.rows[i];
            // A row written without INTERNAL_CALL_ROW has no checked pointer;
            // the table's test names it.
            const bool checked = RunsOnMainThreadOnly(row.name, file.rule) && row.mainThreadOnly != nullptr;
            RegisterInternalCall(row.name, checked ? row.mainThreadOnly : row.function);
        }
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
