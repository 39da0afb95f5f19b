// Internal calls of the managed Event: its first field points to a GUI event
// record, owned (Init, InitCopy, freed by Cleanup) or borrowed. Also the
// queue's ways in and out of the frame: the touch layer's mouse events go
// into the GUI event queue and the player loop empties it at the frame's end.
#include "runtime/bindings/EventBindings.h"

#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gui/GuiEventQueue.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <mono/metadata/object.h>

namespace
{
// The records the engine made for managed events (Init, InitCopy). An address
// from managed code is taken only when it is one of them or the GUI state's
// own event.
OwnedRecordSet& OwnedRecords()
{
    // Kept to the end of the process: finalizers may clean up late.
    static OwnedRecordSet* records = new OwnedRecordSet();
    return *records;
}

bool IsKnownRecord(const void* address)
{
    if (address == nullptr)
        return false;
    // The GUI state's own event is the one borrowed record that is accepted. Addresses are only
    // compared here, not read through, so a stale or invented one does no harm in this test.
    if (address == &GetActiveGUIState().ownEvent)
        return true;
    return OwnedRecords().Contains(address);
}

// The pointer field is a plain field a script can overwrite: an address that
// is no live record reads as a missing one.
GuiEventRecord* EventRecordOf(MonoObject* self)
{
    void* address = self != nullptr ? ScriptFields::NativeValueOf(self) : nullptr;
    return IsKnownRecord(address) ? static_cast<GuiEventRecord*>(address) : nullptr;
}

// Declares the record and returns from the enclosing function when there is none, so it must stand
// at the top of a body whose parameter is called self. The variadic part is the value to return;
// void functions pass none, and __VA_OPT__ then drops the comma as well.
#define EVENT_OR_RAISE(record, ...)                                                                            \
    GuiEventRecord* record = EventRecordOf(self);                                                              \
    if (record == nullptr)                                                                                     \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef") __VA_OPT__(, ) __VA_ARGS__);

void Event_Init(MonoObject* self)
{
    // Adopt enters the new record in the owned set. Without that, EventRecordOf would treat it as
    // missing and the accessors would raise.
    ScriptFields::SetNativeValueOf(self, OwnedRecords().Adopt(QORTA_NEW(GuiEventRecord, kMemDefault)()));
}

void Event_Cleanup(MonoObject* self)
{
    GuiEventRecord* record = EventRecordOf(self);
    // Finalizers may arrive here late, so a missing record ends the call quietly where the
    // accessors would raise.
    if (record == nullptr)
        return;
    // A borrowed record (the GUI's own event) is never freed here.
    if (!OwnedRecords().Release(record))
        return;
    // The GUI must not go on reading a freed record.
    GUIState* state = GetActiveGUIStateOrNull();
    // Internal_SetNativeEvent can have made this owned record the current event. The state goes
    // back to its own event before the record is deleted below.
    if (state != nullptr && state->event == record)
        state->event = &state->ownEvent;
    // The record's destructor frees its command name; the managed side clears its field.
    QORTA_DELETE(record, kMemDefault);
}

void Event_InitCopy(MonoObject* self, MonoObject* other)
{
    GuiEventRecord* source = EventRecordOf(other);
    if (source == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    // The copy is an owned record in its own right even when the source is the GUI's borrowed
    // event, so cleaning up the copy leaves the source alone.
    ScriptFields::SetNativeValueOf(self, OwnedRecords().Adopt(QORTA_NEW(GuiEventRecord, kMemDefault)(*source)));
}

void Event_InitPtr(MonoObject* self, void* address)
{
    if (self == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    if (!IsKnownRecord(address))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The address is no event record of the engine."));
    // Nothing is adopted here: the event points at a record that already exists, either an owned
    // one or the GUI state's own.
    ScriptFields::SetNativeValueOf(self, address);
}

void Event_Internal_SetNativeEvent(void* address)
{
    // Null is refused as well, so a script cannot leave the GUI state without a current event
    // through this call.
    if (!IsKnownRecord(address))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The address is no event record of the engine."));
    // The state keeps the bare pointer, which is why Cleanup has to check for it before freeing a
    // record.
    GetActiveGUIState().event = static_cast<GuiEventRecord*>(address);
}

int Event_get_rawType(MonoObject* self)
{
    // Gives the field as stored, including what set_type or Use wrote into it. The next two calls
    // pass the record through the active GUI state, so their answers can differ from this one.
    EVENT_OR_RAISE(record, 0)
    return record->type;
}

int Event_get_type(MonoObject* self)
{
    EVENT_OR_RAISE(record, 0)
    return GuiEventRecord::GetType(GetActiveGUIState(), *record);
}

int Event_GetTypeForControl(MonoObject* self, int controlID)
{
    EVENT_OR_RAISE(record, 0)
    return GuiEventRecord::GetTypeForControl(GetActiveGUIState(), *record, controlID);
}

void Event_set_type(MonoObject* self, int type)
{
    EVENT_OR_RAISE(record)
    record->type = type;
}

void Event_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    EVENT_OR_RAISE(record)
    record->mousePosition = *value;
}

void Event_GetMousePosition(MonoObject* self, Vector2f* value)
{
    // With a missing record the function returns here and the caller's vector keeps its old
    // contents.
    EVENT_OR_RAISE(record)
    *value = record->mousePosition;
}

void Event_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    EVENT_OR_RAISE(record)
    record->delta = *value;
}

void Event_GetMouseDelta(MonoObject* self, Vector2f* value)
{
    EVENT_OR_RAISE(record)
    *value = record->delta;
}

// Makes a getter and a setter for a field whose stored type needs no conversion. With a missing
// record the getter returns TYPE(), which is zero, alongside the exception. Key code and command
// name do need converting and are written out by hand.
#define EVENT_VALUE(NAME, FIELD, TYPE)                                                                         \
    TYPE Event_get_##NAME(MonoObject* self)                                                                    \
    {                                                                                                          \
        EVENT_OR_RAISE(record, TYPE())                                                                         \
        return record->FIELD;                                                                                  \
    }                                                                                                          \
    void Event_set_##NAME(MonoObject* self, TYPE value)                                                        \
    {                                                                                                          \
        EVENT_OR_RAISE(record)                                                                                 \
        record->FIELD = value;                                                                                 \
    }
EVENT_VALUE(button, button, int)
EVENT_VALUE(modifiers, modifiers, int)
EVENT_VALUE(pressure, pressure, float)
EVENT_VALUE(clickCount, clickCount, int)
EVENT_VALUE(character, character, uint16_t)
#undef EVENT_VALUE

// Key codes are kept in 16 bits.
int Event_get_keyCode(MonoObject* self)
{
    EVENT_OR_RAISE(record, 0)
    return record->keyCode;
}

void Event_set_keyCode(MonoObject* self, int code)
{
    // The cast keeps the low 16 bits: a code of 65,549 is stored, and read back, as 13.
    EVENT_OR_RAISE(record)
    record->keyCode = (uint16_t)code;
}

MonoString* Event_get_commandName(MonoObject* self)
{
    EVENT_OR_RAISE(record, nullptr)
    return ScriptStringNewUTF8(record->GetCommandName());
}

void Event_set_commandName(MonoObject* self, MonoString* name)
{
    EVENT_OR_RAISE(record)
    if (name == nullptr)
    {
        // A managed null is passed on as null and not turned into text first.
        record->SetCommandName(nullptr);
        return;
    }
    // The converted string lives only to the end of this statement, so the record must copy the
    // text and not keep the pointer.
    record->SetCommandName(ScriptStringToUTF8String(name).c_str());
}

void Event_Use(MonoObject* self)
{
    // The record is neither freed nor taken out of anything; other holders of the same record see
    // it as used from now on.
    EVENT_OR_RAISE(record)
    record->type = kGuiEventUsed;
}

MonoBoolean Event_PopEvent(MonoObject* self)
{
    // The queue works on the record this event already has, so the event needs one from Init,
    // InitCopy or InitPtr before it can pop.
    EVENT_OR_RAISE(record, 0)
    return GuiEventQueueInstance().PopEvent(*record) ? 1 : 0;
}

int Event_GetEventCount() { return GuiEventQueueInstance().GetEventCount(); }

#undef EVENT_OR_RAISE

#define EVENT_ROW(NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine.Event::" NAME, &FUNCTION)
// One word yields both rows: button gives the names get_button and set_button with
// Event_get_button and Event_set_button. The handwritten keyCode and commandName functions must
// keep to that naming pattern to fit.
#define EVENT_PROPERTY_ROWS(NAME) EVENT_ROW("get_" #NAME, Event_get_##NAME), EVENT_ROW("set_" #NAME, Event_set_##NAME)

const InternalCallRow kEventRows[] = {
    EVENT_ROW("Init", Event_Init),
    EVENT_ROW("Cleanup", Event_Cleanup),
    EVENT_ROW("InitCopy", Event_InitCopy),
    EVENT_ROW("InitPtr", Event_InitPtr),
    EVENT_ROW("get_rawType", Event_get_rawType),
    EVENT_ROW("get_type", Event_get_type),
    EVENT_ROW("GetTypeForControl", Event_GetTypeForControl),
    EVENT_ROW("Internal_SetNativeEvent", Event_Internal_SetNativeEvent),
    EVENT_ROW("set_type", Event_set_type),
    EVENT_ROW("INTERNAL_CALL_Internal_SetMousePosition", Event_SetMousePosition),
    EVENT_ROW("Internal_GetMousePosition", Event_GetMousePosition),
    EVENT_ROW("INTERNAL_CALL_Internal_SetMouseDelta", Event_SetMouseDelta),
    EVENT_ROW("Internal_GetMouseDelta", Event_GetMouseDelta),
    EVENT_PROPERTY_ROWS(button),
    EVENT_PROPERTY_ROWS(modifiers),
    EVENT_PROPERTY_ROWS(pressure),
    EVENT_PROPERTY_ROWS(clickCount),
    EVENT_PROPERTY_ROWS(character),
    EVENT_PROPERTY_ROWS(keyCode),
    EVENT_PROPERTY_ROWS(commandName),
    EVENT_ROW("Use", Event_Use),
    EVENT_ROW("PopEvent", Event_PopEvent),
    EVENT_ROW("GetEventCount", Event_GetEventCount),
};

#undef EVENT_ROW
#undef EVENT_PROPERTY_ROWS

void QueueTouchMouseEvent(const TouchMouseEvent& touch)
{
    // Fields not assigned below, such as modifiers, character and key code, keep what the record's
    // constructor gives them. The record is a local, so the queue has to store a copy.
    GuiEventRecord event;
    event.type = touch.type;
    event.button = touch.button;
    event.mousePosition = touch.position;
    event.delta = touch.delta;
    event.pressure = touch.pressure;
    event.clickCount = touch.clickCount;
    GuiEventQueueInstance().Add(event);
}

void ClearGuiEventQueue() { GuiEventQueueInstance().Clear(); }
} // namespace

// Applies the bindings' own check for engine code and gives null instead of raising. The pointer
// is borrowed: Cleanup may free an owned record, so it should not be kept beyond immediate use.
GuiEventRecord* LiveEventRecord(MonoObject* event) { return EventRecordOf(event); }

InternalCallGroup EventBindingRows() { return MakeInternalCallGroup(kEventRows); }

void InstallGuiEventQueueSlots()
{
    TouchInputSlots& touch = Registered<TouchInputSlots>();
    // A slot is filled only while empty, so a function registered earlier stays in place and a
    // repeated call changes nothing.
    if (touch.QueueGuiEvent == nullptr)
        touch.QueueGuiEvent = QueueTouchMouseEvent;
    GUISlots& gui = Registered<GUISlots>();
    if (gui.ClearEventQueue == nullptr)
        gui.ClearEventQueue = ClearGuiEventQueue;
}
