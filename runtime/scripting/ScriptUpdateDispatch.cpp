// The managed walk of an update list. The manager's ring stays the truth: the
// mirror lists its members in ring order with each one's state word, which
// the manager clears when a member leaves or moves (also while the walk runs),
// so the walk skips exactly the members that the native walk would not reach.
// Members that join wait in the pending ring and are appended to the mirror
// before the next walk; the mirror is rebuilt once a quarter of it has left.
//
// A member runs in managed code once its Start ran and while its class's method
// binds; otherwise the walk returns to native code at its entry, which calls the
// member's update as the native walk does (Start included) and then lets later
// walks call it directly. A throw ends the managed run at the thrower's entry;
// native code logs it with the behaviour's ID and goes on from the next one.
#include "runtime/scripting/ScriptUpdateDispatch.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{
// Entry states, as the managed list reads them.
const int32_t kEntryLeft = 0;
const int32_t kEntryManaged = 1;
const int32_t kEntryNative = 2;

typedef int32_t (*ListRunThunk)(MonoObject* list, int32_t first, int32_t count, MonoException** exception);

// The managed classes, looked up once per scripting manager.
struct DispatchClasses
{
    const void* manager = nullptr;
    bool found = false;
    MonoClass* list = nullptr;
    MonoMethod* reserve = nullptr;
    ListRunThunk run = nullptr;
    MonoClassField* targets = nullptr;
    MonoClassField* calls = nullptr;
    MonoClassField* states = nullptr;
    MonoClassField* thrown = nullptr;
    MonoMethod* makeCall = nullptr;
    // One call object per script method; the managed side keeps them alive.
    std::unordered_map<MonoMethod*, MonoObject*> callsByMethod;
};

DispatchClasses gUpdateDispatchClasses;

const DispatchClasses* FindDispatchClasses()
{
    const void* manager = MonoManagerPointer();
    if (manager == nullptr)
        return nullptr;
    if (gUpdateDispatchClasses.manager == manager)
        return gUpdateDispatchClasses.found ? &gUpdateDispatchClasses : nullptr;
    gUpdateDispatchClasses = DispatchClasses{};
    gUpdateDispatchClasses.manager = manager;
    MonoClass* list = GetEngineManagedClassInNamespace("ScriptUpdateList", "QortaEngine", true);
    MonoClass* call = GetEngineManagedClassInNamespace("ScriptMethodCall", "QortaEngine", true);
    if (list == nullptr || call == nullptr)
        return nullptr;
    MonoMethod* run = mono_class_get_method_from_name(list, "Run", 2);
    gUpdateDispatchClasses.list = list;
    gUpdateDispatchClasses.reserve = mono_class_get_method_from_name(list, "Reserve", 2);
    gUpdateDispatchClasses.targets = mono_class_get_field_from_name(list, "m_Targets");
    gUpdateDispatchClasses.calls = mono_class_get_field_from_name(list, "m_Calls");
    gUpdateDispatchClasses.states = mono_class_get_field_from_name(list, "m_States");
    gUpdateDispatchClasses.thrown = mono_class_get_field_from_name(list, "m_Thrown");
    gUpdateDispatchClasses.makeCall = mono_class_get_method_from_name(call, "Make", 1);
    if (run == nullptr || gUpdateDispatchClasses.reserve == nullptr || gUpdateDispatchClasses.targets == nullptr || gUpdateDispatchClasses.calls == nullptr ||
        gUpdateDispatchClasses.states == nullptr || gUpdateDispatchClasses.thrown == nullptr || gUpdateDispatchClasses.makeCall == nullptr)
        return nullptr;
    gUpdateDispatchClasses.run = reinterpret_cast<ListRunThunk>(mono_method_get_unmanaged_thunk(run));
    gUpdateDispatchClasses.found = gUpdateDispatchClasses.run != nullptr;
    return gUpdateDispatchClasses.found ? &gUpdateDispatchClasses : nullptr;
}

// The managed call object of a script method; null when it does not bind.
MonoObject* CallForMethod(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    auto found = gUpdateDispatchClasses.callsByMethod.find(method);
    if (found != gUpdateDispatchClasses.callsByMethod.end())
        return found->second;
    MonoObject* call = nullptr;
    if (MonoReflectionMethod* info = mono_method_get_object(mono_domain_get(), method, nullptr))
    {
        void* arguments[] = {info};
        MonoObject* exception = nullptr;
        call = ScriptMethodInvokeArgs(gUpdateDispatchClasses.makeCall, nullptr, arguments, &exception);
        if (exception != nullptr)
            call = nullptr;
    }
    gUpdateDispatchClasses.callsByMethod.emplace(method, call);
    return call;
}

int ScriptSlotOfPass(BehaviourPass pass)
{
    switch (pass)
    {
    case kBehaviourPassLateUpdate:
        return kSlotLateUpdate;
    case kBehaviourPassFixedUpdate:
        return kSlotFixedUpdate;
    default:
        return kSlotUpdate;
    }
}

struct UpdateListMirror
{
    MonoClass* klass = nullptr;
    uint32_t handle = 0;
    MonoObject* list = nullptr;
    MonoArray* targets = nullptr;
    MonoArray* calls = nullptr;
    int32_t* states = nullptr;
    int capacity = 0;
    int count = 0;
    int slot = kSlotUpdate;
    bool running = false;
    std::vector<BehaviourListNode*> nodes;
    std::vector<int> instanceIDs;
};

// The arrays are held by the list object, not pinned: the raw state address
// (and the behaviours' copies of it) stays valid only because the collector
// never moves objects, which the runtime's start-up checks.
void ReadMirrorArrays(UpdateListMirror& mirror)
{
    MonoArray* states = nullptr;
    mono_field_get_value(mirror.list, gUpdateDispatchClasses.targets, &mirror.targets);
    mono_field_get_value(mirror.list, gUpdateDispatchClasses.calls, &mirror.calls);
    mono_field_get_value(mirror.list, gUpdateDispatchClasses.states, &states);
    mirror.states = mono_array_addr(states, int32_t, 0);
}

// Grows the managed arrays; members that stay point at the new state words.
bool ReserveMirror(UpdateListMirror& mirror, int needed)
{
    if (needed <= mirror.capacity)
        return true;
    int capacity = std::max(needed, std::max(16, mirror.capacity * 2));
    void* arguments[] = {&capacity, &mirror.count};
    MonoObject* exception = nullptr;
    ScriptMethodInvokeArgs(gUpdateDispatchClasses.reserve, mirror.list, arguments, &exception);
    if (exception != nullptr)
        return false;
    ReadMirrorArrays(mirror);
    mirror.capacity = capacity;
    mirror.nodes.resize((size_t)capacity);
    mirror.instanceIDs.resize((size_t)capacity);
    for (int i = 0; i < mirror.count; ++i)
        if (mirror.states[i + 1] != kEntryLeft)
            mirror.nodes[(size_t)i]->dispatchStates = mirror.states;
    return true;
}

bool MirrorCallsDirectly(MonoBehaviour& behaviour, MonoObject* target, MonoObject* call)
{
    return call != nullptr && target != nullptr && behaviour.DidStart() && behaviour.IsJoined() &&
           behaviour.GetInstance() == target;
}

void FillMirrorEntry(UpdateListMirror& mirror, int index, BehaviourListNode& node)
{
    Behaviour& member = *node.behaviour;
    MonoObject* target = nullptr;
    MonoObject* call = nullptr;
    int32_t state = kEntryNative;
    if (MonoBehaviour* behaviour = AsMonoBehaviour(&member))
    {
        target = behaviour->GetInstance();
        MonoMethod* method = nullptr;
        if (MonoScriptCache* cache = behaviour->GetScriptCache())
            method = cache->GetMethod(mirror.slot).method;
        // The managed run calls the method on the target without a cast.
        if (method != nullptr && target != nullptr && mono_object_isinst(target, mono_method_get_class(method)) != nullptr)
            call = CallForMethod(method);
        if (MirrorCallsDirectly(*behaviour, target, call))
            state = kEntryManaged;
    }
    mono_array_setref(mirror.targets, index, target);
    mono_array_setref(mirror.calls, index, call);
    // A raw address into the unpinned state array (see ReadMirrorArrays).
    mirror.states[index + 1] = state;
    mirror.nodes[(size_t)index] = &node;
    mirror.instanceIDs[(size_t)index] = member.GetInstanceID();
    node.dispatchStates = mirror.states;
    node.dispatchIndex = index + 1;
}

bool RebuildMirror(UpdateListMirror& mirror, BehaviourListLink& active)
{
    int members = 0;
    for (BehaviourListLink* link = active.next; link != &active; link = link->next)
        ++members;
    if (!ReserveMirror(mirror, members))
        return false;
    int index = 0;
    for (BehaviourListLink* link = active.next; link != &active; link = link->next)
        FillMirrorEntry(mirror, index++, static_cast<BehaviourListNode&>(*link));
    for (int i = members; i < mirror.count; ++i)
    {
        mono_array_setref(mirror.targets, i, nullptr);
        mono_array_setref(mirror.calls, i, nullptr);
        mirror.states[i + 1] = kEntryLeft;
    }
    mirror.count = members;
    mirror.states[0] = 0;
    return true;
}

// Joined members sit at the end of the ring, after every member the mirror holds.
bool AppendJoinedToMirror(UpdateListMirror& mirror, BehaviourListLink& active)
{
    int joined = 0;
    BehaviourListLink* first = active.previous;
    while (first != &active && static_cast<BehaviourListNode*>(first)->dispatchStates == nullptr)
    {
        first = first->previous;
        ++joined;
    }
    if (joined == 0)
        return true;
    if (!ReserveMirror(mirror, mirror.count + joined))
        return false;
    for (BehaviourListLink* link = first->next; link != &active; link = link->next)
        FillMirrorEntry(mirror, mirror.count++, static_cast<BehaviourListNode&>(*link));
    return true;
}

UpdateListMirror* CreateMirror(BehaviourPass pass)
{
    MonoObject* list = mono_object_new(mono_domain_get(), gUpdateDispatchClasses.list);
    if (list == nullptr)
        return nullptr;
    mono_runtime_object_init(list);
    UpdateListMirror* mirror = new UpdateListMirror;
    mirror->klass = gUpdateDispatchClasses.list;
    mirror->handle = ScriptGCHandleNewPinned(list);
    mirror->list = list;
    mirror->slot = ScriptSlotOfPass(pass);
    ReadMirrorArrays(*mirror);
    return mirror;
}

MonoObject* TakeMirrorThrown(UpdateListMirror& mirror)
{
    MonoObject* thrown = nullptr;
    mono_field_get_value(mirror.list, gUpdateDispatchClasses.thrown, &thrown);
    if (thrown != nullptr)
        mono_field_set_value(mirror.list, gUpdateDispatchClasses.thrown, nullptr);
    return thrown;
}

// The member at index needs native code: its update goes through its list's
// usual call, after which it runs in managed code if it now can.
void RunNativeEntry(UpdateListMirror& mirror, int index, void (*update)(Behaviour&))
{
    Behaviour& member = *mirror.nodes[(size_t)index]->behaviour;
    update(member);
    // A member still in its list is alive; one that left has its word cleared.
    if (mirror.states[index + 1] != kEntryNative)
        return;
    MonoBehaviour* behaviour = AsMonoBehaviour(&member);
    if (behaviour != nullptr && MirrorCallsDirectly(*behaviour, mono_array_get(mirror.targets, MonoObject*, index),
                                              mono_array_get(mirror.calls, MonoObject*, index)))
        mirror.states[index + 1] = kEntryManaged;
}

void ReleaseMirror(UpdateListMirror* mirror)
{
    if (mirror->handle != 0)
        ScriptGCHandleFree(mirror->handle);
    delete mirror;
}

bool RunDispatchQueue(BehaviourDispatchQueue& queue, BehaviourPass pass, void (*update)(Behaviour&))
{
    // Off the attached thread the native walk reports every call.
    if (!ScriptCurrentThreadIsAttachedCached() || FindDispatchClasses() == nullptr)
        return false;
    UpdateListMirror* mirror = static_cast<UpdateListMirror*>(queue.handle);
    // A walk started from inside this list's own walk is the native one.
    if (mirror != nullptr && mirror->running)
        return false;
    // A mirror made over an engine assembly loaded before is dropped.
    if (mirror != nullptr && mirror->klass != gUpdateDispatchClasses.list)
    {
        for (int i = 0; i < mirror->count; ++i)
            if (mirror->states[i + 1] != kEntryLeft)
                mirror->nodes[(size_t)i]->dispatchStates = nullptr;
        ReleaseMirror(mirror);
        queue.handle = mirror = nullptr;
    }
    if (mirror == nullptr)
    {
        mirror = CreateMirror(pass);
        if (mirror == nullptr)
            return false;
        queue.handle = mirror;
        queue.joined = true;
    }
    BehaviourListLink& active = *queue.active;
    const bool rebuild = mirror->states[0] > 0 && mirror->states[0] * 4 >= mirror->count;
    if (rebuild ? !RebuildMirror(*mirror, active) : (queue.joined && !AppendJoinedToMirror(*mirror, active)))
        return false;
    queue.joined = false;

    mirror->running = true;
    const int count = mirror->count;
    int index = 0;
    while (index < count)
    {
        MonoException* escaped = nullptr;
        index = gUpdateDispatchClasses.run(mirror->list, index, count, &escaped);
        if (escaped != nullptr)
        {
            LogManagedException(reinterpret_cast<MonoObject*>(escaped), 0, "");
            break;
        }
        if (index >= count)
            break;
        if (MonoObject* thrown = TakeMirrorThrown(*mirror))
            LogManagedException(thrown, mirror->instanceIDs[(size_t)index], "");
        else if (mirror->states[index + 1] == kEntryNative)
            RunNativeEntry(*mirror, index, update);
        ++index;
    }
    mirror->running = false;
    return true;
}

void ReleaseDispatchQueue(void* handle)
{
    UpdateListMirror* mirror = static_cast<UpdateListMirror*>(handle);
    if (mirror == nullptr)
        return;
    // The manager has already detached its members from the state words.
    ReleaseMirror(mirror);
}
} // namespace

void InstallScriptUpdateDispatch() { Registered<BehaviourDispatchSlots>() = {RunDispatchQueue, ReleaseDispatchQueue}; }

void RemoveScriptUpdateDispatch() { Registered<BehaviourDispatchSlots>() = {}; }
