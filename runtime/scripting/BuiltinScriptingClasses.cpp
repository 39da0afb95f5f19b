// The names behind every builtin entry and the one pass that fills them.
#include "runtime/scripting/BuiltinScriptingClasses.h"

#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Maps each builtin class and method number to the names it is looked up by, and resolves them all
// into a record of runtime pointers. The two tables run parallel to the BuiltinClass and
// BuiltinMethod enums, and the position in a table is the only link between an entry and its
// number. Clear leaves every slot null; Fill then walks the class table and after it the method
// table, choosing the lookup by each entry's kind. RecordedBuiltinMethod reads the record through
// the scripting manager and falls back to a lookup by the same names when the slot is null.
const char kEngineDll[] = "QortaEngine.dll";
const char kCorlib[] = "mscorlib.dll";
const char kEngineNs[] = "QortaEngine";
const char kGameCenterNs[] = "QortaEngine.SocialPlatforms.GameCenter";

// The shorthands cover the common rows and are undefined again after the tables. REQ, OPT and SYS
// leave the method name null, which marks a class entry. Rows with another namespace, another kind
// of lookup or an optional method are written out in full.
#define REQ(name) {kLookupRequired, kEngineDll, kEngineNs, name, nullptr}
#define OPT(name) {kLookupOptional, kEngineDll, kEngineNs, name, nullptr}
#define SYS(name) {kLookupRequired, kCorlib, "System", name, nullptr}
#define METHOD(cls, name) {kLookupRequired, kEngineDll, kEngineNs, cls, name}

// The order must be that of BuiltinClass: a row inserted or moved here without the same change in
// the enum shifts every later class to a wrong number. The compiler rejects too many rows but not
// too few; missing ones become zeroed entries, which read as kLookupRequired with null names.
// "Event" stands here twice on purpose of the numbering, for kBuiltinEvent and
// kBuiltinEventSecond, so neither row can be dropped alone.
const BuiltinEntry kClassEntries[kBuiltinClassCount] = {
    REQ("MonoBehaviour"), REQ("Component"), REQ("ScriptableObject"), REQ("Vector2"), REQ("Vector3"),
    REQ("Vector4"), REQ("Rect"), REQ("RectOffset"), REQ("Quaternion"), REQ("Matrix4x4"), REQ("Bounds"),
    REQ("Resolution"), REQ("Particle"), REQ("Color"), REQ("Color32"), OPT("RaycastHit"), OPT("RaycastHit2D"),
    OPT("AnimationState"), OPT("Collider"), REQ("Camera"), REQ("RenderTexture"), REQ("LayerMask"),
    REQ("SerializeField"), {kLookupEnumBase, kCorlib, "System", "Enum", nullptr},
    {kLookupRequired, kCorlib, "System.Collections", "IEnumerator", nullptr}, SYS("Object"), SYS("IntPtr"),
    SYS("UInt16"), SYS("UInt32"), SYS("Int16"), SYS("Boolean"), SYS("MulticastDelegate"), SYS("Byte"),
    SYS("Int32"), SYS("Int64"), SYS("String"), SYS("Single"), SYS("Double"), REQ("WaitForSeconds"),
    REQ("WaitForFixedUpdate"), REQ("WaitForEndOfFrame"), REQ("CharacterInfo"), REQ("AssetBundleCreateRequest"),
    OPT("WWW"), OPT("Mesh"), REQ("Coroutine"), OPT("Collision"), OPT("ContactPoint"), OPT("ControllerColliderHit"),
    OPT("Collision2D"), OPT("ContactPoint2D"), REQ("Event"), REQ("Object"),
    {kLookupEngineClass, kEngineDll, kEngineNs, "HideInInspector", nullptr},
    {kLookupEngineClass, kEngineDll, "QortaEngine.Serialization", "FormerlySerializedAsAttribute", nullptr},
    {kLookupEngineClass, kEngineDll, kEngineNs, "SerializePrivateVariables", nullptr},
    REQ("ISerializationCallbackReceiver"), OPT("RPC"), OPT("HostData"), OPT("BitStream"), OPT("NetworkPlayer"),
    OPT("NetworkViewID"), OPT("NetworkMessageInfo"), REQ("GUIStyle"), REQ("TextGenerator"), REQ("AnimationCurve"),
    REQ("Keyframe"), REQ("BoneWeight"), OPT("Terrain"), OPT("DetailPrototype"), OPT("TreePrototype"),
    OPT("TreeInstance"), OPT("SplatPrototype"), REQ("AnimationEvent"), REQ("AssetBundleRequest"),
    REQ("ResourceRequest"), REQ("AsyncOperation"), REQ("CacheIndex"), OPT("CachedFile"), REQ("Event"),
    OPT("ImageEffectOpaque"), OPT("ImageEffectTransformsToLDR"), REQ("Gradient"), REQ("GradientColorKey"),
    REQ("GradientAlphaKey"), OPT("ProceduralPropertyDescription"), REQ("AnimatorStateInfo"),
    REQ("AnimatorTransitionInfo"), REQ("AnimationInfo"), {kLookupSingleArray, kCorlib, "System", "Single", nullptr},
    REQ("SkeletonBone"), REQ("HumanBone"), REQ("UIVertex"), REQ("UICharInfo"), REQ("UILineInfo"),
    {kLookupRequired, kEngineDll, kGameCenterNs, "GameCenterPlatform", nullptr},
    {kLookupRequired, kEngineDll, kGameCenterNs, "GcScoreData", nullptr},
    {kLookupRequired, kEngineDll, kGameCenterNs, "GcAchievementData", nullptr},
    {kLookupRequired, kEngineDll, kGameCenterNs, "GcAchievementDescriptionData", nullptr},
    {kLookupRequired, kEngineDll, kGameCenterNs, "GcUserProfileData", nullptr},
    OPT("WebCamDevice"), REQ("Display"), OPT("ADBannerView"), OPT("ADInterstitialAd"),
    OPT("LocalNotification"), OPT("RemoteNotification"),
};

// The order must be that of BuiltinMethod, under the same rule as the class table. The class names
// are spelled out in each row, so a method's lookup does not depend on its class having an entry
// above.
const BuiltinEntry kMethodEntries[kBuiltinMethodCount] = {
    METHOD("Font", "InvokeTextureRebuilt_Internal"),
    METHOD("ISerializationCallbackReceiver", "OnBeforeSerialize"),
    METHOD("ISerializationCallbackReceiver", "OnAfterDeserialize"),
    METHOD("SetupCoroutine", "InvokeMember"), METHOD("SetupCoroutine", "InvokeStatic"),
    METHOD("AttributeHelperEngine", "CheckIsEditorScript"), METHOD("StackTraceUtility", "ExtractStackTrace"),
    METHOD("StackTraceUtility", "ExtractStringFromExceptionInternal"),
    METHOD("StackTraceUtility", "PostprocessStacktrace"),
    {kLookupRequired, kCorlib, "System.Collections", "IEnumerator", "MoveNext"},
    METHOD("Application", "CallLogCallback"),
    {kLookupRequired, kCorlib, "System.Collections", "IEnumerator", "get_Current"},
    {kLookupRequired, kCorlib, "System", "IDisposable", "Dispose"},
    METHOD("AttributeHelperEngine", "GetRequiredComponents"),
    METHOD("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"), METHOD("GUIUtility", "BeginGUI"),
    METHOD("GUIUtility", "EndGUI"), METHOD("GUI", "CallWindowDelegate"),
    METHOD("Event", "Internal_MakeMasterEventCurrent"), METHOD("SendMouseEvents", "DoSendMouseEvents"),
    METHOD("StackTraceUtility", "SetProjectFolder"), METHOD("Display", "RecreateDisplayList"),
    METHOD("Display", "FireDisplaysUpdated"),
    {kLookupOptional, kEngineDll, kEngineNs, "ADBannerView", "FireBannerWasClicked"},
    {kLookupOptional, kEngineDll, kEngineNs, "ADBannerView", "FireBannerWasLoaded"},
    {kLookupOptional, kEngineDll, kEngineNs, "ADInterstitialAd", "FireInterstitialWasLoaded"},
    {kLookupOptional, kEngineDll, kEngineNs, "Canvas", "SendWillRenderCanvases"},
    {kLookupOptional, kEngineDll, kEngineNs, "RectTransform", "SendReapplyDrivenProperties"},
};

#undef REQ
#undef OPT
#undef SYS
#undef METHOD
} // namespace

// The index is not checked; kBuiltinClassCount itself is already one past the end.
const BuiltinEntry& BuiltinScriptingClasses::ClassEntry(BuiltinClass entry) { return kClassEntries[entry]; }
const BuiltinEntry& BuiltinScriptingClasses::MethodEntry(BuiltinMethod entry) { return kMethodEntries[entry]; }

// The constructor runs this, so a record that was never filled reads as null instead of as stray
// pointers.
void BuiltinScriptingClasses::Clear()
{
    for (MonoClass*& klass : m_Classes)
        klass = nullptr;
    for (ScriptingMethod& method : m_Methods)
        method = kNullScriptingMethod;
}

// Assigns every slot, found or not, so a repeated call replaces the earlier results and leaves
// none of them behind.
void BuiltinScriptingClasses::Fill()
{
    // Ascending order matters: the array entry further down reads a slot that this same loop has
    // filled before.
    for (int i = 0; i < kBuiltinClassCount; ++i)
    {
        const BuiltinEntry& entry = kClassEntries[i];
        switch (entry.lookup)
        {
        case kLookupRequired: m_Classes[i] = RequireScriptingClass(entry.assembly, entry.nameSpace, entry.className); break;
        case kLookupOptional: m_Classes[i] = FindScriptClassByName(entry.assembly, entry.nameSpace, entry.className); break;
        // This lookup takes the class name before the namespace, the reverse of the two above, and
        // the entry's assembly is not passed on.
        case kLookupEngineClass: m_Classes[i] = GetEngineManagedClassInNamespace(entry.className, entry.nameSpace, false); break;
        // The runtime hands this class out directly, so the names in the row serve only readers of
        // ClassEntry.
        case kLookupEnumBase: m_Classes[i] = mono_get_enum_class(); break;
        case kLookupSingleArray:
            // Builds float[] from the slot of System.Single instead of looking up a name.
            // kBuiltinSingle is entry 36 and kBuiltinSingleArray entry 89, so the element class is
            // settled by now; moving the array in front of it would read a null or an outdated
            // slot. Without the element class the array stays null too.
            m_Classes[i] = m_Classes[kBuiltinSingle] != nullptr ? ScriptArrayClassGet(m_Classes[kBuiltinSingle], 1) : nullptr;
            break;
        }
    }
    for (int i = 0; i < kBuiltinMethodCount; ++i)
    {
        const BuiltinEntry& entry = kMethodEntries[i];
        // Methods know only two kinds: whatever is not kLookupRequired takes the quiet lookup. A
        // new kind used in the method table would need its own branch here.
        m_Methods[i] = entry.lookup == kLookupRequired
                           ? RequireScriptingMethod(entry.assembly, entry.nameSpace, entry.className, entry.methodName)
                           : LookupManagedMethod(entry.assembly, entry.nameSpace, entry.className, entry.methodName, 0);
    }
}

// Returns the method by value, so the result does not point into the record and outlives a later
// Clear or Fill. The index is not checked, as with MethodEntry.
ScriptingMethod RecordedBuiltinMethod(BuiltinMethod entry)
{
    if (const MonoManager* manager = MonoManagerPointer())
    {
        const ScriptingMethod& recorded = manager->GetBuiltins().Method(entry);
        // A null slot can mean that Fill has not run or that its lookup found nothing. The record
        // cannot tell the two apart, so both go on to the lookup by name.
        if (!recorded.IsNull())
            return recorded;
    }
    const BuiltinEntry& names = kMethodEntries[entry];
    // The result is not stored, so as long as the slot stays null each call repeats the lookup.
    // Required entries take this path as well, not RequireScriptingMethod, which Fill uses for
    // them.
    return LookupManagedMethod(names.assembly, names.nameSpace, names.className, names.methodName, 0);
}
