// GUIState: what scripts read and change while a GUI method runs (colours,
// enabled, changed, depth, tooltips, focus, control IDs, the current event and
// the clip stack), and GUIControlIDState, one owner's control IDs, which stay
// the same from event to event while its controls ask in the same order.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/gui/GuiEventRecord.h"
#include "runtime/gui/IMGUI/GUIClipState.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct GUIWindowList;
struct GUIWindow;

struct GUIControlIDEntry
{
    int hint = 0;
    int id = 0;
    uint8_t focusable = 0;
    Rectf rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

enum GUITabState
{
    kGUITabLookingForFocused = 1,
    kGUITabFocusedSeen = 2,
    kGUITabNextFound = 3,
};

struct GUIControlIDState
{
    int tabState = kGUITabLookingForFocused;
    int firstFocusable = -1;
    int lastFocusable = -1;
    int previousFocusable = -1;
    int nextFocusable = -1;
    int focusedFound = 0;
    std::vector<GUIControlIDEntry> entries;
    int cursor = 0;
    // The behaviour that owns the state (0 for a window's or a test's).
    int ownerInstanceID = 0;

    void ResetTabFields();
    // The index of the entry that serves hint at the cursor, made when missing.
    int FindOrCreate(int hint, bool focusable);
};

// The control-ID counter and hot control, shared by every owner for the whole run.
struct GUIHotControlState
{
    int nextPermanentID = 1;
    int hotControl = 0;
    uint8_t hoverAllowed = 1;
};
GUIHotControlState& GUIHotControlStateInstance();

struct GUINamedControl
{
    int id = 0;
    int windowID = -1;
};
typedef std::map<std::string, GUINamedControl> GUINamedControlTable;

enum GUIFocusType
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

struct GUIState
{
    int keyboardControl = 0;
    GUINamedControlTable* namedControls = nullptr;
    GUIWindowList* windows = nullptr;

    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int enabled = 1;
    int changed = 0;
    int depth = 0;
    int windowFocus = 1;
    bool hasNextControlName = false;
    std::string nextControlName;
    // Empty reads as none.
    std::u16string mouseTooltip;
    std::u16string keyboardTooltip;

    GUIControlIDState* currentOwner = nullptr;
    GUIClipState clip;
    int mouseUsed = 0;
    GuiEventRecord ownEvent;
    // The record the GUI works on: its own, or one a script pointed it at.
    GuiEventRecord* event = &ownEvent;
    int nestingCount = 0;
    // Owners freed while an owner scope was open (a GUI method that destroys
    // its own behaviour, then draws more controls): the current owner, or one
    // a window saved, may still point at them, so they go when the outermost
    // scope ends.
    std::vector<GUIControlIDState*> ownersToFree;

    GUIState() = default;
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    GuiEventRecord& Event() { return *event; }
    const GuiEventRecord& Event() const { return *event; }

    // Makes the managed master event current, then copies the record in.
    static void SetEvent(GUIState& state, const GuiEventRecord& record);
    static int BeginOwner(GUIState& state, GUIControlIDState& owner);
    static void EndOwner(GUIState& state);
    // Frees an owner's record, or keeps it to the end of the open owner scopes.
    static void ReleaseOwner(GUIControlIDState* owner);

    static int GetControlID(GUIState& state, int hint, int focusType);
    static int GetNextControlID(GUIState& state, int hint, int focusType, const Rectf& rect);
    static int GetPermanentControlID();

    static void SetNextControlName(GUIState& state, const char* name);
    static std::string GetNameOfFocusedControl(const GUIState& state);
    static void FocusControl(GUIState& state, const char* name);

    static void SetTooltip(GUIState& state, const std::u16string& text) { state.mouseTooltip = text; }
    static void SetKeyboardTooltip(GUIState& state, const std::u16string& text) { state.keyboardTooltip = text; }

    static bool HasModalWindow(const GUIState& state);
    // Sets the keyboard control to the next (or previous) focusable control
    // among the owners, wrapping around.
    static void CycleKeyboardControl(GUIState& state, GUIControlIDState* const* owners, int ownerCount, bool forward);

private:
    static int DoGetControlID(GUIState& state, int hint, int focusType, const Rectf* rect);
};

// The focusable control after (or before) the focused one among the owners: 0 when none.
int FindNextKeyboardControl(GUIControlIDState* const* owners, int ownerCount, bool forward);

GUIState& GetActiveGUIState();
// Null before start-up and after shut-down; never makes one.
GUIState* GetActiveGUIStateOrNull();
void CreateActiveGUIState();
void DestroyActiveGUIState();
