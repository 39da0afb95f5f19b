// The on-screen keyboard calls that TouchScreenKeyboard and its iOS form
// iPhoneKeyboard share: each managed keyboard keeps its KeyboardOnScreen
// record in its first field (0 once destroyed), and a keyboard without one
// reads as closed and empty.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/scripting/ScriptingTypes.h"

// Opens the keyboard and stores the new record in self (an earlier record of
// the same object is not looked at).
void KeyboardOpen(MonoObject* self, MonoString* text, MonoString* placeholder, int keyboardType, bool autocorrection,
                  bool multiline, bool secure, bool alert);
// Frees the record and clears the field; the keyboard stays on screen.
void KeyboardDestroy(MonoObject* self);
MonoString* KeyboardGetText(MonoObject* self);
// -1 without a record or a count: the caller reads the text every time.
int KeyboardGetTextChangeCount(MonoObject* self);
void KeyboardSetText(MonoObject* self, MonoString* text);
bool KeyboardGetActive(MonoObject* self);
void KeyboardSetActive(MonoObject* self, bool active);
bool KeyboardGetDone(MonoObject* self);
bool KeyboardGetWasCanceled(MonoObject* self);
bool KeyboardGetHideInput();
void KeyboardSetHideInput(bool hidden);
Rectf KeyboardGetArea();
bool KeyboardGetVisible();
