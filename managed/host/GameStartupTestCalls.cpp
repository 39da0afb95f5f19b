// The game's start-up tests' calls: the build's debug flag, and whether a
// script asked the player to quit (the request is taken, so the next test
// starts without one).
#include "managed/host/TestInternalCalls.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/serialize/BuildSettings.h"

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
void SetDebugBuild(MonoBoolean on) { TestBuildSettings().m_IsDebugBuild = on != 0; }

MonoBoolean TakeQuitRequest()
{
    InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return 0;
    const bool asked = input->GetShouldQuit();
    input->SetShouldQuit(false);
    return asked ? 1 : 0;
}

struct GameStartupTestCall
{
    const char* name;
    const void* function;
};

const GameStartupTestCall kGameStartupTestCalls[] = {
    {"QortaEngine.Tests.TestEngine::SetDebugBuild", (const void*)SetDebugBuild},
    {"QortaEngine.Tests.TestEngine::TakeQuitRequest", (const void*)TakeQuitRequest},
};
} // namespace

void RegisterGameStartupTestCalls()
{
    for (const GameStartupTestCall& call : kGameStartupTestCalls)
        mono_add_internal_call(call.name, call.function);
}
