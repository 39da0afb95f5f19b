// Forwarders to the shell's identity answers.
#include "runtime/device/DeviceIdentityForwarders.h"

#include "runtime/device/DeviceRegistrations.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    const char kIPhoneModelPrefix[] = "iPhone";

    // One text per thread: a caller on another thread must not rebuild the
    // text this thread is still reading.
    thread_local std::string s_OperatingSystem;
    // -1 until decided, then 0 or 1; atomic because the answer may be asked
    // from a worker thread too.
    std::atomic<int> s_IsIPhone{ -1 };

    const char* Text(const char* (*answer)())
    {
        return answer ? answer() : nullptr;
    }

    // Reads the next decimal number of a version text and steps past its dot.
    long NextVersionNumber(const char*& text)
    {
        if (text == nullptr || *text == '\0')
            return 0;
        char* end = nullptr;
        long number = strtol(text, &end, 10);
        text = end;
        while (*text != '\0' && *text != '.')
            ++text;
        if (*text == '.')
            ++text;
        return number;
    }
}

const char* DeviceIdentifierEntry() { return Text(Registered<ShellDeviceIdentitySlots>().DeviceIdentifier); }
const char* DeviceNameEntry() { return Text(Registered<ShellDeviceIdentitySlots>().DeviceName); }
const char* SystemNameEntry() { return Text(Registered<ShellDeviceIdentitySlots>().SystemName); }
const char* SystemVersionEntry() { return Text(Registered<ShellDeviceIdentitySlots>().SystemVersion); }
const char* DeviceModelString() { return Text(Registered<ShellDeviceIdentitySlots>().DeviceModel); }

int DeviceGenerationQuery()
{
    return Registered<ShellDeviceIdentitySlots>().DeviceGeneration ? Registered<ShellDeviceIdentitySlots>().DeviceGeneration() : 0;
}

const char* OperatingSystemString()
{
    const char* name = SystemNameEntry();
    const char* version = SystemVersionEntry();
    s_OperatingSystem = std::string(name ? name : "") + " " + (version ? version : "");
    return s_OperatingSystem.c_str();
}

int CompareVersionNumbers(const char* a, const char* b)
{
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
    return CompareVersionNumbers(version, low) >= 0 && CompareVersionNumbers(version, high) < 0;
}

bool IsIPhone()
{
    int isIPhone = s_IsIPhone.load(std::memory_order_relaxed);
    if (isIPhone < 0)
    {
        const char* model = DeviceModelString();
        isIPhone = model != nullptr && strncmp(model, kIPhoneModelPrefix, strlen(kIPhoneModelPrefix)) == 0;
        s_IsIPhone.store(isIPhone, std::memory_order_relaxed);
    }
    return isIPhone != 0;
}
