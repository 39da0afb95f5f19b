// The key-name tables: key codes (keyboard keys, mouse buttons, joystick
// buttons) and their names ("left ctrl", "joystick button 0"), both ways.
#pragma once

#include <string_view>

enum : int
{
    kKeyCodeCount = 570, // valid codes are 1 to 569; 0 means no key
    kFirstMouseButtonKeyCode = 323,
    kFirstJoystickButtonKeyCode = 330,
    kJoystickSlotCount = 12, // slot 0 stands for any joystick
    kJoystickButtonsPerSlot = 20,
    kJoystickAxesPerSlot = 20,
};

inline bool IsValidKeyCode(int code) { return code >= 1 && code < kKeyCodeCount; }

// Built by the input manager's class initialisation, freed by its clean-up.
void InitializeKeyNames();
void CleanupKeyNames();

// 0 for a name the table does not hold (also before the tables are built).
int KeyCodeForName(std::string_view name);
// The empty string for a code without a name.
const char* NameForKeyCode(int code);
