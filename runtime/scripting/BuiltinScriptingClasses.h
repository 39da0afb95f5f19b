// The record of the engine's and the core library's managed classes and
// methods, looked up once after the assemblies load; per-frame code reads it
// instead of looking names up.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// Class entries in record order. Entries are null until Fill runs.
enum BuiltinClass
{
    kBuiltinMonoBehaviour, kBuiltinComponent, kBuiltinScriptableObject, kBuiltinVector2, kBuiltinVector3,
    kBuiltinVector4, kBuiltinRect, kBuiltinRectOffset, kBuiltinQuaternion, kBuiltinMatrix4x4, kBuiltinBounds,
    kBuiltinResolution, kBuiltinParticle, kBuiltinColor, kBuiltinColor32, kBuiltinRaycastHit, kBuiltinRaycastHit2D,
    kBuiltinAnimationState, kBuiltinCollider, kBuiltinCamera, kBuiltinRenderTexture, kBuiltinLayerMask,
    kBuiltinSerializeField, kBuiltinEnum, kBuiltinIEnumerator, kBuiltinSystemObject, kBuiltinIntPtr, kBuiltinUInt16,
    kBuiltinUInt32, kBuiltinInt16, kBuiltinBoolean, kBuiltinMulticastDelegate, kBuiltinByte, kBuiltinInt32,
    kBuiltinInt64, kBuiltinString, kBuiltinSingle, kBuiltinDouble, kBuiltinWaitForSeconds, kBuiltinWaitForFixedUpdate,
    kBuiltinWaitForEndOfFrame, kBuiltinCharacterInfo, kBuiltinAssetBundleCreateRequest, kBuiltinWWW, kBuiltinMesh,
    kBuiltinCoroutine, kBuiltinCollision, kBuiltinContactPoint, kBuiltinControllerColliderHit, kBuiltinCollision2D,
    kBuiltinContactPoint2D, kBuiltinEvent, kBuiltinObject, kBuiltinHideInInspector, kBuiltinFormerlySerializedAs,
    kBuiltinSerializePrivateVariables, kBuiltinISerializationCallbackReceiver, kBuiltinRPC, kBuiltinHostData,
    kBuiltinBitStream, kBuiltinNetworkPlayer, kBuiltinNetworkViewID, kBuiltinNetworkMessageInfo, kBuiltinGUIStyle,
    kBuiltinTextGenerator, kBuiltinAnimationCurve, kBuiltinKeyframe, kBuiltinBoneWeight, kBuiltinTerrain,
    kBuiltinDetailPrototype, kBuiltinTreePrototype, kBuiltinTreeInstance, kBuiltinSplatPrototype,
    kBuiltinAnimationEvent, kBuiltinAssetBundleRequest, kBuiltinResourceRequest, kBuiltinAsyncOperation,
    kBuiltinCacheIndex, kBuiltinCachedFile, kBuiltinEventSecond, kBuiltinImageEffectOpaque,
    kBuiltinImageEffectTransformsToLDR, kBuiltinGradient, kBuiltinGradientColorKey, kBuiltinGradientAlphaKey,
    kBuiltinProceduralPropertyDescription, kBuiltinAnimatorStateInfo, kBuiltinAnimatorTransitionInfo,
    kBuiltinAnimationInfo, kBuiltinSingleArray, kBuiltinSkeletonBone, kBuiltinHumanBone, kBuiltinUIVertex,
    kBuiltinUICharInfo, kBuiltinUILineInfo, kBuiltinGameCenterPlatform, kBuiltinGcScoreData,
    kBuiltinGcAchievementData, kBuiltinGcAchievementDescriptionData, kBuiltinGcUserProfileData,
    kBuiltinWebCamDevice, kBuiltinDisplay, kBuiltinADBannerView, kBuiltinADInterstitialAd,
    kBuiltinLocalNotification, kBuiltinRemoteNotification,
    kBuiltinClassCount
};

// Method entries in record order.
enum BuiltinMethod
{
    kBuiltinFontInvokeTextureRebuilt, kBuiltinOnBeforeSerialize, kBuiltinOnAfterDeserialize,
    kBuiltinSetupCoroutineInvokeMember, kBuiltinSetupCoroutineInvokeStatic, kBuiltinCheckIsEditorScript,
    kBuiltinExtractStackTrace, kBuiltinExtractStringFromExceptionInternal, kBuiltinPostprocessStacktrace,
    kBuiltinIEnumeratorMoveNext, kBuiltinCallLogCallback, kBuiltinIEnumeratorCurrent, kBuiltinIDisposableDispose,
    kBuiltinGetRequiredComponents, kBuiltinGetParentTypeDisallowingMultipleInclusion, kBuiltinBeginGUI,
    kBuiltinEndGUI, kBuiltinCallWindowDelegate, kBuiltinMakeMasterEventCurrent, kBuiltinDoSendMouseEvents,
    kBuiltinSetProjectFolder, kBuiltinRecreateDisplayList, kBuiltinFireDisplaysUpdated,
    kBuiltinFireBannerWasClicked, kBuiltinFireBannerWasLoaded, kBuiltinFireInterstitialWasLoaded,
    kBuiltinSendWillRenderCanvases, kBuiltinSendReapplyDrivenProperties,
    kBuiltinMethodCount
};

// How an entry is found and whether its absence is reported.
enum BuiltinLookup
{
    kLookupRequired,         // "Unable to find type" / "Unable to find method"
    kLookupOptional,         // no message
    kLookupEngineClass,      // through GetEngineManagedClass ("Mono Class %s couldn't be found!")
    kLookupEnumBase,         // the runtime's System.Enum
    kLookupSingleArray,      // rank-1 array of the Single entry
};

struct BuiltinEntry
{
    BuiltinLookup lookup;
    const char* assembly;
    const char* nameSpace;
    const char* className;
    const char* methodName; // null for class entries
};

class BuiltinScriptingClasses
{
public:
    BuiltinScriptingClasses() { Clear(); }
    void Clear();
    // Looks every entry up, one after another; a failed lookup does not stop the others.
    void Fill();

    MonoClass* Class(BuiltinClass entry) const { return m_Classes[entry]; }
    const ScriptingMethod& Method(BuiltinMethod entry) const { return m_Methods[entry]; }

    static const BuiltinEntry& ClassEntry(BuiltinClass entry);
    static const BuiltinEntry& MethodEntry(BuiltinMethod entry);

private:
    MonoClass* m_Classes[kBuiltinClassCount];
    ScriptingMethod m_Methods[kBuiltinMethodCount];
};

// The scripting manager's recorded entry, for code that calls it every frame;
// where the record has none (no manager, or the record not filled yet), the
// look-up by the entry's names. Null when neither finds the method.
ScriptingMethod RecordedBuiltinMethod(BuiltinMethod entry);
