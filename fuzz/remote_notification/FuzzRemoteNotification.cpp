// A remote notification as it arrives from the network: its JSON text is
// decoded into the device's value and turned into the engine's record, which
// is copied and handed back, and its user info is converted to the managed
// Hashtable a script reads and back. Refused texts are dropped; a crash, a
// document accepted past the depth limit, a copy that differs from its record,
// a decoded user info the conversion refuses, or one that does not come back
// the same (entries in any order) is a fault, reported by aborting.
//
// Seeds: payloads of the shapes the record reads (alert text or dictionary,
// badge, sound, entries beside "aps"), entries of unexpected types, and a
// document one level past the depth limit.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceValueJSON.h"
#include "runtime/bindings/DeviceValueConversions.h"
#include "runtime/ios/RemoteNotifications.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
[[noreturn]] void Fault(const char* what)
{
    fprintf(stderr, "remote notification fault: %s\n", what);
    abort();
}

int Depth(const DeviceValue& value)
{
    int deepest = 0;
    for (const auto& entry : value.GetEntries())
        deepest = std::max(deepest, std::max(Depth(entry.first), Depth(entry.second)));
    for (const DeviceValue& element : value.Elements())
        deepest = std::max(deepest, Depth(element));
    const bool container = value.Is(DeviceValue::kDictionary) || value.Is(DeviceValue::kArray);
    return deepest + (container ? 1 : 0);
}

// Dictionaries compare as sets of entries: a Hashtable keeps no order.
bool SameValue(const DeviceValue& a, const DeviceValue& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
    case DeviceValue::kDictionary:
        if (a.GetEntries().size() != b.GetEntries().size())
            return false;
        for (const auto& [key, value] : a.GetEntries())
        {
            const DeviceValue* other = key.Is(DeviceValue::kString) ? b.Find(key.Text()) : nullptr;
            if (other == nullptr || !SameValue(value, *other))
                return false;
        }
        return true;
    case DeviceValue::kArray:
        if (a.Elements().size() != b.Elements().size())
            return false;
        for (size_t i = 0; i < a.Elements().size(); ++i)
            if (!SameValue(a.Elements()[i], b.Elements()[i]))
                return false;
        return true;
    case DeviceValue::kString:
        return a.Text() == b.Text();
    case DeviceValue::kData:
        return a.Bytes() == b.Bytes();
    case DeviceValue::kDate:
        return a.Seconds() == b.Seconds();
    case DeviceValue::kNumber:
    {
        const DeviceNumber& x = a.GetNumber();
        const DeviceNumber& y = b.GetNumber();
        if (x.objCType != y.objCType)
            return false;
        return (x.objCType == 'd' || x.objCType == 'f') ? (x.real == y.real || (x.real != x.real && y.real != y.real))
                                                        : x.integer == y.integer;
    }
    }
    return false;
}

// The decoder gives strings, dictionaries, arrays and 'q', 'd' and 'c'
// numbers only, each of which converts to a managed value and back unchanged.
void CheckManagedRoundTrip(const DeviceValue* userInfo)
{
    StartManagedFuzzRuntime(QORTA_REMOTE_NOTIFICATION_FUZZ_DATA, "");
    MonoObject* table = DeviceDictionaryToHashtable(userInfo);
    if (table == nullptr)
        Fault("a decoded user info was refused");
    std::optional<DeviceValue> back;
    if (!ManagedDictionaryToDeviceValue(table, back) || !back)
        Fault("the managed user info was refused");
    if (!SameValue(userInfo != nullptr ? *userInfo : DeviceValue::Dictionary(), *back))
        Fault("the user info came back changed");
}

std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "{\"a\":";
    text += "1";
    for (int i = 0; i < levels; ++i)
        text += "}";
    return text;
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("alert-text", "{\"aps\":{\"alert\":\"Hello\",\"badge\":3,\"sound\":\"default\"},\"id\":42}");
    FuzzSeeds::Add("alert-dictionary",
                   "{\"aps\":{\"alert\":{\"body\":\"caf\\u00e9 \\ud83d\\ude00\",\"show-view\":false}},"
                   "\"list\":[1,2.5,\"x\",true,{\"k\":[]}]}");
    FuzzSeeds::Add("wrong-types", "{\"aps\":{\"alert\":7,\"badge\":\"3\",\"sound\":[1]},\"aps2\":{}}");
    FuzzSeeds::Add("too-deep", Nested(kMaxDeviceValueDepth + 1));
    FuzzSeeds::Add("deepest", Nested(kMaxDeviceValueDepth));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    DeviceValue payload;
    if (!ParseDeviceValueJSON(std::string_view(reinterpret_cast<const char*>(bytes), size), payload))
        return 0;
    if (Depth(payload) > kMaxDeviceValueDepth)
        Fault("a document past the depth limit was accepted");
    const auto record = RemoteNotificationRecord::FromPayload(payload);
    const auto copy = record->Copy();
    if (copy->alertBody != record->alertBody || copy->soundName != record->soundName ||
        copy->hasAction != record->hasAction ||
        copy->applicationIconBadgeNumber != record->applicationIconBadgeNumber ||
        (copy->userInfo == nullptr) != (record->userInfo == nullptr) ||
        (copy->userInfo && copy->userInfo->GetEntries().size() != record->userInfo->GetEntries().size()))
        Fault("a copy differs from its record");
    CheckManagedRoundTrip(record->userInfo.get());
    return 0;
}
