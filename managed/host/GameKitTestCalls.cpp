// Internal calls through which the managed Game Center tests play the
// device's game service: its fixture, photos, availability and system
// version, waiting for its handler thread, and what it recorded.
#include "managed/host/TestInternalCalls.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceGameKit.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/ios/GameCenterService.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
// Copies by pointer and length rather than as a C string, so a null character inside the managed
// text does not cut the result short.
std::string Utf8(MonoString* text)
{
    const EngineString value = ScriptStringToUTF8String(text);
    return std::string(value.data(), value.size());
}

std::vector<uint8_t> Bytes(MonoArray* bytes)
{
    // A null array counts as an empty one, and the element address is asked for only when element
    // 0 exists. Otherwise the vector is built from a null pointer and a zero count, which gives an
    // empty vector.
    const int count = bytes != nullptr ? ScriptArrayLength(bytes) : 0;
    const auto* data = count > 0 ? static_cast<const uint8_t*>(ScriptArrayElementAddress(bytes, 0, 1)) : nullptr;
    return std::vector<uint8_t>(data, data + count);
}

// Joins the entries into one managed string, each ended by a newline, the last one too: two
// entries "a" and "b" give four characters. An empty list gives an empty string, so a test that
// splits on newlines must expect an empty piece at the end.
MonoString* Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return ScriptStringNewUTF8Len(text.data(), int(text.size()));
}

// The managed caller learns only success (1) or refusal (0); the reason text goes to stderr, where
// it shows in the test run's output.
MonoBoolean LoadFixture(MonoString* json)
{
    std::string reason;
    if (DeviceGameKit::LoadFixture(Utf8(json), &reason))
        return 1;
    std::fprintf(stderr, "game service fixture refused: %s\n", reason.c_str());
    return 0;
}

void SetPhoto(MonoString* playerID, MonoArray* png) { DeviceGameKit::SetPhoto(Utf8(playerID), Bytes(png)); }
void SetAchievementImage(MonoString* identifier, MonoArray* png) { DeviceGameKit::SetAchievementImage(Utf8(identifier), Bytes(png)); }

void UseDevice(MonoBoolean hasGameKit, MonoString* systemVersion)
{
    DeviceFrameworks::SetPresent("GameKit", hasGameKit != 0);
    DeviceSystem::SetSystemVersion(Utf8(systemVersion));
}

// Blocks the calling thread until the service is idle; a test waits here before it reads the queue
// count or the lists below, which could otherwise miss work still under way.
void WaitForService() { DeviceGameKit::WaitUntilIdle(); }
int QueuedCallbacks() { return int(GameCenterService::QueuedCallbackCount()); }
MonoString* PresentedViews() { return Lines(DeviceGameKit::PresentedViews()); }
MonoString* Reports() { return Lines(DeviceGameKit::Reports()); }

// Leaves GameKit marked as absent, so a test that needs it has to call UseDevice again after a
// reset.
void ResetService()
{
    DeviceGameKit::Reset();
    GameCenterService::Reset();
    DeviceFrameworks::SetPresent("GameKit", false);
    DeviceSystem::SetSystemVersion("");
}

struct GameKitTestCall
{
    const char* name;
    // Held as an untyped pointer, so the compiler cannot compare the C++ signature with the
    // managed declaration. Parameters and return type must be kept equal by hand on both sides.
    const void* function;
};

const GameKitTestCall kGameKitTestCalls[] = {
    {"QortaEngine.Tests.GameKitTestCalls::LoadFixture", (const void*)LoadFixture},
    {"QortaEngine.Tests.GameKitTestCalls::SetPhoto", (const void*)SetPhoto},
    {"QortaEngine.Tests.GameKitTestCalls::SetAchievementImage", (const void*)SetAchievementImage},
    {"QortaEngine.Tests.GameKitTestCalls::UseDevice", (const void*)UseDevice},
    {"QortaEngine.Tests.GameKitTestCalls::WaitForService", (const void*)WaitForService},
    {"QortaEngine.Tests.GameKitTestCalls::QueuedCallbacks", (const void*)QueuedCallbacks},
    {"QortaEngine.Tests.GameKitTestCalls::PresentedViews", (const void*)PresentedViews},
    {"QortaEngine.Tests.GameKitTestCalls::Reports", (const void*)Reports},
    {"QortaEngine.Tests.GameKitTestCalls::ResetService", (const void*)ResetService},
};
} // namespace

// Has to run before managed code first calls one of these methods, because the runtime looks an
// internal call up by its name at that point.
void RegisterGameKitTestCalls()
{
    for (const GameKitTestCall& call : kGameKitTestCalls)
        mono_add_internal_call(call.name, call.function);
}
