// Animation: states built from the clip list, plays, cross-fades, blends and
// queues, stops and rewinds, the per-update step with its queue, the two
// global update lists of the player loop, renderer-based culling, the life
// cycle hooks and the network state provider.
#include "runtime/animation/Animation.h"

#include "runtime/animation/AnimationEvents.h"
#include "runtime/core/log/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Takes the name twice, so both arguments must be passed to the format call; kStateNotAttached
// takes it once.
const char* const kStateNotFound =
    "The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip "
    "with the name '%s' or call this function only for existing animations.";
const char* const kStateNotAttached =
    "The animation state %s could not be played because it is not attached to the animation component!\nYou have "
    "to provide an animation state that is attached to the same animation component.";
// Keeps a clone's name apart from its source's, so a lookup by the source name does not find the
// clone. Clones are matched through their parent name instead.
const char* const kQueuedCloneSuffix = " - Queued Clone";

// The two global update lists: 0 with the frame, 1 with the fixed step.
struct AnimationUpdateLists
{
    AnimationUpdateLists()
    {
        // The lists are circular: an empty one has a head that points to itself, so linking and
        // unlinking never meet a null neighbour.
        for (AnimationListNode& head : heads)
            head.previous = head.next = &head;
    }
    AnimationListNode heads[2];
};
// Exists between InitializeClass and CleanupClass. Code that uses the lists checks it for null
// first.
AnimationUpdateLists* gUpdateLists = nullptr;

void UnlinkNode(AnimationListNode& node)
{
    if (!node.IsLinked())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    // Null links mark the node as being in no list, which makes a second unlink harmless.
    node.previous = node.next = nullptr;
}

void LinkNodeAtEnd(AnimationListNode& head, AnimationListNode& node)
{
    // The node leaves its present list first, so this also serves to move it between lists or to
    // the end of its own.
    UnlinkNode(node);
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

bool NamesEqual(const EngineString& name, const char* other)
{
    // The length is compared as well, because strcmp stops at the first zero byte and would accept
    // a name that goes on after one. A null name matches nothing.
    return other != nullptr && std::strcmp(name.c_str(), other) == 0 && name.size() == std::strlen(other);
}

// Game objects from the root down, the root first, children depth-first.
template<class Visit>
void VisitHierarchy(Transform& transform, Visit visit)
{
    visit(transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.ChildAt(i))
            VisitHierarchy(*child, visit);
}
} // namespace

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetCount(Object& object) override
    {
        Animation* animation = dynamic_cast<Animation*>(&object);
        return animation != nullptr ? animation->GetStateCount() : 0;
    }
    void Write(Object& object, AnimationStateNetworkRecord* records, int count) override
    {
        Animation* animation = dynamic_cast<Animation*>(&object);
        if (animation == nullptr)
            return;
        // GetStateCount builds missing states first, so the index loop below covers them. With 5
        // records and 3 states, three records are written and the rest are left as they were.
        count = std::min(count, animation->GetStateCount());
        for (int i = 0; i < count; ++i)
        {
            const AnimationState& state = *animation->m_States[i];
            records[i].enabled = state.GetEnabled() ? 1 : 0;
            records[i].weight = state.GetWeight();
            records[i].time = (float)state.GetTime();
        }
    }
    // Records are matched to states by position alone, so sender and receiver must hold their
    // states in the same order. Surplus records are ignored.
    void Read(Object& object, const AnimationStateNetworkRecord* records, int count) override
    {
        Animation* animation = dynamic_cast<Animation*>(&object);
        if (animation == nullptr)
            return;
        count = std::min(count, animation->GetStateCount());
        for (int i = 0; i < count; ++i)
        {
            AnimationState& state = *animation->m_States[i];
            state.SetEnabled(records[i].enabled != 0);
            state.SetWeight(records[i].weight);
            state.SetTime(records[i].time);
        }
    }
};

namespace
{
AnimationStateNetworkProvider* gProvider = nullptr;
}

Animation::Animation(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    // The update walk gets from a list node back to its component through this pointer.
    m_ListNode.owner = this;
    SetEnabledStored(true);
}

Animation::~Animation()
{
    UnregisterFromRenderers();
    // With the flag cleared, DeleteState really deletes the states instead of marking them for a
    // walk that will never come.
    m_Updating = false;
    DeleteAllStates();
    DropBoundCurves();
    // The node is part of this object, so it must leave the global list before its memory goes
    // away.
    UnlinkNode(m_ListNode);
}

// --- states

bool Animation::IsLegacyOrWarn(AnimationClip& clip)
{
    if (clip.GetAnimationType() == kClipTypeLegacy)
        return true;
    LogStringFormat(kLogModeWarning, clip.GetInstanceID(),
                    "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                    clip.GetObjectName(), GetObjectName());
    return false;
}

AnimationState* Animation::NewState(AnimationClip& clip, const char* name)
{
    AnimationState* state = new AnimationState();
    // The clip's own wrap mode wins; the component's is used when the clip has 0.
    const int wrapMode = clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode;
    state->Init(name, &clip, CurrentAnimationTime(), wrapMode, false);
    m_States.push_back(state);
    // A new state brings curves that are not yet bound and may change the order of the states, so
    // both flags are raised.
    m_DirtyFlags |= kAnimationRebindDirty | kAnimationSortDirty;
    m_ActiveStateCount = 0;
    return state;
}

void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_States[index];
    // Queue entries hold plain pointers to states, so those naming this state go first, even when
    // the deletion itself is put off.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [state](const QueuedEntry& entry) { return entry.state == state; }),
                  m_Queue.end());
    m_DirtyFlags |= kAnimationRebindDirty | kAnimationSortDirty;
    m_ActiveStateCount = 0;
    if (m_Updating)
    {
        // An event handler runs inside the walk over the states: the state
        // stays where it is until the walk's own step deletes it.
        state->Stop();
        state->SetDestroyPending(true);
        return;
    }
    m_States.erase(m_States.begin() + index);
    delete state;
}

void Animation::DeleteAllStates()
{
    // Runs from the end so that erasing does not shift the indices still to come. During an update
    // the states stay in the array, marked for deletion.
    for (size_t i = m_States.size(); i-- > 0;)
        DeleteState(i);
    if (!m_Updating)
        m_Queue.clear();
    m_ActiveStateCount = 0;
}

// States are built on first need, not when the clip list changes. A component whose clips are all
// unusable stays without states and tries again at the next call.
void Animation::EnsureStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    DeleteAllStates();
    m_States.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Resolve();
        // Unresolved and non-legacy clips get no state, so there can be fewer states than clips,
        // and their indices need not agree.
        if (clip == nullptr || !IsLegacyOrWarn(*clip))
            continue;
        NewState(*clip, clip->GetObjectName());
    }
    if (m_CullingType == kCullingBasedOnRenderers)
        RegisterWithRenderers();
    m_DirtyFlags |= kAnimationRebindDirty;
    // Joining requires at least one state, so it can only succeed once the loop above has run.
    JoinUpdateLists();
}

AnimationState* Animation::GetState(const char* name)
{
    EnsureStates();
    // States waiting for deletion are skipped, so after a clip is replaced during an update its
    // name already finds the new state.
    for (AnimationState* state : m_States)
        if (!state->IsDestroyPending() && NamesEqual(state->GetName(), name))
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    // The count covers the whole array, including queued clones and states that are marked for
    // deletion.
    EnsureStates();
    return (int)m_States.size();
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    EnsureStates();
    return index >= 0 && index < (int)m_States.size() ? m_States[index] : nullptr;
}

bool Animation::OwnsState(const AnimationState& state) const
{
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

AnimationState* Animation::StateOrNotFound(const char* name)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        LogStringFormat(kLogModeError, GetInstanceID(), kStateNotFound, name, name);
    return state;
}

// --- playing

bool Animation::Play(const char* name, int playMode)
{
    // An immediate play is a cross-fade of length 0. The result is true for an unknown name too;
    // CrossFade reports that case in the log.
    if (playMode == kPlayQueued)
        PlayQueued(name, 0, 0);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

void Animation::CrossFade(const char* name, float fadeLength, int playMode)
{
    if (AnimationState* state = StateOrNotFound(name))
        CrossFadeState(*state, fadeLength, playMode, true);
}

void Animation::CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool clearQueue)
{
    // A state of another component is left alone, and so are ours.
    if (!OwnsState(target))
    {
        LogStringFormat(kLogModeError, GetInstanceID(), kStateNotAttached, target.GetName().c_str());
        return;
    }
    // Without this flag the fade concerns the target's layer alone, and states on other layers
    // keep playing.
    const bool allLayers = (playMode & kPlayStopAll) != 0;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            // Fades of up to 0.001 count as none: the target takes full weight at once and the
            // others stop at once. A length of 0.3 brings the target up while the others go down
            // over the same time.
            if (fadeLength > 0.001f)
                state->FadeTo(1.0f, fadeLength, false);
            else
                state->SetWeightImmediate(1.0f, false);
            state->SetEndFadeLength(fadeLength);
        }
        else if (fadeLength > 0.001f)
        {
            state->FadeTo(0.0f, fadeLength, true);
        }
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // ProcessQueue passes false when it starts an entry, because the entries behind it must still
    // get their turn.
    if (!clearQueue)
        return;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Drops the waiting entries that this fade supersedes. With entries on layers 0 and 1 and
        // a target on layer 0, the first is dropped and the second stays unless all layers are
        // meant. The index does not move after an erase, since the next entry has slid into its
        // place.
        AnimationState* queued = m_Queue[i].state;
        if (!allLayers && queued->GetLayer() != target.GetLayer())
        {
            ++i;
            continue;
        }
        m_Queue.erase(m_Queue.begin() + i);
        // The target may itself be waiting in the queue: its entry goes, but the state has just
        // been started and must live on.
        if (queued == &target)
            continue;
        queued->Stop();
        queued->SetAutoDestroy(true);
        // Marked rather than deleted, because this can run while UpdateAnimation walks the states;
        // an update removes it.
        queued->SetDestroyPending(true);
    }
}

void Animation::Blend(const char* name, float targetWeight, float fadeLength)
{
    AnimationState* state = StateOrNotFound(name);
    if (state == nullptr)
        return;
    // Unlike CrossFadeState, this leaves the other states and the queue alone, so several blends
    // can run side by side.
    state->SetEnabled(true);
    state->FadeTo(targetWeight, fadeLength, false);
    state->SetEndFadeLength(fadeLength);
}

// Makes a separate state to play later, so the source can still be running, or be queued several
// times, with times and weights of its own. The component owns the clone through m_States.
AnimationState* Animation::CloneQueuedState(AnimationState& source)
{
    EnsureStates();
    if (!OwnsState(source))
    {
        LogStringFormat(kLogModeError, GetInstanceID(), kStateNotAttached, source.GetName().c_str());
        return nullptr;
    }
    AnimationState* clone = new AnimationState();
    EngineString name = source.GetName();
    name += kQueuedCloneSuffix;
    clone->Init(name.c_str(), source.GetClip(), CurrentAnimationTime(), source.GetWrapMode(), true);
    clone->SetName(name.c_str());
    // Lets Stop and IsPlaying treat the clone as part of the state that it came from.
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    // The curves come from the source, so the clone's dirty bits are cleared and only the sort
    // flag is raised; NewState also asks for a rebind.
    clone->ShareCurves(source);
    clone->SetDirtyBits(0);
    m_States.push_back(clone);
    m_DirtyFlags |= kAnimationSortDirty;
    m_ActiveStateCount = 0;
    return clone;
}

AnimationState* Animation::CrossFadeQueued(const char* name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = StateOrNotFound(name);
    if (state == nullptr)
        return nullptr;
    AnimationState* clone = CloneQueuedState(*state);
    if (clone == nullptr)
        return nullptr;
    clone->SetAutoDestroy(true);
    // Any non-zero mode starts the clone at once and clears the superseded queue entries; zero
    // makes it wait until ProcessQueue finds that the playing states are nearly done.
    if (queueMode != 0)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedEntry{playMode, fadeLength, clone});
    return clone;
}

bool Animation::PlayDefaultAnimation(int playMode)
{
    // A missing default clip is no error: nothing is logged and the caller gets false.
    AnimationClip* clip = m_Animation.Resolve();
    if (clip == nullptr)
        return false;
    EnsureStates();
    for (AnimationState* state : m_States)
    {
        // The state is found by its clip and not by name, since a state's name can differ from the
        // clip's.
        if (state->GetClip() != clip || state->IsDestroyPending())
            continue;
        if (playMode == kPlayQueued)
        {
            if (AnimationState* clone = CloneQueuedState(*state))
            {
                clone->SetAutoDestroy(true);
                // With play mode 0 and no fade, the clone waits until the once-only states of its
                // own layer have run out; looping ones hold it back until they stop.
                m_Queue.push_back(QueuedEntry{0, 0.0f, clone});
            }
        }
        else
        {
            CrossFadeState(*state, 0.0f, playMode, true);
        }
        return true;
    }
    // Reached when the default clip is not in the clip list, or is there but was refused a state
    // for not being legacy.
    LogString(kLogModeMessage, "Default clip could not be found in attached animations list.", GetInstanceID());
    return false;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::Stop(const char* name)
{
    // A clone stops together with its source: its own name carries the suffix, so it is matched by
    // the parent name.
    for (AnimationState* state : m_States)
        if (NamesEqual(state->GetName(), name) || (state->IsClone() && NamesEqual(state->GetParentName(), name)))
            state->Stop();
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [name](const QueuedEntry& entry) { return NamesEqual(entry.state->GetParentName(), name); }),
                  m_Queue.end());
}

void Animation::Rewind()
{
    // Resets the time alone; enabled states go on playing from the start and disabled ones stay
    // disabled.
    for (AnimationState* state : m_States)
        state->SetTime(0.0f);
}

void Animation::Rewind(const char* name)
{
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0f);
}

bool Animation::IsPlaying()
{
    // Goes by the enabled flag and not by weight, so a state that is enabled at weight 0 counts as
    // playing.
    for (AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const char* name)
{
    AnimationState* found = GetState(name);
    if (found != nullptr && found->GetEnabled())
        return true;
    // The source may be idle while a clone made from it plays; that counts as playing under the
    // source's name.
    for (AnimationState* state : m_States)
        if (state->IsClone() && state->GetEnabled() && NamesEqual(state->GetParentName(), name))
            return true;
    return false;
}

void Animation::SyncLayer(int layer)
{
    // Keeps the list sorted and free of duplicates, so that no layer is averaged twice per update.
    // Adding 2 to {0, 3} gives {0, 2, 3}; adding it again changes nothing.
    auto position = std::lower_bound(m_SyncLayers.begin(), m_SyncLayers.end(), layer);
    if (position == m_SyncLayers.end() || *position != layer)
        m_SyncLayers.insert(position, layer);
}

void Animation::Sample()
{
    // The states' changes must reach the component's flags before the pose is computed.
    CollectStateDirtyBits();
    for (AnimationState* state : m_States)
    {
        // One contributing state is reason enough for the single call that samples the component;
        // if there is none, nothing is applied.
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > 0.0001f)
        {
            SampleAndApply();
            return;
        }
    }
}

void Animation::CollectStateDirtyBits()
{
    for (AnimationState* state : m_States)
    {
        // Moves the bits rather than copying them, so that a change is acted on once.
        m_DirtyFlags |= state->GetDirtyBits();
        state->SetDirtyBits(0);
    }
}

// --- clips

void Animation::AddClip(AnimationClip& source, const char* newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
    if (!IsLegacyOrWarn(source))
        return;
    if (newName == nullptr)
        newName = source.GetObjectName();
    // Any departure from the default range, or a loop frame, calls for a cut copy.
    const bool subRange = addLoopFrame || firstFrame != kAnimationNoFirstFrame || lastFrame != kAnimationNoLastFrame;
    AnimationClip* clip = &source;
    // The source itself goes into the list only when used whole and under its own name. Otherwise
    // a copy is made, so that renaming or cutting does not alter a clip that others may use.
    if (subRange || std::strcmp(newName, source.GetObjectName()) != 0)
    {
        clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        if (clip == nullptr)
            return;
        // A legacy clip never reads a constant: the copy takes what states play.
        clip->GetRotationCurves() = source.GetRotationCurves();
        clip->GetPositionCurves() = source.GetPositionCurves();
        clip->GetScaleCurves() = source.GetScaleCurves();
        clip->GetFloatCurves() = source.GetFloatCurves();
        clip->GetPPtrCurves() = source.GetPPtrCurves();
        clip->GetEvents() = source.GetEvents();
        clip->SetSampleRate(source.GetSampleRate());
        clip->SetWrapMode(source.GetWrapMode());
        clip->SetBounds(source.GetBounds());
        clip->SetAnimationType(source.GetAnimationType());
        clip->SetObjectName(newName);
        if (subRange)
        {
            // The curves copied above are dropped again, because CopyCurveRange fills in the
            // wanted part.
            clip->GetRotationCurves().clear();
            clip->GetPositionCurves().clear();
            clip->GetScaleCurves().clear();
            clip->GetFloatCurves().clear();
            // Turns frame numbers into seconds: frame 15 at a rate of 30 is 0.5. A rate of zero or
            // less counts as 1, which avoids dividing by zero.
            const float rate = source.GetSampleRate() > 0.0f ? source.GetSampleRate() : 1.0f;
            AnimationClip::CopyCurveRange(source, *clip, (float)firstFrame / rate, (float)lastFrame / rate, addLoopFrame);
        }
        // Comes last, when the curves, events and settings are in place.
        clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }

    bool replaced = false;
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* existing = reference.Resolve();
        // A clip of the same name is replaced where it stands, which keeps the order of the list
        // and avoids two clips answering to one name.
        if (existing != nullptr && std::strcmp(existing->GetObjectName(), newName) == 0)
        {
            reference = PPtr<AnimationClip>(clip);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));

    // Without states there is nothing to bring up to date; EnsureStates will build them from the
    // changed list.
    if (m_States.empty())
        return;
    m_DirtyFlags |= kAnimationRebindDirty;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        // The old state of that name must go before the new one is made. Inside an update it is
        // only marked, which is why marked ones are passed over here.
        if (!m_States[i]->IsDestroyPending() && NamesEqual(m_States[i]->GetName(), newName))
        {
            DeleteState(i);
            break;
        }
    }
    NewState(*clip, newName);
}

void Animation::RemoveClip(AnimationClip& clip)
{
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [&clip](const PPtr<AnimationClip>& reference) { return reference.Resolve() == &clip; }),
                       m_Animations.end());
    // The list did not shrink, so the clip was not there and the states stay as they are.
    if (m_Animations.size() == before)
        return;
    // Walks backwards because DeleteState may erase the entry. The comparison is by clip, so
    // queued clones that play it go too.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == &clip && !m_States[i]->IsDestroyPending())
            DeleteState(i);
    m_DirtyFlags |= kAnimationRebindDirty;
}

void Animation::RemoveClip(const char* name)
{
    // No name names no clip.
    if (name == nullptr)
        return;
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [name](const PPtr<AnimationClip>& reference) {
                                          AnimationClip* clip = reference.Resolve();
                                          // Entries that do not resolve have no name to compare
                                          // and stay in the list.
                                          return clip != nullptr && std::strcmp(clip->GetObjectName(), name) == 0;
                                      }),
                       m_Animations.end());
    if (m_Animations.size() == before)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (NamesEqual(m_States[i]->GetName(), name) && !m_States[i]->IsDestroyPending())
            DeleteState(i);
    m_DirtyFlags |= kAnimationRebindDirty;
}

void Animation::SetClips(const ClipReferences& clips)
{
    m_Animations = clips;
    // The old states belong to the old list; new ones are built when next asked for.
    DeleteAllStates();
    m_DirtyFlags |= kAnimationRebindDirty;
}

// --- settings

void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    // Overrides the mode of existing states, including those that took it from their clip. States
    // made later again prefer the clip's own mode.
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

void Animation::SetAnimatePhysics(bool value)
{
    m_AnimatePhysics = value;
    // A component that is in a list moves to the one matching the new setting. One that is in none
    // is placed by JoinUpdateLists when it next qualifies.
    if (IsInUpdateList() && gUpdateLists != nullptr)
        LinkNodeAtEnd(gUpdateLists->heads[value ? 1 : 0], m_ListNode);
}

void Animation::SetCullingType(int type)
{
    // The old mode's arrangements are undone before the type changes, since the type tells which
    // ones were made.
    if (m_CullingType == kCullingAlwaysAnimate)
        LeaveUpdateLists();
    else if (m_CullingType == kCullingBasedOnRenderers)
        UnregisterFromRenderers();
    // Values 2 and 3 are both stored as the renderer-based type.
    m_CullingType = (type == 2 || type == 3) ? kCullingBasedOnRenderers : type;
    if (m_CullingType != kCullingAlwaysAnimate)
    {
        // Without states the registration is left to EnsureStates.
        if (!m_States.empty())
            RegisterWithRenderers();
    }
    else if (!IsInUpdateList())
    {
        JoinUpdateLists();
    }
}

// --- per update

void Animation::UpdateAnimation(double now)
{
    // An event handler can cause another update of the same component, for instance by making it
    // visible. A nested walk would disturb the one in progress, so it is refused.
    if (m_Updating)
        return;
    m_Updating = true;

    // Synchronised layers: every enabled state of the layer runs at the
    // weighted average of their normalised speeds and times.
    for (int layer : m_SyncLayers)
    {
        // Speeds and times are divided by the length so that clips of different lengths can be
        // averaged. Lengths 1 and 2 at speed 1 and weight 0.5 give 0.5 + 0.25 = 0.75 cycles per
        // second; the states then run at speeds 0.75 and 1.5 and finish a cycle together.
        float weightSum = 0.0f;
        float speedSum = 0.0f;
        float timeSum = 0.0f;
        for (AnimationState* state : m_States)
        {
            const float length = state->GetLength();
            // A length of zero would be divided by below, so such states take no part.
            if (!state->GetEnabled() || state->GetLayer() != layer || length == 0.0f)
                continue;
            const float weight = std::max(state->GetWeight(), 0.0f);
            weightSum += weight;
            speedSum += weight * state->GetSpeed() / length;
            timeSum += weight * (float)state->GetTime() / length;
        }
        // With practically no weight in the layer the average is undefined, and the states keep
        // their own speed and time.
        if (weightSum <= 0.0001f)
            continue;
        for (AnimationState* state : m_States)
        {
            const float length = state->GetLength();
            if (!state->GetEnabled() || state->GetLayer() != layer || length == 0.0f)
                continue;
            state->SetEffectiveSpeed(length * (speedSum / weightSum));
            // Times of 0.2 and 0.8 in clips of lengths 1 and 2 are 0.2 and 0.4 of a cycle; at
            // equal weights both states go to 0.3, that is, times 0.3 and 0.6.
            state->SetTime(length * (timeSum / weightSum));
        }
    }

    // The states that stopped in this update; a few fit on the stack.
    AnimationState* stoppedOnStack[64];
    std::vector<AnimationState*, StlAllocator<AnimationState*, kMemTempAlloc>> stoppedOnHeap;
    int stoppedCount = 0;
    auto remember = [&](AnimationState* state) {
        if (stoppedCount < 64)
            stoppedOnStack[stoppedCount] = state;
        else
        {
            // The 65th state moves the first 64 to the heap, so all of them then lie in one array.
            // stoppedAt tells the two cases apart by whether the heap array is empty.
            if (stoppedOnHeap.empty())
                stoppedOnHeap.assign(stoppedOnStack, stoppedOnStack + 64);
            stoppedOnHeap.push_back(state);
        }
        ++stoppedCount;
    };
    auto stoppedAt = [&](int i) -> AnimationState*& { return stoppedOnHeap.empty() ? stoppedOnStack[i] : stoppedOnHeap[i]; };
    // Called before a state is deleted, so that the final sampling below does not touch freed
    // memory. The entry becomes null instead of being removed, which keeps the other positions
    // valid.
    auto forgetStopped = [&](AnimationState* state) {
        for (int i = 0; i < stoppedCount; ++i)
            if (stoppedAt(i) == state)
                stoppedAt(i) = nullptr;
    };

    bool needsSampling = false;
    // Event handlers may add states or mark states for deletion: the walk
    // goes by index and reads the count again each time.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // The enabled test comes first, so idle states are not advanced. A state that a handler
        // has marked for deletion gets no final pose.
        if (state->GetEnabled() && state->UpdateAnimation(now, this) && !state->IsDestroyPending())
            remember(state);
        // Asked again after the update, which may have disabled the state or changed its weight.
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > 0.0001f)
            needsSampling = true;
        m_DirtyFlags |= state->GetDirtyBits();
        state->SetDirtyBits(0);
        if (state->IsDestroyPending())
        {
            forgetStopped(state);
            // With the flag lowered, DeleteState erases the state at once instead of marking it
            // again. The next state then sits at index i, so the index stays.
            m_Updating = false;
            DeleteState(i);
            m_Updating = true;
            continue;
        }
        ++i;
    }
    // States marked by a handler after the walk passed them go now.
    for (size_t i = m_States.size(); i-- > 0;)
    {
        if (!m_States[i]->IsDestroyPending())
            continue;
        forgetStopped(m_States[i]);
        m_Updating = false;
        DeleteState(i);
        m_Updating = true;
    }

    // Runs after the states have advanced, so the remaining times are those of this update.
    // Starting an entry makes sampling necessary even if nothing else was playing.
    ProcessQueue(needsSampling);

    bool anyStopped = false;
    for (int i = 0; i < stoppedCount; ++i)
        anyStopped = anyStopped || stoppedAt(i) != nullptr;
    if (anyStopped)
    {
        // A state that reached its end or faded out is applied once more at
        // its final time; alone, its final pose is written in full.
        struct Saved
        {
            float wrappedTime;
            float weight;
        };
        Saved savedOnStack[64];
        std::vector<Saved, StlAllocator<Saved, kMemTempAlloc>> savedOnHeap;
        if (stoppedCount > 64)
            savedOnHeap.resize(stoppedCount);
        Saved* saved = stoppedCount > 64 ? savedOnHeap.data() : savedOnStack;
        for (int i = 0; i < stoppedCount; ++i)
        {
            AnimationState* state = stoppedAt(i);
            if (state == nullptr)
                continue;
            // The borrowed values are put back after sampling, so that scripts do not see the
            // temporary time and weight.
            saved[i] = Saved{state->GetWrappedTime(), state->GetWeight()};
            state->SetWrappedTimeForSampling(state->GetTimeAtStop());
            // Just above the 0.0001 threshold used for sampling: the state takes part, yet hardly
            // shifts a blend with states that carry real weight.
            state->SetWeight(0.0001001f);
            state->SetEnabledFlag(true);
        }
        // This call samples the running states as well, which is why the branch below is an
        // alternative and the pose is computed once per update.
        SampleAndApply();
        for (int i = 0; i < stoppedCount; ++i)
        {
            AnimationState* state = stoppedAt(i);
            if (state == nullptr)
                continue;
            state->SetWrappedTimeForSampling(saved[i].wrappedTime);
            state->SetWeight(saved[i].weight);
            state->SetEnabledFlag(false);
        }
    }
    else if (needsSampling)
    {
        SampleAndApply();
    }
    m_Updating = false;
}

void Animation::ProcessQueue(bool& needsSampling)
{
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is erased from the queue before its state is started.
        const QueuedEntry entry = m_Queue[i];
        const bool allLayers = (entry.playMode & kPlayStopAll) != 0;
        bool any = false;
        float remaining = -std::numeric_limits<float>::infinity();
        for (AnimationState* state : m_States)
        {
            // The entry waits for the enabled states of its own layer, or of all layers when its
            // play mode says so.
            if (!state->GetEnabled() || (!allLayers && state->GetLayer() != entry.state->GetLayer()))
                continue;
            any = true;
            const int mode = state->GetWrapMode();
            // Only modes that play once have an end to wait for. Any other mode counts as endless,
            // so the entry waits until that state is stopped.
            const float left = (mode == kWrapModeDefault || mode == kWrapModeOnce)
                                   ? state->GetRangeStop() - (float)state->GetTime()
                                   : std::numeric_limits<float>::infinity();
            remaining = std::max(remaining, left);
        }
        // Nothing is playing, so the entry has nothing to wait for.
        if (!any)
            remaining = 0.0f;
        // Starts early enough for the fade to overlap the end: with a range stop of 2.0, a time of
        // 1.8 and a fade of 0.3, the 0.2 left is within the fade and the entry starts now. Without
        // a fade it waits for the full end.
        if (remaining <= entry.fadeLength)
        {
            m_Queue.erase(m_Queue.begin() + i);
            CrossFadeState(*entry.state, entry.fadeLength, entry.playMode, false);
            needsSampling = true;
            // The state just started is enabled by now, so the entries after it measure their wait
            // against it too.
            continue;
        }
        ++i;
    }
}

// --- update lists

void Animation::JoinUpdateLists()
{
    // Leaves first and then checks every condition afresh, so this can be called after any change.
    // If one fails, the component simply stays out.
    UnlinkNode(m_ListNode);
    if (gUpdateLists == nullptr || !GetEnabled() || m_States.empty())
        return;
    // Under culling the component is updated only while seen.
    if (m_CullingType != kCullingAlwaysAnimate && !m_Visible)
        return;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    LinkNodeAtEnd(gUpdateLists->heads[m_AnimatePhysics ? 1 : 0], m_ListNode);
}

void Animation::LeaveUpdateLists() { UnlinkNode(m_ListNode); }

void Animation::UpdateAnimationList(int list, double now)
{
    if (gUpdateLists == nullptr)
        return;
    AnimationListNode& head = gUpdateLists->heads[list];
    // Required before the splice below, which would tie the private head to the global one if the
    // list were empty.
    if (head.next == &head)
        return;
    // The members move to a private head; each is linked back before it
    // updates, so members that leave are skipped and new ones wait.
    AnimationListNode running;
    running.next = head.next;
    running.previous = head.previous;
    running.next->previous = &running;
    running.previous->next = &running;
    head.next = head.previous = &head;
    while (running.next != &running)
    {
        // The first node is read afresh each time round, and nothing is kept across
        // UpdateAnimation, whose event handlers may unlink or destroy components.
        AnimationListNode* node = running.next;
        Animation* animation = node->owner;
        LinkNodeAtEnd(gUpdateLists->heads[animation->m_AnimatePhysics ? 1 : 0], *node);
        animation->UpdateAnimation(now);
    }
}

void Animation::PlayerLoopUpdate()
{
    TimeManager* time = TimeManagerInstance();
    if (time == nullptr)
        return;
    // The fixed step runs the physics list and the frame the other one; a component is in one list
    // at a time and is not advanced by both.
    UpdateAnimationList(time->IsInFixedStep() ? 1 : 0, time->GetCurTime());
}

// --- culling

void Animation::RegisterWithRenderers()
{
    // Drops earlier registrations first, so that a renderer never holds the callback twice.
    UnregisterFromRenderers();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    if (root != nullptr)
    {
        VisitHierarchy(*root, [this](Transform& transform) {
            Qorta::GameObject* visited = transform.GetGameObjectPtr();
            Renderer* renderer =
                visited != nullptr ? dynamic_cast<Renderer*>(visited->FindComponentDerivedFrom(kClassRenderer)) : nullptr;
            if (renderer == nullptr)
                return;
            // The list must match the callbacks added, since UnregisterFromRenderers goes by it to
            // remove them.
            m_CullingRenderers.push_back(renderer);
            Object::AddEventCallback(renderer, RendererEvent, this);
        });
    }
    bool visible = false;
    // One visible renderer is enough. With no renderers in the hierarchy the result is false, and
    // a culled component then stays out of the update lists.
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisible();
    SetVisible(visible);
}

void Animation::UnregisterFromRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        Object::RemoveEventCallback(renderer, RendererEvent, this);
    m_CullingRenderers.clear();
}

void Animation::RendererEvent(void* userData, Object* object, int eventCode)
{
    Animation& animation = *static_cast<Animation*>(userData);
    // One renderer coming into view settles the matter without asking the others.
    if (eventCode == kRendererEventBecameVisible)
    {
        animation.SetVisible(true);
        return;
    }
    if (eventCode == kWillDestroyEvent)
    {
        auto& renderers = animation.m_CullingRenderers;
        // The renderer is going away, so its pointer must leave the list before anything asks it
        // for visibility again.
        renderers.erase(std::remove(renderers.begin(), renderers.end(), object), renderers.end());
        return;
    }
    if (eventCode == kRendererEventBecameInvisible)
    {
        bool visible = false;
        // Others may still be in view, so the component is hidden only when none of them is.
        for (Renderer* renderer : animation.m_CullingRenderers)
            visible = visible || renderer->IsVisible();
        animation.SetVisible(visible);
    }
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    // Read before JoinUpdateLists, which unlinks the node first. The update below is thus limited
    // to a real change from being left out to being listed.
    const bool wasLinked = IsInUpdateList();
    JoinUpdateLists();
    // Back in view: brought up to date in the same frame.
    if (!wasLinked && IsInUpdateList())
        UpdateAnimation(CurrentAnimationTime());
}

// --- life cycle

void Animation::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    UnregisterFromRenderers();
    // Without states yet, EnsureStates registers when it builds them.
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
        RegisterWithRenderers();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Automatic play needs an active game object and one of the mode bits 1, 4 or 8.
    // PlayDefaultAnimation builds the states as it needs them.
    if (m_PlayAutomatically && (mode & (1 | 4 | 8)) != 0 && gameObject != nullptr && gameObject->IsActiveInHierarchy())
        PlayDefaultAnimation(kPlayStopAll);
}

void Animation::OnDeactivate(int deactivationMode)
{
    Behaviour::OnDeactivate(deactivationMode);
    LeaveUpdateLists();
    // In this mode the component just leaves the update lists; its states, queue and bound curves
    // stay as they are.
    if (deactivationMode == 1)
        return;
    Stop();
    DropBoundCurves();
}

void Animation::DropBoundCurves()
{
    // The curves, transforms, mask and active count belong together and are reset as one. The
    // rebind flag has them built again before they are needed.
    m_BoundCurves.clear();
    m_AnimatedTransforms.clear();
    m_AnimatedTransformMask = 0;
    m_ActiveStateCount = 0;
    m_DirtyFlags |= kAnimationRebindDirty;
}

// --- class

void Animation::InitializeClass()
{
    // The lists and the provider are created only if absent, so a repeated call keeps the
    // components already linked.
    if (gUpdateLists == nullptr)
        gUpdateLists = new AnimationUpdateLists();
    Registered<PlayerLoopHooks>().hooks[kHookLegacyAnimationUpdate] = PlayerLoopUpdate;
    AnimationClip::SetClipChangedHook(AnimationState::OnClipChanged);
    AnimationClip::SetAnimationEventFirer(CallAnimationEventHandlers);
    if (gProvider == nullptr)
        gProvider = new AnimationStateNetworkProvider();
    SetIAnimationStateNetworkProviderInstance(gProvider);
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    // The hook is removed only while it is still this class's own; one that has been set over it
    // stays. The clip hook and the provider are handled the same way.
    if (Registered<PlayerLoopHooks>().hooks[kHookLegacyAnimationUpdate] == PlayerLoopUpdate)
        Registered<PlayerLoopHooks>().hooks[kHookLegacyAnimationUpdate] = nullptr;
    if (AnimationClip::GetClipChangedHook() == AnimationState::OnClipChanged)
        AnimationClip::SetClipChangedHook(nullptr);
    AnimationClip::SetAnimationEventFirer(nullptr);
    if (IAnimationStateNetworkProviderInstance() == gProvider)
        SetIAnimationStateNetworkProviderInstance(nullptr);
    // Deleted after it has been withdrawn as the current provider, so nobody is handed a dangling
    // pointer.
    delete gProvider;
    gProvider = nullptr;
    if (gUpdateLists != nullptr)
    {
        // Members still linked keep pointers into the heads: cut them loose.
        for (AnimationListNode& head : gUpdateLists->heads)
            while (head.next != &head)
                UnlinkNode(*head.next);
        delete gUpdateLists;
        gUpdateLists = nullptr;
    }
}

Object* Animation::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Animation>(label, creationMode); }

void Animation::RegisterClass()
{
    RegisterClassWithBase(kClassAnimation, kClassBehaviour, Behaviour::RegisterClass, "Animation", sizeof(Animation),
                          Factory, false);
}

void RegisterClass_Animation()
{
    RegisterClassCallbacks(kClassAnimation, Animation::RegisterClass, Animation::InitializeClass, nullptr,
                           Animation::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Animation)
