// Forwarders to the shell's identity answers.
#include "runtime/ios/DeviceIdentityForwarders.h"

#include "runtime/ios/ShellDeviceIdentitySlots.h"
#include "runtime/player/DeviceIdentitySlots.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    // Answers questions about the device from a record of functions that the shell registers. The
    // record is copied into file-level state, and the text entries call through it each time,
    // giving null for an unfilled slot. Version checks and the iPhone test are built on those
    // entries, so registration has to come before them.
    const char kIPhoneModelPrefix[] = "iPhone";

    ShellDeviceIdentitySlots s_Slots{};
    std::string s_OperatingSystem;
    bool s_IsIPhoneKnown = false;
    bool s_IsIPhone = false;

    const char* Text(const char* (*answer)())
    {
        return answer ? answer() : nullptr;
    }

    // Reads the next decimal number of a version text and steps past its dot.
    long NextVersionNumber(const char*& text)
    {
        // A finished or null text keeps answering 0, which lets the shorter of two versions be
        // compared as if padded with zeros.
        if (text == nullptr || *text == '\0')
            return 0;
        char* end = nullptr;
        long number = strtol(text, &end, 10);
        text = end;
        // Skips any suffix up to the dot: "7b2.1" yields 7 and leaves "1". This also guarantees
        // progress when strtol finds no digits.
        while (*text != '\0' && *text != '.')
            ++text;
        if (*text == '.')
            ++text;
        return number;
    }
}

const ShellDeviceIdentitySlots& GetShellDeviceIdentitySlots()
{
    return s_Slots;
}

void RegisterShellDeviceIdentity(const ShellDeviceIdentitySlots& slots)
{
    s_Slots = slots;
    // The player's slot is filled only when the shell can answer, so an empty slot there still
    // means unknown.
    GetDeviceIdentitySlots().DeviceGeneration = slots.DeviceGeneration ? DeviceGenerationQuery : nullptr;
}

const char* DeviceIdentifierEntry() { return Text(s_Slots.DeviceIdentifier); }
const char* DeviceNameEntry() { return Text(s_Slots.DeviceName); }
const char* SystemNameEntry() { return Text(s_Slots.SystemName); }
const char* SystemVersionEntry() { return Text(s_Slots.SystemVersion); }
const char* DeviceModelString() { return Text(s_Slots.DeviceModel); }

int DeviceGenerationQuery()
{
    return s_Slots.DeviceGeneration ? s_Slots.DeviceGeneration() : 0;
}

const char* OperatingSystemString()
{
    const char* name = SystemNameEntry();
    const char* version = SystemVersionEntry();
    // The text lives in a static string, so the returned pointer holds only until the next call.
    s_OperatingSystem = std::string(name ? name : "") + " " + (version ? version : "");
    return s_OperatingSystem.c_str();
}

int CompareVersionNumbers(const char* a, const char* b)
{
    // Runs until both texts are used up: "9.3" against "10" stops at 9 < 10 and gives -1, while
    // "8" and "8.0" compare equal.
    while ((a && *a) || (b && *b))
    {
        long left = NextVersionNumber(a);
        long right = NextVersionNumber(b);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

bool IsSystemVersionInRange(const char* low, const char* high)
{
    const char* version = SystemVersionEntry();
    // The low end is included and the high end is not: for "8.0" to "9.0", 8.4 is inside and 9.0
    // is outside.
    return CompareVersionNumbers(version, low) >= 0 && CompareVersionNumbers(version, high) < 0;
}

bool IsIPhone()
{
    // The first answer is kept for the life of the process, even one given while the model was
    // still null.
    if (!s_IsIPhoneKnown)
    {
        const char* model = DeviceModelString();
        s_IsIPhone = model != nullptr && strncmp(model, kIPhoneModelPrefix, strlen(kIPhoneModelPrefix)) == 0;
        s_IsIPhoneKnown = true;
    }
    return s_IsIPhone;
}
