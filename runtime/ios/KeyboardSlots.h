// The on-screen keyboard as scene changes need it. Filled by the keyboard
// bridge; an empty slot is skipped.
#pragma once

struct KeyboardSlots
{
    void (*HideOnScreenKeyboard)();
};

KeyboardSlots& GetKeyboardSlots();
