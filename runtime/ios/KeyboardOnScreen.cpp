// KeyboardOnScreen over the shell's keyboard slots.
#include "runtime/ios/KeyboardOnScreen.h"

#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"

namespace
{
// The table is looked up on each call and nothing here caches a slot, so a slot filled later takes
// effect at the next call.
const OnScreenKeyboardSlots& Shell() { return Registered<OnScreenKeyboardSlots>(); }

// An empty query slot answers false, so without a shell the keyboard reads as inactive, not done
// and not canceled.
bool Ask(bool (*query)()) { return query != nullptr && query(); }
} // namespace

KeyboardOnScreen::KeyboardOnScreen(const EngineString& text, int keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, const EngineString& placeholder)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder), m_Autocorrection(autocorrection),
      m_Multiline(multiline), m_Secure(secure), m_Alert(alert)
{
    // The opening text goes straight to the shell and is not kept in a member. With the slot empty
    // the options are still recorded, so a later SetActive(true) can use them.
    if (Shell().Show != nullptr)
        Shell().Show(keyboardType, autocorrection, multiline, secure, alert, text.c_str(), m_Placeholder.c_str());
}

void KeyboardOnScreen::SetActive(bool active)
{
    if (!active)
    {
        // Hide acts on the one shell keyboard, so deactivating this object also closes a keyboard
        // that another object opened.
        Hide();
        return;
    }
    // Null stands in for the text because the object never stored it; the other options are
    // replayed from the members.
    if (Shell().Show != nullptr)
        Shell().Show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, nullptr, m_Placeholder.c_str());
}

bool KeyboardOnScreen::IsActive() { return Ask(Shell().IsActive); }
bool KeyboardOnScreen::IsDone() { return Ask(Shell().IsDone); }
bool KeyboardOnScreen::WasCanceled() { return Ask(Shell().WasCanceled); }

EngineString KeyboardOnScreen::GetText()
{
    // The shell fills this local through the pointer, so an empty slot yields an empty string.
    EngineString text;
    if (Shell().GetText != nullptr)
        Shell().GetText(&text);
    return text;
}

int KeyboardOnScreen::GetTextChangeCount()
{
    return Shell().TextChangeCount != nullptr ? Shell().TextChangeCount() : -1;
}

void KeyboardOnScreen::SetText(const EngineString& text)
{
    if (Shell().SetText != nullptr)
        Shell().SetText(text.c_str());
}

void KeyboardOnScreen::SetInputHidden(bool hidden)
{
    if (Shell().SetInputHidden != nullptr)
        Shell().SetInputHidden(hidden);
}

bool KeyboardOnScreen::IsInputHidden() { return Ask(Shell().IsInputHidden); }

Rectf KeyboardOnScreen::GetRect()
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    if (Shell().GetRect != nullptr)
        Shell().GetRect(&x, &y, &width, &height);
    return Rectf(x, y, width, height);
}

void KeyboardOnScreen::Hide()
{
    if (Shell().Hide != nullptr)
        Shell().Hide();
}

void InstallKeyboardOnScreen()
{
    KeyboardSlots& slots = Registered<KeyboardSlots>();
    // An entry that is already filled wins, so a repeated install changes nothing.
    if (slots.HideOnScreenKeyboard == nullptr)
        slots.HideOnScreenKeyboard = KeyboardOnScreen::Hide;
}
