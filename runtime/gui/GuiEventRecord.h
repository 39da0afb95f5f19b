// GuiEventRecord: one GUI event (a touch turned mouse event, a key, a
// command). A record owns its command name: copies get their own text.
#pragma once

#include "runtime/core/math/Vector2f.h"

#include <cstdint>

enum GuiEventType
{
    kGuiEventMouseDown = 0,
    kGuiEventMouseUp = 1,
    kGuiEventMouseMove = 2,
    kGuiEventMouseDrag = 3,
    kGuiEventKeyDown = 4,
    kGuiEventKeyUp = 5,
    kGuiEventScrollWheel = 6,
    kGuiEventRepaint = 7,
    kGuiEventLayout = 8,
    kGuiEventDragUpdated = 9,
    kGuiEventDragPerform = 10,
    kGuiEventIgnore = 11,
    kGuiEventUsed = 12,
    kGuiEventDragExited = 15,
};

struct GUIState;

struct GuiEventRecord
{
    int32_t type = kGuiEventIgnore;
    Vector2f mousePosition{0.0f, 0.0f};
    Vector2f delta{0.0f, 0.0f};
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    char* commandName = nullptr; // owned, NUL-terminated UTF-8; null for none

    GuiEventRecord() = default;
    GuiEventRecord(const GuiEventRecord& other);
    GuiEventRecord& operator=(const GuiEventRecord& other);
    ~GuiEventRecord();

    // Takes a copy of the text (null stores none).
    void SetCommandName(const char* text);
    const char* GetCommandName() const { return commandName != nullptr ? commandName : ""; }
    // Every field back to a new record's.
    void Reset();

    // The type a control sees under the state: disabled GUI and a mouse
    // outside the current clip hide the events meant for what is under it.
    static int GetType(const GUIState& state, const GuiEventRecord& event);
    static int GetTypeForControl(const GUIState& state, const GuiEventRecord& event, int controlID);
};
