// The key-name tables, filled in ascending code order from the engine's list.
#include "runtime/scene/input/KeyNames.h"

#include "runtime/core/memory/StlAllocator.h"

#include <cstdio>
#include <functional>
#include <map>

namespace
{
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemInput>> KeyName;
typedef std::map<int, KeyName, std::less<int>, StlAllocator<std::pair<const int, KeyName>, kMemInput>> CodeToName;
typedef std::map<KeyName, int, std::less<>, StlAllocator<std::pair<const KeyName, int>, kMemInput>> NameToCode;

struct KeyNameTables
{
    CodeToName names;
    NameToCode codes;
};
KeyNameTables* gTables = nullptr;

struct NamedKey
{
    int code;
    const char* name;
};

const NamedKey kControlKeys[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"}, {32, "space"},
};

const NamedKey kNamedKeys[] = {
    {127, "delete"},       {271, "enter"},        {272, "equals"},      {273, "up"},          {274, "down"},
    {275, "right"},        {276, "left"},         {277, "insert"},      {278, "home"},        {279, "end"},
    {280, "page up"},      {281, "page down"},    {300, "numlock"},     {301, "caps lock"},   {302, "scroll lock"},
    {303, "right shift"},  {304, "left shift"},   {305, "right ctrl"},  {306, "left ctrl"},   {307, "right alt"},
    {308, "left alt"},     {309, "right cmd"},    {310, "left cmd"},    {311, "left super"},  {312, "right super"},
    {313, "alt gr"},       {314, "compose"},      {315, "help"},        {316, "print screen"}, {317, "sys req"},
    {318, "break"},        {319, "menu"},         {320, "power"},       {321, "euro"},        {322, "undo"},
};

const char* const kKeypadNames[] = {"[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]",
                                    "[8]", "[9]", "[.]", "[/]", "[*]", "[-]", "[+]"};

void Name(CodeToName& names, int code, const char* name)
{
    names[code] = name;
}

// Printable characters are named by themselves.
void NameCharacters(CodeToName& names, int first, int last)
{
    for (int code = first; code <= last; ++code)
        names[code] = KeyName(1, (char)code);
}

void FillNames(CodeToName& names)
{
    char text[32];
    for (const NamedKey& key : kControlKeys)
        Name(names, key.code, key.name);
    NameCharacters(names, 33, 36);
    NameCharacters(names, 38, 64);
    NameCharacters(names, 91, 122);
    for (const NamedKey& key : kNamedKeys)
        Name(names, key.code, key.name);
    for (int i = 0; i <= 95; ++i)
    {
        snprintf(text, sizeof(text), "world %d", i);
        Name(names, 160 + i, text);
    }
    for (int i = 0; i < 15; ++i)
        Name(names, 256 + i, kKeypadNames[i]);
    for (int i = 1; i <= 15; ++i)
    {
        snprintf(text, sizeof(text), "f%d", i);
        Name(names, 281 + i, text);
    }
    for (int button = 0; button <= 6; ++button)
    {
        snprintf(text, sizeof(text), "mouse %d", button);
        Name(names, kFirstMouseButtonKeyCode + button, text);
    }
    for (int slot = 0; slot < kJoystickSlotCount; ++slot)
        for (int button = 0; button < kJoystickButtonsPerSlot; ++button)
        {
            if (slot == 0)
                snprintf(text, sizeof(text), "joystick button %d", button);
            else
                snprintf(text, sizeof(text), "joystick %d button %d", slot, button);
            Name(names, kFirstJoystickButtonKeyCode + kJoystickButtonsPerSlot * slot + button, text);
        }
}
} // namespace

void InitializeKeyNames()
{
    if (gTables != nullptr)
        return;
    gTables = QORTA_NEW(KeyNameTables, kMemInput)();
    FillNames(gTables->names);
    for (const auto& entry : gTables->names)
        gTables->codes[entry.second] = entry.first;
}

void CleanupKeyNames()
{
    QORTA_DELETE(gTables, kMemInput);
    gTables = nullptr;
}

int KeyCodeForName(std::string_view name)
{
    if (gTables == nullptr)
        return 0;
    NameToCode::const_iterator found = gTables->codes.find(name);
    return found != gTables->codes.end() ? found->second : 0;
}

const char* NameForKeyCode(int code)
{
    if (gTables == nullptr)
        return "";
    CodeToName::const_iterator found = gTables->names.find(code);
    return found != gTables->names.end() ? found->second.c_str() : "";
}
