// The command-line record and the flag searches over it.
#include "runtime/core/utility/CommandLine.h"

#include "runtime/core/utility/StringUtility.h"

namespace
{
// Keeps the caller's argument list and answers flag queries by scanning it anew each time.
// SetupCommandLine stores the list and caches the two mode flags, which the mode queries then read
// without a scan. Both searches build the dashed flag text once and compare it with each entry in
// turn.
struct CommandLineState
{
    bool batchMode;
    bool automated;
    int argc;
    const char* const* argv;
};
CommandLineState gCommandLine = {false, false, 0, nullptr};

// Null entries (a count larger than the list) match nothing.
bool IsFlag(const char* argument, const TempString& flag)
{
    return argument != nullptr && CompareStringsIgnoreCase(argument, flag.c_str()) == 0;
}

TempString FlagText(const char* name)
{
    TempString flag("-");
    flag += name != nullptr ? name : "";
    return flag;
}

int ArgumentCount()
{
    // A null list or a negative count reads as 0, which also keeps the cast for reserve in range.
    return gCommandLine.argv != nullptr && gCommandLine.argc > 0 ? gCommandLine.argc : 0;
}
} // namespace

void SetupCommandLine(int argc, const char* const* argv)
{
    gCommandLine.argc = argc;
    gCommandLine.argv = argv;
    // The searches read the stored list, so both fields above must be set first.
    gCommandLine.batchMode = HasCommandLineFlag("batchmode");
    gCommandLine.automated = HasCommandLineFlag("automated");
}

bool HasCommandLineFlag(const char* name)
{
    TempString flag = FlagText(name);
    for (int i = 0; i < ArgumentCount(); ++i)
        if (IsFlag(gCommandLine.argv[i], flag))
            return true;
    return false;
}

CommandLineValues CommandLineValuesForFlag(const char* name)
{
    CommandLineValues values;
    int count = ArgumentCount();
    values.reserve((size_t)count);
    TempString flag = FlagText(name);
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        const char* argument = gCommandLine.argv[i];
        // With "-files a b -x c", the flag "files" yields a and b. A value such as "-5" also ends
        // the list.
        if (!found)
            found = IsFlag(argument, flag);
        else if (argument == nullptr || argument[0] == '-')
            break;
        else
            values.emplace_back(argument);
    }
    return values;
}

EngineString CommandLineValueForFlag(const char* name)
{
    CommandLineValues values = CommandLineValuesForFlag(name);
    return values.empty() ? EngineString() : values.front();
}

bool IsInteractiveMode()
{
    return !gCommandLine.batchMode && !gCommandLine.automated;
}

bool IsBatchMode()
{
    return gCommandLine.batchMode;
}

bool IsAutomated()
{
    return gCommandLine.automated;
}
