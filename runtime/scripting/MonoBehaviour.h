// MonoBehaviour: the component that runs a script class. It holds one managed
// instance of the class (which is also its managed wrapper), the class's
// shared method cache, and the list nodes through which the frame's managers
// call the script; it turns the engine's life cycle into the script's
// messages in the engine's order.
#pragma once

#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingTypes.h"

class MonoBehaviour : public Behaviour
{
public:
    MonoBehaviour(MemoryLabel label, int creationMode);
    ~MonoBehaviour() override;

    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(int mode) override;
    void ResetFromSiblings() override {}
    const char* GetObjectName() const override;
    void SetObjectName(const char* name) override;
    int DynamicClassID() const override { return kClassMonoBehaviour; }
    bool HasPerInstanceLayout() const override { return true; }
    void SerializeWrite(BinaryWriteTransfer& transfer) override;
    void SerializeRead(BinaryReadTransfer& transfer) override;
    void SerializeRemapReferences(ReferenceRemapTransfer& transfer) override;
    void SerializeTypeTree(LayoutTransfer& transfer) override;
    uint32_t MessageInterestMask() override;
    void WillDestroyGameObject() override;
    void OnDeactivate(int deactivationMode) override;
    void FrameUpdate() override { CallUpdateMethod(kSlotUpdate); }
    void LateFrameUpdate() override { CallUpdateMethod(kSlotLateUpdate); }
    void FixedStepUpdate() override { CallUpdateMethod(kSlotFixedUpdate); }
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    // Called by the GUI dispatcher for each linked behaviour and event; true
    // when the script used the event.
    virtual bool InvokeGUICallback(int layoutType, int skinMode);

    // --- script assignment (loading, adding, copying, creating from scripts)
    void SetScriptReference(int scriptInstanceID, MonoObject* existingInstance);
    // Only the stored reference, with no class looked up and no instance
    // made: for writers of data that run no managed code.
    void SetStoredScriptReference(int scriptInstanceID) { m_Script.SetInstanceID(scriptInstanceID); }
    void SetScriptFromClass(MonoClass* klass, MonoObject* existingInstance);
    void CopyScriptFrom(MonoBehaviour& other);
    void ApplyScriptClass(MonoClass* klass, MonoObject* existingInstance, MonoScript* script);
    void RebuildInstance(MonoClass* klass, MonoObject* existingInstance, MonoScript* script);
    void ReleaseInstance();
    MonoClass* CheckScriptMissing();

    // --- queries
    int GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    MonoScript* ResolveScript() const;
    MonoObject* GetInstance() const { return ToMonoObject(GetManagedWrapper()); }
    MonoClass* CachedScriptClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    int ScriptType() const { return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : -1; }
    bool IsScriptable() const { int type = ScriptType(); return type == 1 || type == 2; }
    bool HasMethod(int slot) const { return m_Methods != nullptr && !m_Methods[slot].method.IsNull(); }
    ScriptingMethod MethodByName(const char* name) const;
    EngineString ScriptFullClassName() const;
    EngineString ScriptNameText() const;
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }
    MonoArray* GetRequiredComponents() const;
    void* GUIControlIDStateForCalls();
    // The behaviour's place in the GUI dispatcher's list.
    BehaviourListNode& GUINode() { return m_GUINode; }
    // The running coroutines in start order (main thread).
    CoroutineList& Coroutines() { return m_Coroutines; }

    // --- calls
    bool CallMethodNoArgs(const ScriptingMethod& method);
    bool CallMethodByName(const char* name);
    // One optional argument matched to the method's single parameter (with
    // the engine's numeric conversions, else through managed reflection); the
    // exception goes to the caller.
    MonoObject* InvokeMethodWithArgument(const ScriptingMethod& method, MonoObject* argument, MonoObject** exception);
    // The same, logging an exception; a returned enumerator runs as a coroutine.
    void* CallMethodOrStartCoroutine(const ScriptingMethod& method, MonoObject* argument);
    void CallUpdateMethod(int slot);
    void CallRenderObject() { CallUpdateMethod(kSlotRenderObject); }
    static void RenderImageCallback(MonoBehaviour& behaviour, Object* source, Object* destination);
    // The scheduled first call; it also runs first in every update.
    static void CallStartOnce(Object* behaviour, void* userData);
    void SetAudioFilterBypass(bool bypass);
    void* AudioFilter() const { return m_AudioFilter; }
    // The script's cached OnAudioFilterRead, or null.
    MonoMethod* GetAudioFilterReadMethod() const
    {
        return HasMethod(kSlotAudioFilterRead) ? m_Methods[kSlotAudioFilterRead].method.method : nullptr;
    }
    bool DisableScriptableObject();

    // --- engine messages (the generic handler pair of the class)
    static void HandleMessage(Object* receiver, int messageIndex, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int messageIndex, MessageData& data);

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    template<class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

private:
    bool IsInstanceAlive() const;
    bool IsGameObjectActiveInHierarchy() const;
    void CallAwake();
    void CallStart();
    void AddToManagers();
    void AttachRenderAndAudioHooks();
    Qorta::Component* ExactCamera() const;
    void UnlinkNodes();
    // A message slot's method without arguments, exception logged; false
    // when the instance did not survive it.
    bool CallSlotAndSurvive(int slot);
    void ScheduleStart();

    PPtr<MonoScript> m_Script;
    EngineString m_Name;
    MonoScriptCache* m_ScriptCache;
    const ScriptCacheSlot* m_Methods;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    CoroutineList m_Coroutines;
    void* m_GUIState;
    void* m_AudioFilter;
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_IsDestroying;
};

void RegisterClass_MonoBehaviour();

MonoBehaviour* AsMonoBehaviour(Object* object);
MonoScript* AsMonoScript(Object* object);
// ResetToDefaults, ResetFromSiblings, then the awake of a new object from code.
void InitializeNewScriptObject(Object& object);

// The managed constructors running on behalf of the engine on this thread.
int ScriptConstructionDepth();
