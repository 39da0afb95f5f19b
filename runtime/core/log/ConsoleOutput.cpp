// Console output: standard output, or a print hook that the platform shell
// installs; the typed printers and the line-by-line dump of long texts.
#include "runtime/core/log/Log.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<ConsolePrintHook> gConsolePrintHook{nullptr};
// Nothing sets a console log file on this platform.
const char* const kConsoleLogPath = "";
const int kDefaultLineWidth = 1023;

FILE* ConsoleStream()
{
    static FILE* const stream = stdout;
    return stream;
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}
} // namespace

void SetConsolePrintHook(ConsolePrintHook hook)
{
    gConsolePrintHook.store(hook, std::memory_order_release);
}

EngineString ConsoleLogPath()
{
    return EngineString(kConsoleLogPath);
}

void PrintConsoleV(int consoleType, const char* format, va_list arguments)
{
    if (format == nullptr)
        return;
    if (ConsolePrintHook hook = gConsolePrintHook.load(std::memory_order_acquire))
    {
        // The hook consumes its own copy: the default print that may follow
        // needs the arguments from the start.
        va_list hookArguments;
        va_copy(hookArguments, arguments);
        const int result = hook(consoleType, format, hookArguments);
        va_end(hookArguments);
        if (result != 1)
            return;
    }
    FILE* stream = ConsoleStream();
    if (stream == nullptr)
        return;
    vfprintf(stream, format, arguments);
    fflush(stream);
}

#define DEFINE_CONSOLE_PRINTER(name, type)       \
    void name(const char* format, ...)           \
    {                                            \
        va_list arguments;                       \
        va_start(arguments, format);             \
        PrintConsoleV(type, format, arguments);  \
        va_end(arguments);                       \
    }
DEFINE_CONSOLE_PRINTER(PrintConsole, kConsolePlain)
DEFINE_CONSOLE_PRINTER(PrintConsoleError, kConsoleError)
DEFINE_CONSOLE_PRINTER(PrintConsoleAssert, kConsoleAssert)
DEFINE_CONSOLE_PRINTER(PrintConsoleWarning, kConsoleWarning)
DEFINE_CONSOLE_PRINTER(PrintConsoleLog, kConsoleLog)
#undef DEFINE_CONSOLE_PRINTER

void PrintTextByLines(const char* text, int width)
{
    if (text == nullptr)
        return;
    // A width of 0 or below would cut nothing off and never advance.
    if (width <= 0)
        width = kDefaultLineWidth;

    const char* position = text;
    while (IsLineBreak(*position))
        ++position;

    TempString line;
    while (*position != '\0')
    {
        const char* end = position;
        while (*end != '\0' && !IsLineBreak(*end) && end - position < width)
            ++end;
        line.assign(position, end - position);
        PrintConsole("%s\n", line.c_str());

        // A cut line continues at the cut; a broken one after the whole run
        // of line breaks, so no empty lines are printed.
        position = end;
        while (IsLineBreak(*position))
            ++position;
    }
}
