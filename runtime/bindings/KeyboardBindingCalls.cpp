// The shared keyboard calls over KeyboardOnScreen.
#include "runtime/bindings/KeyboardBindingCalls.h"

#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"

#include "runtime/ios/KeyboardOnScreen.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
KeyboardOnScreen*& RecordField(MonoObject* self)
{
    return *reinterpret_cast<KeyboardOnScreen**>(reinterpret_cast<char*>(self) + sizeof(MonoObject));
}

// The records managed keyboards own (made by an open, not yet destroyed): the
// field is a plain field a script can overwrite, so an address is taken only
// when it is one of them. Kept to the end of the process: finalizers may
// destroy late.
OwnedRecordSet& OwnedKeyboards()
{
    static OwnedRecordSet* keyboards = new OwnedRecordSet();
    return *keyboards;
}

KeyboardOnScreen* Record(MonoObject* self)
{
    KeyboardOnScreen* record = self != nullptr ? RecordField(self) : nullptr;
    return OwnedKeyboards().Contains(record) ? record : nullptr;
}
} // namespace

void KeyboardOpen(MonoObject* self, MonoString* text, MonoString* placeholder, int keyboardType, bool autocorrection,
                  bool multiline, bool secure, bool alert)
{
    if (self == nullptr)
        return;
    RecordField(self) = OwnedKeyboards().Adopt(new KeyboardOnScreen(ScriptStringToUTF8String(text), keyboardType, autocorrection,
                                                                    multiline, secure, alert, ScriptStringToUTF8String(placeholder)));
}

void KeyboardDestroy(MonoObject* self)
{
    if (self == nullptr)
        return;
    KeyboardOnScreen* record = RecordField(self);
    if (!OwnedKeyboards().Release(record))
        return;
    RecordField(self) = nullptr;
    delete record;
}

MonoString* KeyboardGetText(MonoObject* self)
{
    return ScriptStringNewFromString(Record(self) != nullptr ? KeyboardOnScreen::GetText() : EngineString());
}

int KeyboardGetTextChangeCount(MonoObject* self)
{
    return Record(self) != nullptr ? KeyboardOnScreen::GetTextChangeCount() : -1;
}

void KeyboardSetText(MonoObject* self, MonoString* text)
{
    if (Record(self) != nullptr)
        KeyboardOnScreen::SetText(ScriptStringToUTF8String(text));
}

bool KeyboardGetActive(MonoObject* self) { return Record(self) != nullptr && KeyboardOnScreen::IsActive(); }

void KeyboardSetActive(MonoObject* self, bool active)
{
    if (KeyboardOnScreen* record = Record(self))
        record->SetActive(active);
}

bool KeyboardGetDone(MonoObject* self) { return Record(self) != nullptr && KeyboardOnScreen::IsDone(); }
bool KeyboardGetWasCanceled(MonoObject* self) { return Record(self) != nullptr && KeyboardOnScreen::WasCanceled(); }
bool KeyboardGetHideInput() { return KeyboardOnScreen::IsInputHidden(); }
void KeyboardSetHideInput(bool hidden) { KeyboardOnScreen::SetInputHidden(hidden); }
Rectf KeyboardGetArea() { return KeyboardOnScreen::GetRect(); }
bool KeyboardGetVisible() { return KeyboardOnScreen::IsVisible(); }

namespace
{
// The finalizers' calls: they run on the finalizer thread, and only free the
// object's own record.
const InternalCallRow kKeyboardRecordRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.TouchScreenKeyboard::Destroy", &KeyboardDestroy),
    INTERNAL_CALL_ROW("QortaEngine.iPhoneKeyboard::Destroy", &KeyboardDestroy),
};
} // namespace

InternalCallGroup KeyboardRecordBindingRows() { return MakeInternalCallGroup(kKeyboardRecordRows); }
