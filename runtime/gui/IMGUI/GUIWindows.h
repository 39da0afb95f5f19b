// GUIWindows: the floating windows scripts declare from their GUI methods,
// kept across frames with their depth order, focus and one optional modal
// window; windows not declared in a layout pass are dropped. The dispatcher
// decides when windows get an event; this decides which window and how.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <cstdint>
#include <vector>

struct GUIStyle;

struct GUIWindow
{
    int id = 0;
    GUIControlIDState controlIDs;
    Rectf rect;
    int depth = -1;
    GUIContent title;
    uint8_t used = 0;
    uint8_t moved = 0;
    uint8_t forceRect = 0;
    // Handles that keep the managed delegate, skin and style alive until the event ends.
    uint32_t function = 0;
    uint32_t skin = 0;
    uint32_t style = 0;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t enabled = 1;
    Matrix4x4f matrix;

    void ReleaseHandles();
};

struct GUIWindowList
{
    std::vector<GUIWindow*> windows; // sorted by depth, front first
    int focusedWindow = -1;
    uint8_t needsSorting = 0;
    GUIWindow* currentWindow = nullptr;
    GUIWindow* modalWindow = nullptr;

    GUIWindowList() = default;
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;
    ~GUIWindowList();
};

// Filled by the bindings at start-up: the style record a managed GUIStyle
// holds when it is a live one, else null (a pointer field a script wrote).
// While empty, windows draw no frame.
struct GUIWindowStyleSlots
{
    const GUIStyle* (*liveStyleOf)(MonoObject* style);
};

namespace GUIWindows
{
// The rect to use this frame. function, skin and style are managed objects (or null).
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, MonoObject* function, const GUIContent& title,
               MonoObject* style, MonoObject* skin, bool forceRect, bool isModal);
void BeginWindows(GUIState& state, bool beginClip, bool ignoreModal);
void EndWindows(GUIState& state, bool ignoreModal);
void DrawModalWindow(GUIState& state);
void DragWindow(GUIState& state, const Rectf& rect);
void FocusWindow(GUIState& state, int id);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
Rectf GetWindowRect(const GUIState& state, int id);
void MoveWindow(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowsBounds(const GUIState& state);
GUIWindow* FindFocusedWindow(GUIState& state);
void ReleaseWindowHandles(GUIWindowList* list);
void SortWindows(GUIWindowList& list);
} // namespace GUIWindows
