// The GUI state's owner scopes, control IDs with their tab bookkeeping,
// named controls and the event-type filters controls see.
#include "runtime/gui/IMGUI/GUIState.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/gui/IMGUI/GUIManagedCalls.h"
#include "runtime/gui/IMGUI/GUIWindows.h"

namespace
{
// Gives controls IDs that repeat from event to event, tracks keyboard focus and filters the event
// type each control sees. BeginOwner opens an owner's scope, controls ask for IDs in order,
// FindOrCreate matches them to stored entries by hint, and EndOwner closes the scope. During a
// key-down the same requests note which focusable IDs lie around the focused one, and
// FindNextKeyboardControl reads those notes afterwards. New IDs come from one counter shared by
// all owners, so two owners never hold the same one.
GUIState* g_ActiveGUIState = nullptr;

// Of the named values only keyboard passes: 1 gives true, 0 and 2 give false. Values above 2 count
// as focusable too.
bool IsFocusable(int focusType) { return focusType == kGUIFocusKeyboard || focusType > kGUIFocusPassive; }

void FreeOwners(std::vector<GUIControlIDState*>& owners)
{
    std::vector<GUIControlIDState*> freed;
    // The swap empties the caller's list before the first deletion, so that list never names a
    // freed record.
    freed.swap(owners);
    for (GUIControlIDState* owner : freed)
        QORTA_DELETE(owner, kMemDefault);
}
} // namespace

GUIHotControlState& GUIHotControlStateInstance()
{
    // Made on first use and never freed: IDs stay unique for the whole run.
    static GUIHotControlState* state = new GUIHotControlState();
    return *state;
}

// The entries stay, and only the cursor and tab notes restart, so the next event's controls meet
// the same IDs. -1 can mean none because the counter starts at 1.
void GUIControlIDState::ResetTabFields()
{
    cursor = 0;
    tabState = kGUITabLookingForFocused;
    firstFocusable = lastFocusable = previousFocusable = nextFocusable = -1;
    focusedFound = 0;
}

int GUIControlIDState::FindOrCreate(int hint, bool focusable)
{
    // Skipped entries stay skipped for this event. With hints A, B, C stored, asking A then C
    // returns indices 0 and 2 and leaves the cursor at 3; a later B is not found and gets a new
    // entry at index 3.
    for (int i = cursor; i < (int)entries.size(); ++i)
    {
        if (entries[(size_t)i].hint != hint)
            continue;
        cursor = i + 1;
        if (entries[(size_t)i].id != 0)
            return i;
        break;
    }
    GUIControlIDEntry entry;
    entry.hint = hint;
    entry.id = GUIHotControlStateInstance().nextPermanentID++;
    entry.focusable = focusable ? 1 : 0;
    entries.push_back(entry);
    // After a miss the cursor stands at the end, so controls asked for later in this event get new
    // entries too. With A, B stored, asking X, A, B appends indices 2, 3 and 4; the next event in
    // that order finds those three again.
    cursor = (int)entries.size();
    return cursor - 1;
}

GUIState& GetActiveGUIState()
{
    if (g_ActiveGUIState == nullptr)
        CreateActiveGUIState();
    return *g_ActiveGUIState;
}

GUIState* GetActiveGUIStateOrNull() { return g_ActiveGUIState; }

void CreateActiveGUIState()
{
    if (g_ActiveGUIState == nullptr)
        g_ActiveGUIState = QORTA_NEW(GUIState, kMemDefault)();
}

void DestroyActiveGUIState()
{
    // The waiting owners go first, since the list that names them is part of the state.
    if (g_ActiveGUIState != nullptr)
        FreeOwners(g_ActiveGUIState->ownersToFree);
    QORTA_DELETE(g_ActiveGUIState, kMemDefault);
    g_ActiveGUIState = nullptr;
}

void GUIState::SetEvent(GUIState& state, const GuiEventRecord& record)
{
    InvokeMakeMasterEventCurrent();
    // A caller may pass the current record itself, which then needs no copy.
    if (&record != state.event)
        *state.event = record;
}

int GUIState::BeginOwner(GUIState& state, GUIControlIDState& owner)
{
    state.currentOwner = &owner;
    // Each owner starts from defaults, so colours or a disabled flag left by the previous GUI
    // method don't carry over.
    state.color = state.backgroundColor = state.contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    state.enabled = 1;
    state.changed = 0;
    state.depth = 1;
    owner.ResetTabFields();
    return ++state.nestingCount;
}

void GUIState::EndOwner(GUIState& state)
{
    // A name that no control took is dropped here, or it would go to the first control of the next
    // owner.
    state.hasNextControlName = false;
    state.nextControlName.clear();
    state.mouseTooltip.clear();
    state.keyboardTooltip.clear();
    state.currentOwner = nullptr;
    // Only the outermost scope frees: going from 2 to 1 keeps the waiting owners, going from 1 to
    // 0 deletes them.
    if (--state.nestingCount <= 0)
        FreeOwners(state.ownersToFree);
}

void GUIState::ReleaseOwner(GUIControlIDState* owner)
{
    if (owner == nullptr)
        return;
    // Off the main thread (a failed load) no GUI scope can hold the record.
    GUIState* state = CurrentThreadIsMainThread() ? g_ActiveGUIState : nullptr;
    if (state != nullptr && state->nestingCount > 0)
    {
        state->ownersToFree.push_back(owner);
        return;
    }
    QORTA_DELETE(owner, kMemDefault);
}

int GUIState::GetControlID(GUIState& state, int hint, int focusType)
{
    return DoGetControlID(state, hint, focusType, nullptr);
}

int GUIState::GetNextControlID(GUIState& state, int hint, int focusType, const Rectf& rect)
{
    return DoGetControlID(state, hint, focusType, &rect);
}

// Each call uses up a number and stores nothing, so a caller that needs a lasting ID must keep it.
int GUIState::GetPermanentControlID() { return GUIHotControlStateInstance().nextPermanentID++; }

int GUIState::DoGetControlID(GUIState& state, int hint, int focusType, const Rectf* rect)
{
    GUIControlIDState* owner = state.currentOwner;
    // With no open scope there are no entries to match, so the ID differs on every call.
    if (owner == nullptr)
        return GetPermanentControlID();
    const bool focusable = IsFocusable(focusType);
    const int type = state.Event().type;
    // A used event gives -1 and leaves the cursor alone, so no entry is matched or made for the
    // controls that follow.
    if (type == kGuiEventUsed)
        return -1;
    const int index = owner->FindOrCreate(hint, focusable);
    GUIControlIDEntry& entry = owner->entries[(size_t)index];
    const int id = entry.id;
    // Notes for tabbing. With focusable IDs 5, 6, 7, 8 and keyboard control 6: 5 becomes first and
    // previous, 6 sets focusedFound, 7 becomes next, and 8 changes only last. If the focused one
    // never turns up, next stays -1.
    if (type == kGuiEventKeyDown && state.enabled == 1 && focusable)
    {
        if (owner->tabState == kGUITabFocusedSeen)
        {
            owner->nextFocusable = id;
            owner->tabState = kGUITabNextFound;
        }
        else if (owner->tabState == kGUITabLookingForFocused)
        {
            if (owner->firstFocusable == -1)
                owner->firstFocusable = id;
            if (id == state.keyboardControl)
            {
                owner->tabState = kGUITabFocusedSeen;
                owner->focusedFound = 1;
            }
            else
                owner->previousFocusable = id;
        }
        owner->lastFocusable = id;
    }
    // A layout event leaves the rect from an earlier event in place.
    if (rect != nullptr && type != kGuiEventLayout && focusable)
        entry.rect = *rect;
    // Passive controls don't take the pending name; it waits for the next control that isn't
    // passive. The window's ID is stored with it so FocusControl can bring that window forward,
    // with -1 for none.
    if (focusType != kGUIFocusPassive && state.hasNextControlName)
    {
        if (state.namedControls == nullptr)
            state.namedControls = QORTA_NEW(GUINamedControlTable, kMemDefault)();
        GUIWindowList* windows = state.windows;
        const int windowID = windows != nullptr && windows->currentWindow != nullptr ? windows->currentWindow->id : -1;
        (*state.namedControls)[state.nextControlName] = GUINamedControl{id, windowID};
        state.hasNextControlName = false;
        state.nextControlName.clear();
    }
    return id;
}

void GUIState::SetNextControlName(GUIState& state, const char* name)
{
    state.hasNextControlName = name != nullptr;
    state.nextControlName = name != nullptr ? name : "";
}

std::string GUIState::GetNameOfFocusedControl(const GUIState& state)
{
    if (state.namedControls != nullptr)
        for (const auto& named : *state.namedControls)
            if (named.second.id == state.keyboardControl)
                return named.first;
    return std::string();
}

// An unknown or null name clears the focus: keyboard control 0 and window -1.
void GUIState::FocusControl(GUIState& state, const char* name)
{
    if (state.namedControls != nullptr && name != nullptr)
    {
        auto found = state.namedControls->find(name);
        if (found != state.namedControls->end())
        {
            state.keyboardControl = found->second.id;
            GUIWindows::FocusWindow(state, found->second.windowID);
            return;
        }
    }
    state.keyboardControl = 0;
    GUIWindows::FocusWindow(state, -1);
}

bool GUIState::HasModalWindow(const GUIState& state)
{
    return state.windows != nullptr && state.windows->modalWindow != nullptr;
}

int FindNextKeyboardControl(GUIControlIDState* const* owners, int ownerCount, bool forward)
{
    if (ownerCount <= 0)
        return 0;
    int focused = -1;
    for (int i = 0; i < ownerCount && focused < 0; ++i)
        if (owners[i]->focusedFound)
            focused = i;
    if (forward)
    {
        if (focused >= 0 && owners[focused]->nextFocusable != -1)
            return owners[focused]->nextFocusable;
        // Starts after the focused owner and comes to it last. With 3 owners and the focus in
        // owner 2, the order is 0, 1, 2, so a single owner wraps to its own first control.
        const int start = focused >= 0 ? (focused + 1) % ownerCount : 0;
        for (int step = 0; step < ownerCount; ++step)
        {
            const GUIControlIDState* owner = owners[(start + step) % ownerCount];
            if (owner->firstFocusable != -1)
                return owner->firstFocusable;
        }
        return 0;
    }
    // previousFocusable counts only in the focused owner; in an owner without the focus it is
    // merely the last control passed.
    if (focused >= 0 && owners[focused]->previousFocusable != -1)
        return owners[focused]->previousFocusable;
    // Step back from the owner before the focused one (the last one when none
    // is focused), wrapping, until the focused owner (or owner 0) is reached.
    const int stop = focused >= 0 ? focused : 0;
    int index = focused >= 0 ? focused : 0;
    for (int step = 0; step < ownerCount; ++step)
    {
        // Adding ownerCount keeps the index from going negative: from owner 0 of 3 the order is 2,
        // 1, 0.
        index = (index - 1 + ownerCount) % ownerCount;
        if (owners[index]->lastFocusable != -1)
            return owners[index]->lastFocusable;
        if (index == stop)
            break;
    }
    return 0;
}

void GUIState::CycleKeyboardControl(GUIState& state, GUIControlIDState* const* owners, int ownerCount, bool forward)
{
    state.keyboardControl = FindNextKeyboardControl(owners, ownerCount, forward);
}

int GuiEventRecord::GetType(const GUIState& state, const GuiEventRecord& event)
{
    const int type = event.type;
    // Disabled controls still get layout and repaint, so they take up room and are drawn, but no
    // input.
    if (state.enabled == 0)
        return type == kGuiEventRepaint || type == kGuiEventLayout || type == kGuiEventUsed ? type : kGuiEventIgnore;
    if (state.clip.mouseInsideClip)
        return type;
    // Outside the clip only these four are withheld; other types, such as keys, pass unchanged.
    if (type == kGuiEventMouseDown || type == kGuiEventMouseUp || type == kGuiEventDragUpdated ||
        type == kGuiEventDragPerform)
        return kGuiEventIgnore;
    return type;
}

int GuiEventRecord::GetTypeForControl(const GUIState& state, const GuiEventRecord& event, int controlID)
{
    const int hot = GUIHotControlStateInstance().hotControl;
    if (hot == 0)
        return GetType(state, event);
    const int type = event.type;
    const bool inClip = state.clip.mouseInsideClip != 0;
    // The range tests here and below depend on the order of the event constants. The hot control
    // keeps getting mouse events outside the clip, so a drag goes on when the pointer leaves it.
    if (type >= kGuiEventMouseDown && type <= kGuiEventMouseDrag)
    {
        if (state.enabled == 0)
            return kGuiEventIgnore;
        return inClip || controlID == hot ? type : kGuiEventIgnore;
    }
    if (type >= kGuiEventKeyDown && type <= kGuiEventScrollWheel)
    {
        if (state.enabled == 0)
            return kGuiEventIgnore;
        if (inClip || controlID == hot)
            return type;
        // Outside the clip these events also reach the control with keyboard focus, not just the
        // hot one.
        return controlID == state.keyboardControl ? type : kGuiEventIgnore;
    }
    return type;
}
