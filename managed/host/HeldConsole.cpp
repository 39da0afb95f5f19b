/*
 * Gathers console prints in one mutex-guarded string through a print hook, until managed code
 * takes the text through an internal call or the release writes it to stdout. Taking swaps the
 * buffer empty, so no text is handed over twice. HoldConsoleOutput must run before the managed
 * side first makes its call, and ReleaseHeldConsole does nothing unless holding began.
 */
#include "managed/host/HeldConsole.h"

#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/loader.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
// A test that logs without end keeps only its latest output.
const size_t kHeldLimit = 256 * 1024;

std::mutex gHeldMutex;
std::string gHeld;
bool gHolding = false;

int HoldConsolePrint(int, const char* format, va_list arguments)
{
    std::string text = FormatConsoleText(format, arguments);
    std::lock_guard<std::mutex> lock(gHeldMutex);
    gHeld += text;
    // Cuts to half the limit, not to the limit, so a full buffer isn't shifted on every print:
    // 262,145 bytes drop the oldest 131,073 and keep 131,072.
    if (gHeld.size() > kHeldLimit)
        gHeld.erase(0, gHeld.size() - kHeldLimit / 2);
    return 0;
}

std::string TakeHeld()
{
    std::lock_guard<std::mutex> lock(gHeldMutex);
    std::string held;
    held.swap(gHeld);
    return held;
}

MonoString* TakeHeldConsole() { return ScriptStringNewUTF8(TakeHeld().c_str()); }
} // namespace

std::string FormatConsoleText(const char* format, va_list arguments)
{
    // Measuring uses up a va_list, so it works on a copy and leaves the caller's list for the real
    // write.
    va_list measuring;
    va_copy(measuring, arguments);
    int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length), '\0');
    vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

void HoldConsoleOutput()
{
    // Registered before the environment check, so the runner's call resolves even when nothing is
    // held.
    mono_add_internal_call("QortaEngine.Testing.ManagedTestRunner::TakeHeldConsole", (const void*)TakeHeldConsole);
    const char* choice = getenv("QORTA_TEST_CONSOLE");
    if (choice != nullptr && strcmp(choice, "all") == 0)
        return;
    gHolding = true;
    SetConsolePrintHook(HoldConsolePrint);
}

void ReleaseHeldConsole()
{
    if (!gHolding)
        return;
    // Unhooked first, so later prints don't land in a buffer already emptied.
    SetConsolePrintHook(nullptr);
    gHolding = false;
    const std::string held = TakeHeld();
    fputs(held.c_str(), stdout);
    fflush(stdout);
}

ConsolePrintHook HeldConsoleHook() { return gHolding ? HoldConsolePrint : nullptr; }
