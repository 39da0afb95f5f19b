/*
 * Turns the player's command line into a PlayerArguments record, or into one error message.
 * ParsePlayerArguments looks for a help flag first, then walks the arguments once, each option
 * consuming its own value, and at last checks the one folder argument and derives the bundle path
 * from it. The small helpers above it do the matching and the strict number parsing. Engine flags
 * are accepted here but not stored in the record.
 */
#include "Classes/PlayerArguments.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace
{
const char kDataFolderName[] = "Data";
// The engine's own flags (read in any letter case, without values): the
// player passes them through; any other option is a mistake of the caller.
const char* const kEngineFlags[] = {"-batchmode", "-automated", "-fmodprofiler"};
// The engine's flag that takes a value (the audio kit's debug level): passed
// through with its level, which is not a folder argument.
const char kAudioDebugLevelFlag[] = "-fmoddebuglevel";

bool IsEngineFlag(const char* argument)
{
    for (const char* flag : kEngineFlags)
        if (strcasecmp(argument, flag) == 0)
            return true;
    return false;
}

// Only checks that the whole text is a decimal number; the value itself is not kept. "3" and "-1"
// pass, "3x" and an empty text do not.
bool ParseLevel(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    strtol(text, &end, 10);
    return end != text && *end == '\0' && errno != ERANGE;
}

// Accepts a whole decimal number of 0 or more and writes the result only on success. "60" and "0"
// pass; "60fps" stops before its end and "-1" is negative, so both fail. Callers that cannot use 0
// refuse it themselves.
bool ParseFrameCount(const char* text, long& frames)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would make a good number
    // fail.
    errno = 0;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < 0)
        return false;
    frames = value;
    return true;
}

// The field an input-script flag names, or null for any other argument.
std::string* ScriptFileField(const char* flag, PlayerArguments& arguments)
{
    if (strcmp(flag, "-touch-script") == 0)
        return &arguments.touchScript;
    if (strcmp(flag, "-sensor-script") == 0)
        return &arguments.sensorScript;
    if (strcmp(flag, "-keyboard-script") == 0)
        return &arguments.keyboardScript;
    return nullptr;
}

bool IsHelpFlag(const char* argument)
{
    return strcmp(argument, "--help") == 0 || strcmp(argument, "-help") == 0 || strcmp(argument, "-h") == 0;
}
} // namespace

// The option list is written out by hand, so a change to the options in ParsePlayerArguments needs
// the same change here.
std::string PlayerUsage(const char* program)
{
    return std::string("usage: ") + program +
           " <folder named Data> [options]\n"
           "  -frames N                   run N frames (1 by default), then terminate\n"
           "  -write-frames <folder>      write each presented frame there as frame00000.png, ...\n"
           "  -frame-rate N               at most N frames a second (unpaced by default)\n"
           "  -capture-frame-rate N       advance game time by exactly 1/N s a frame\n"
           "  -random-seed N              seed the scripts' random numbers (0 to 4294967295)\n"
           "  -touch-script <file>        scripted fingers: \"frame finger phase x y\" lines, and\n"
           "                              \"frame wait level <name>\" to wait for a level\n"
           "  -sensor-script <file>       device sensors: accel, gyro, attitude, location, heading, camera lines\n"
           "  -keyboard-script <file>     the on-screen keyboard: type, return, done, cancel lines\n"
           "  -interface-idiom phone|pad  the device kind (a phone by default)\n"
           "  -fmoddebuglevel N, -fmodprofiler, -batchmode, -automated\n"
           "                              passed to the engine's command line\n"
           "  --help                      print this and exit\n"
           "environment: QORTA_AUDIO_OUTPUT=openal|none|wav:<file>, QORTA_METAL=layer, QORTA_REACHABILITY=none,\n"
           "  QORTA_DEVICE_ROOT=<folder>\n"
           "exit status: 0 after termination, 1 when the data cannot start or a frame cannot be written,\n"
           "  2 for a malformed command line, an unknown option or an unreadable script\n";
}

// False means that error is set; options read before the mistake may already be stored in
// arguments, so the record is complete only after true. With help set, true comes back without a
// data folder.
bool ParsePlayerArguments(int argc, const char* const* argv, PlayerArguments& arguments, std::string& error)
{
    // A pass of its own, so that help wins over any mistake elsewhere: "-frames x --help"
    // succeeds. Index 0 is the program's name.
    for (int i = 1; i < argc; ++i)
        if (IsHelpFlag(argv[i]))
        {
            arguments.help = true;
            return true;
        }
    const char* dataArgument = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "-frames") == 0)
        {
            // The next argument is taken as the value whatever it looks like, and the index moves
            // past it. "-frames -batchmode" therefore fails with "got -batchmode", and a final
            // "-frames" with "got nothing".
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            if (!ParseFrameCount(value, arguments.frames))
            {
                error = std::string("-frames needs a count of 0 or more, got ") + (value != nullptr ? value : "nothing");
                return false;
            }
        }
        else if (strcmp(argv[i], "-write-frames") == 0)
        {
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            if (value == nullptr || *value == '\0')
            {
                error = "-write-frames needs a folder";
                return false;
            }
            arguments.frameFolder = value;
        }
        else if (strcmp(argv[i], "-frame-rate") == 0)
        {
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            // Parsing lets 0 through, so it is refused separately; the unpaced default is had by
            // leaving the option out.
            if (!ParseFrameCount(value, arguments.frameRate) || arguments.frameRate == 0)
            {
                error = std::string("-frame-rate needs a count of frames a second, got ") +
                        (value != nullptr ? value : "nothing");
                return false;
            }
        }
        else if (strcmp(argv[i], "-capture-frame-rate") == 0)
        {
            // The time manager keeps the rate as a 32-bit count.
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            if (!ParseFrameCount(value, arguments.captureFrameRate) || arguments.captureFrameRate == 0 ||
                arguments.captureFrameRate > long(INT32_MAX))
            {
                error = std::string("-capture-frame-rate needs a count of frames a second, got ") +
                        (value != nullptr ? value : "nothing");
                return false;
            }
        }
        else if (strcmp(argv[i], "-random-seed") == 0)
        {
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            long seed = 0;
            // Checked while still a long, because the cast below would wrap 4294967296 to 0
            // without notice.
            if (!ParseFrameCount(value, seed) || seed > long(UINT32_MAX))
            {
                error = std::string("-random-seed needs a whole number from 0 to 4294967295, got ") +
                        (value != nullptr ? value : "nothing");
                return false;
            }
            arguments.randomSeed = uint32_t(seed);
        }
        else if (std::string* script = ScriptFileField(argv[i], arguments))
        {
            // Saved before the index moves on to the value, so the message names the flag and not
            // its file.
            const char* flag = argv[i];
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            if (value == nullptr || *value == '\0')
            {
                error = std::string(flag) + " needs a file";
                return false;
            }
            *script = value;
        }
        else if (strcmp(argv[i], "-interface-idiom") == 0)
        {
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            if (value == nullptr || (strcmp(value, "phone") != 0 && strcmp(value, "pad") != 0))
            {
                error = std::string("-interface-idiom needs phone or pad, got ") + (value != nullptr ? value : "nothing");
                return false;
            }
            arguments.pad = strcmp(value, "pad") == 0;
        }
        else if (strcasecmp(argv[i], kAudioDebugLevelFlag) == 0)
        {
            const char* flag = argv[i];
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            // The value is consumed here even though it is not stored; left in place, a level of 3
            // would be taken for the data folder.
            if (!ParseLevel(value))
            {
                error = std::string(flag) + " needs a level, got " + (value != nullptr ? value : "nothing");
                return false;
            }
        }
        else if (argv[i][0] == '-')
        {
            // Checked after the options with values, so anything else that begins with a dash must
            // be one of the engine's flags. A data folder whose name begins with a dash has to be
            // given as a path such as "./-x/Data".
            if (!IsEngineFlag(argv[i]))
            {
                error = std::string("unknown option ") + argv[i];
                return false;
            }
        }
        else if (dataArgument == nullptr)
            dataArgument = argv[i];
        else
        {
            error = std::string("unexpected argument ") + argv[i];
            return false;
        }
    }
    if (dataArgument == nullptr || *dataArgument == '\0')
    {
        error = "no Data folder given";
        return false;
    }

    // Lexically, not through symbolic links: the engine reaches the folder
    // as <bundle>/Data, whatever it links to.
    std::error_code code;
    // Run from /run/app, "./Data/" becomes "/run/app/Data/". A failure to find the current folder
    // is reported in code and handled below.
    std::filesystem::path path = std::filesystem::absolute(dataArgument, code).lexically_normal();
    // A trailing slash leaves the path without a file name, so the last step up only drops the
    // slash: "/run/app/Data/" becomes "/run/app/Data". Without it, the name check below would
    // compare an empty name. The root has nothing to drop.
    if (!code && !path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    if (code || !std::filesystem::exists(path, code))
    {
        error = std::string("no such folder: ") + dataArgument;
        return false;
    }
    // Compares the name as given, letter case included: "data" is refused, while a link named
    // "Data" passes whatever its target is called.
    if (path.filename() != kDataFolderName)
    {
        error = std::string("the Data folder must be named \"Data\": ") + dataArgument;
        return false;
    }
    // Set only once all checks have passed: "/run/app/Data" gives that data folder and the bundle
    // path "/run/app".
    arguments.dataFolder = path.string();
    arguments.bundlePath = path.parent_path().string();
    return true;
}
