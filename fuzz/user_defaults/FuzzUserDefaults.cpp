// The user defaults file. The input is the file as a damaged disk or an older
// or newer build may leave it. Loading it, changing it and writing it out must
// give a file that loads to the very same values: every key, every string, and
// every number with its type code (a text that is no number stays no number).
// Anything else is a fault, reported by aborting.
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceUserDefaults.h"
#include "runtime/core/files/DirectoryUtility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
const char kProbeKey[] = "\x01probe";

struct Value
{
    bool isString = false;
    std::string text;
    bool isNumber = false;
    DeviceNumber number;

    bool operator==(const Value& other) const
    {
        if (isString != other.isString || text != other.text || isNumber != other.isNumber)
            return false;
        if (!isNumber)
            return true;
        const DeviceNumber& a = number;
        const DeviceNumber& b = other.number;
        if (a.objCType != b.objCType || a.integer != b.integer)
            return false;
        // A NaN's payload is not part of its text.
        if (std::isnan(a.real) || std::isnan(b.real))
            return std::isnan(a.real) && std::isnan(b.real);
        return std::signbit(a.real) == std::signbit(b.real) && a.real == b.real;
    }
};

[[noreturn]] void Fault(const char* what, const std::string& key)
{
    fprintf(stderr, "user defaults fault: %s (key of %zu bytes)\n", what, key.size());
    abort();
}

// Two containers: the file goes into the first; a visit to the second makes
// the next access load the first one's file again, as a new run would.
struct Containers
{
    std::string file;
    std::string other;
};

const Containers& TheContainers()
{
    static Containers containers = [] {
        Containers made;
        made.file = ScratchFolder() + "/defaults";
        made.other = ScratchFolder() + "/elsewhere";
        atexit([] {
            DeleteTreeAtPath(ScratchFolder() + "/defaults");
            DeleteTreeAtPath(ScratchFolder() + "/elsewhere");
        });
        return made;
    }();
    return containers;
}

void Reload()
{
    DeviceContainer::SetRoot(TheContainers().other);
    DeviceUserDefaults::Keys();
    DeviceContainer::SetRoot(TheContainers().file);
}

std::map<std::string, Value> Snapshot()
{
    std::map<std::string, Value> values;
    for (const std::string& key : DeviceUserDefaults::Keys())
    {
        Value& value = values[key];
        value.isString = DeviceUserDefaults::GetString(key, value.text);
        value.isNumber = DeviceUserDefaults::GetNumber(key, value.number);
        if (value.isString && value.isNumber)
            Fault("a value is both a string and a number", key);
        if (!DeviceUserDefaults::HasValue(key))
            Fault("a listed key has no value", key);
    }
    return values;
}

std::string ReadFile(const std::string& path)
{
    std::string contents;
    if (FILE* file = fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t count;
        while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
            contents.append(buffer, count);
        fclose(file);
    }
    return contents;
}
} // namespace

void WriteFuzzSeeds()
{
    DeviceContainer::SetRoot(TheContainers().file);
    DeviceUserDefaults::SetString("StatsDone", "yes");
    DeviceUserDefaults::SetString("with\ttab\\and\nbreaks\r", "caf\xc3\xa9\t\\");
    DeviceUserDefaults::SetString("", "");
    DeviceUserDefaults::SetNumber("QortaGraphicsQuality", DeviceNumber::Integer('i', 3));
    DeviceUserDefaults::SetNumber("volume", DeviceNumber::Float(0.1f));
    DeviceUserDefaults::SetNumber("ratio", DeviceNumber::Double(-1e-300));
    DeviceUserDefaults::SetNumber("flag", DeviceNumber::Bool(true));
    DeviceUserDefaults::SetNumber("big", DeviceNumber::Integer('Q', -1));
    DeviceUserDefaults::SetNumber("small", DeviceNumber::Integer('q', INT64_MIN));
    if (!DeviceUserDefaults::Synchronize())
        Fault("the seed could not be written", "");
    FuzzSeeds::Add("strings-and-numbers", ReadFile(DeviceUserDefaults::FilePath()));
    // Files of older builds (strings only) and of newer ones (kinds this build keeps as read).
    FuzzSeeds::Add("strings-only", "QortaUserDefaults 1\ns\tname\tqorta\ns\tStatsDone\tno\n");
    FuzzSeeds::Add("unknown-kinds", "QortaUserDefaults 1\na\tlist\ten,fr\nn\tbad\tix\nn\tnan\tdnan\nbroken\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const Containers& containers = TheContainers();
    DeviceContainer::SetRoot(containers.file);
    WriteScratchFile("defaults/Library/Preferences/UserDefaults", bytes, size);
    Reload();
    std::map<std::string, Value> before = Snapshot();

    // A change and its undoing: the defaults are rewritten with the same
    // values. The probe is a key the file does not hold, or the undoing
    // would remove one of its values.
    std::string probe = kProbeKey;
    while (before.count(probe))
        probe += '+';
    DeviceUserDefaults::SetString(probe, "x");
    DeviceUserDefaults::Remove(probe);
    if (!DeviceUserDefaults::Synchronize())
        Fault("the defaults could not be written", "");
    Reload();
    std::map<std::string, Value> after = Snapshot();

    if (before.size() != after.size())
        Fault("the rewritten file holds another number of keys", "");
    for (const auto& [key, value] : before)
    {
        auto found = after.find(key);
        if (found == after.end())
            Fault("a key was lost by the rewrite", key);
        if (!(found->second == value))
            Fault("a value changed in the rewrite", key);
    }
    return 0;
}
