// A remote notification as it arrives from the network: its JSON text is
// decoded into the device's value and turned into the engine's record, which
// is copied and handed back. Refused texts are dropped; a crash, a document
// accepted past the depth limit or a copy that differs from its record is a
// fault, reported by aborting.
//
// Seeds: payloads of the shapes the record reads (alert text or dictionary,
// badge, sound, entries beside "aps"), entries of unexpected types, and a
// document one level past the depth limit.
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceValueJSON.h"
#include "runtime/ios/RemoteNotifications.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    return 0;
}
