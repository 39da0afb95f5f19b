// The engine's side of the scripts' on-screen keyboard: one KeyboardOnScreen
// per managed keyboard object remembers how it was opened; everything else is
// the shell's single keyboard, so every object reports the current request.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/memory/StlAllocator.h"

class KeyboardOnScreen
{
public:
    // Opens the shell keyboard with the text.
    KeyboardOnScreen(const EngineString& text, int keyboardType, bool autocorrection, bool multiline, bool secure,
                     bool alert, const EngineString& placeholder);
    // Leaves the shell keyboard as it is.
    ~KeyboardOnScreen() = default;

    // True reopens this object's options with an empty text; false hides.
    void SetActive(bool active);
    static bool IsActive();
    static bool IsVisible() { return IsActive(); }
    static bool IsDone();
    static bool WasCanceled();
    static EngineString GetText();
    // Moves whenever GetText may give another text; -1 when the shell keeps
    // no count (read the text every time).
    static int GetTextChangeCount();
    static void SetText(const EngineString& text);
    static void SetInputHidden(bool hidden);
    static bool IsInputHidden();
    // Pixels of the main display surface, top-down; x is always 0.
    static Rectf GetRect();
    static void Hide();

private:
    int m_KeyboardType;
    EngineString m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};

// Scene replacements hide the keyboard (fills the player's keyboard slot).
void InstallKeyboardOnScreen();
