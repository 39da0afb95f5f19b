// Internal calls through which the managed notification tests play the
// system: payloads arriving (JSON text, or values JSON cannot write: data,
// dates, other number codes, other keys, deep nesting), local notifications
// received, the registration's answer, and the native form of what a script
// stored.
#include "managed/host/TestInternalCalls.h"

#include "platform/ios/DeviceLocalNotification.h"
#include "platform/ios/DeviceRemoteNotifications.h"
#include "platform/ios/DeviceValueJSON.h"
#include "runtime/ios/LocalNotifications.h"
#include "runtime/ios/RemoteNotifications.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
// Copies by pointer and length, so a zero byte inside the text does not end the copy early.
std::string Utf8(MonoString* text)
{
    const EngineString value = ScriptStringToUTF8String(text);
    return std::string(value.data(), value.size());
}

// Builds a payload that starts with an empty "aps" dictionary and then moves the given entries in
// after it, so the tests' own keys sit beside the one the system uses.
DeviceValue WithAps(DeviceValue::Entries entries)
{
    DeviceValue payload = DeviceValue::Dictionary({{DeviceValue::String("aps"), DeviceValue::Dictionary()}});
    for (auto& entry : entries)
        payload.Set(std::move(entry.first), std::move(entry.second));
    return payload;
}

// Returns 0 when the text does not parse, and then nothing is appended; a test can tell a refused
// payload from a received one.
MonoBoolean ReceiveRemotePayload(MonoString* json)
{
    DeviceValue payload;
    if (!ParseDeviceValueJSON(Utf8(json), payload))
        return 0;
    AppendReceivedRemoteNotification(payload);
    return 1;
}

// One entry of every kind the device hands over, beside "aps".
void ReceiveEveryKindOfValue()
{
    const auto s = [](const char* text) { return DeviceValue::String(text); };
    // The values are picked to show losses in conversion: "caf\xc3\xa9" has a two-byte UTF-8
    // character, 255 needs an unsigned byte, and 1LL << 40 (1099511627776) does not fit in 32
    // bits. 0.5 and 2.25 are exact in binary, so they can be compared without rounding. The
    // letters are Objective-C type codes: 'i' int, 'q' long long, 's' short.
    AppendReceivedRemoteNotification(WithAps({
        {s("text"), s("caf\xc3\xa9")},
        {s("data"), DeviceValue::Data({1, 2, 255})},
        {s("date"), DeviceValue::Date(10.5)},
        {s("bool"), DeviceValue::Number(DeviceNumber::Bool(true))},
        {s("int"), DeviceValue::Number(DeviceNumber::Integer('i', -5))},
        {s("long"), DeviceValue::Number(DeviceNumber::Integer('q', 1LL << 40))},
        {s("float"), DeviceValue::Number(DeviceNumber::Float(0.5f))},
        {s("double"), DeviceValue::Number(DeviceNumber::Double(2.25))},
        {s("short"), DeviceValue::Number(DeviceNumber::Integer('s', 7))},
        {s("list"), DeviceValue::Array({s("x"), DeviceValue::Number(DeviceNumber::Integer('s', 1)), DeviceValue::Array()})},
        {s("nested"), DeviceValue::Dictionary({{s("inner"), DeviceValue::Dictionary({{s("leaf"), s("v")}})}})},
    }));
}

// The key is the number 1, not the text "1". JSON allows only string keys, so this payload cannot
// come through ReceiveRemotePayload.
void ReceiveNumberKeyedPayload()
{
    AppendReceivedRemoteNotification(WithAps({{DeviceValue::Number(DeviceNumber::Integer('i', 1)), DeviceValue::String("one")}}));
}

// User info of `levels` nested dictionaries (the user info itself the first).
void ReceiveNestedPayload(int levels)
{
    // The loop wraps levels - 1 times and the payload itself is the last level. For levels 3 it
    // makes {k: {k: "bottom"}}, which the payload then holds under its own "k": three dictionaries
    // in all. With levels 1 or less the loop does not run and "k" holds the string directly.
    DeviceValue value = DeviceValue::String("bottom");
    for (int i = 1; i < levels; ++i)
        value = DeviceValue::Dictionary({{DeviceValue::String("k"), std::move(value)}});
    AppendReceivedRemoteNotification(WithAps({{DeviceValue::String("k"), std::move(value)}}));
}

// Reads the native pointer stored right after the Mono object header, so the managed class must
// keep that pointer as its first instance field; a field placed before it would make this read
// something else. The result is null for a null object and may also be null for a live one, so
// callers test it before use.
LocalNotificationWrapper* CellOf(MonoObject* notification)
{
    return notification != nullptr
               ? *reinterpret_cast<LocalNotificationWrapper**>(reinterpret_cast<char*>(notification) + sizeof(MonoObject))
               : nullptr;
}

// A null object, or one with no native notification behind it, is ignored and nothing is appended.
void ReceiveLocalNotification(MonoObject* notification)
{
    LocalNotificationWrapper* cell = CellOf(notification);
    if (cell != nullptr && cell->notification)
        AppendReceivedLocalNotification(*cell->notification);
}

// Copies the managed array's bytes into a native data value. The element size of 1 is used for the
// address and the length is added as bytes, so the array must be a byte[].
void AnswerRemoteRegistration(MonoArray* token)
{
    const DeviceValue data = DeviceValue::Data(std::vector<uint8_t>(
        static_cast<uint8_t*>(ScriptArrayElementAddress(token, 0, 1)),
        static_cast<uint8_t*>(ScriptArrayElementAddress(token, 0, 1)) + ScriptArrayLength(token)));
    StoreRemoteNotificationDeviceToken(&data);
}

// Registrations as before iOS 8 (false) or from it on (true).
void UseIOS8Registrations(MonoBoolean ios8) { DeviceRemoteNotifications::SetAnswersRegisterForRemoteNotifications(ios8 != 0); }

// The received lists, the device's local notifications, the registration with its types and the
// device's remote side are cleared by separate calls. Leaving one out would let a test see what an
// earlier one left behind.
void ResetNotifications()
{
    ClearReceivedLocalNotifications();
    ClearReceivedRemoteNotifications();
    DeviceLocalNotifications::Reset();
    UnregisterForRemoteNotifications();
    ForgetRegisteredNotificationTypes();
    DeviceRemoteNotifications::Reset();
}

// A value as "kind:contents": d{key=value,...} in order, a[...], s"text",
// x<hex bytes>, t<seconds>, n<type code><value>.
std::string Describe(const DeviceValue& value)
{
    // Scratch for one formatted number, byte or date; snprintf cuts anything longer than 63
    // characters instead of overrunning it.
    char number[64];
    switch (value.GetKind())
    {
    case DeviceValue::kDictionary:
    {
        std::string text = "d{";
        // The opening "d{" is two characters, so a longer text means an entry is already written
        // and a comma is due. An empty "aps" beside one string gives d{s"aps"=d{},s"k"=s"bottom"}.
        for (const auto& [key, entry] : value.GetEntries())
            text += (text.size() > 2 ? "," : "") + Describe(key) + "=" + Describe(entry);
        return text + "}";
    }
    case DeviceValue::kArray:
    {
        std::string text = "a[";
        // Same comma test against the two characters of "a[": the string x, the short 1 and an
        // empty array give a[s"x",ns1,a[]].
        for (const DeviceValue& element : value.Elements())
            text += (text.size() > 2 ? "," : "") + Describe(element);
        return text + "]";
    }
    case DeviceValue::kString:
        // The text is not escaped, so a quote inside it appears as it is.
        return "s\"" + value.Text() + "\"";
    case DeviceValue::kData:
    {
        // Two digits for each byte keep the boundaries clear: {1, 2, 255} gives x0102ff.
        std::string text = "x";
        for (uint8_t byte : value.Bytes())
        {
            snprintf(number, sizeof(number), "%02x", byte);
            text += number;
        }
        return text;
    }
    case DeviceValue::kDate:
        snprintf(number, sizeof(number), "t%.3f", value.Seconds());
        return number;
    case DeviceValue::kNumber:
    {
        const DeviceNumber& n = value.GetNumber();
        // Only 'f' and 'd' read the real member; all other codes, a bool's included, print the
        // integer one. The int -5 gives ni-5 and the double 2.25 gives nd2.25. %g keeps six
        // significant digits, so doubles that differ beyond them look the same.
        if (n.objCType == 'f' || n.objCType == 'd')
            snprintf(number, sizeof(number), "n%c%g", n.objCType, n.real);
        else
            snprintf(number, sizeof(number), "n%c%lld", n.objCType, (long long)n.integer);
        return number;
    }
    }
    return "?";
}

// The user info the notification holds natively; "none" when it has none.
MonoString* StoredUserInfo(MonoObject* notification)
{
    LocalNotificationWrapper* cell = CellOf(notification);
    const bool has = cell != nullptr && cell->notification && cell->notification->userInfo;
    // The string Describe returns lives until the end of this full expression, so its c_str()
    // stays valid through the call; storing that pointer for later use would leave it dangling.
    return ScriptStringNewUTF8(has ? Describe(*cell->notification->userInfo).c_str() : "none");
}

// The notification's stored time zone and calendar identifier ("" when unset).
MonoString* StoredCalendarAndZone(MonoObject* notification)
{
    LocalNotificationWrapper* cell = CellOf(notification);
    if (cell == nullptr || !cell->notification)
        return ScriptStringNewUTF8("none");
    const DeviceLocalNotification& n = *cell->notification;
    // The bar is written even when both are unset, so "|" means a notification without either
    // value, while "none" means no native notification.
    return ScriptStringNewUTF8((n.repeatCalendar.value_or("") + "|" + n.timeZone.value_or("")).c_str());
}

struct NotificationTestCall
{
    const char* name;
    const void* function;
};

// Each name must match the managed namespace, class and method exactly. The casts drop the
// function types, so the compiler cannot notice a signature that differs from the C# declaration;
// change both sides together.
const NotificationTestCall kNotificationTestCalls[] = {
    {"QortaEngine.Tests.NotificationTestCalls::ReceiveRemotePayload", (const void*)ReceiveRemotePayload},
    {"QortaEngine.Tests.NotificationTestCalls::ReceiveEveryKindOfValue", (const void*)ReceiveEveryKindOfValue},
    {"QortaEngine.Tests.NotificationTestCalls::ReceiveNumberKeyedPayload", (const void*)ReceiveNumberKeyedPayload},
    {"QortaEngine.Tests.NotificationTestCalls::ReceiveNestedPayload", (const void*)ReceiveNestedPayload},
    {"QortaEngine.Tests.NotificationTestCalls::ReceiveLocalNotification", (const void*)ReceiveLocalNotification},
    {"QortaEngine.Tests.NotificationTestCalls::AnswerRemoteRegistration", (const void*)AnswerRemoteRegistration},
    {"QortaEngine.Tests.NotificationTestCalls::UseIOS8Registrations", (const void*)UseIOS8Registrations},
    {"QortaEngine.Tests.NotificationTestCalls::ResetNotifications", (const void*)ResetNotifications},
    {"QortaEngine.Tests.NotificationTestCalls::StoredUserInfo", (const void*)StoredUserInfo},
    {"QortaEngine.Tests.NotificationTestCalls::StoredCalendarAndZone", (const void*)StoredCalendarAndZone},
};
} // namespace

// Mono looks an internal call up by name when it is first used, so this has to run before a test
// calls one.
void RegisterNotificationTestCalls()
{
    for (const NotificationTestCall& call : kNotificationTestCalls)
        mono_add_internal_call(call.name, call.function);
}
