// The headless player's command line: the frame count, and the Data folder
// whose parent becomes the bundle the engine joins "Data" to.
#include "Classes/PlayerArguments.h"
#include "testing/FileTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

// Each row of the table is one command line, parsed against real folders on disk because the
// parser refuses a path that does not exist. An accepted row is compared on its frame count,
// bundle and Data folder, while a refused row only has to hold the expected fragment in its error.
// The rows keep the default of 1 frame apart from an explicit 0, which is accepted.
TEST(PlayerArguments, FrameCountsAndDataFolders)
{
    TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/App/Data");
    // This folder exists but has the wrong name, so it reaches the name check, while App/Missing
    // stops earlier with "no such folder". It also gives the ".." row a real folder to climb out
    // of.
    std::filesystem::create_directories(root.Path() + "/App/Other");
    std::filesystem::create_directories(root.Path() + "/File");
    root.WriteFile("File/Data", "");
    const std::string app = root.Path() + "/App";
    const std::string data = app + "/Data";

    struct Case
    {
        // The words after the program name, which the loop below puts in front.
        std::vector<std::string> arguments;
        bool parsed;
        // Compared only on accepted rows; a refused row's 0 is never read.
        long frames;
        // The cleaned parent of the Data folder: App/Other/../Data, App/Data/. and App/Data/ all
        // have to give App. Left empty and unread on refused rows.
        std::string bundle;
        // A fragment searched for anywhere in the message, so a row need not repeat the paths in
        // it. Accepted rows leave it null, which is fine only because the search runs for refused
        // rows alone.
        const char* error;
    };
    const Case cases[] = {
        {{data}, true, 1, app, nullptr},
        {{data, "-frames", "300"}, true, 300, app, nullptr},
        {{"-frames", "0", data + "/"}, true, 0, app, nullptr},
        {{data + "/."}, true, 1, app, nullptr},
        {{app + "/Other/../Data"}, true, 1, app, nullptr},
        {{"-batchmode", data}, true, 1, app, nullptr},
        {{data, "-BatchMode", "-automated", "-fmodprofiler"}, true, 1, app, nullptr},
        // The audio kit's debug level is the engine's flag with a value, not a folder.
        {{"-fmoddebuglevel", "3", data, "-frames", "2"}, true, 2, app, nullptr},
        {{data, "-FmodDebugLevel", "-1"}, true, 1, app, nullptr},
        {{data, "-fmoddebuglevel"}, false, 0, "", "-fmoddebuglevel needs a level, got nothing"},
        {{data, "-fmoddebuglevel", "loud"}, false, 0, "", "-fmoddebuglevel needs a level, got loud"},
        {{"App/Data", "-frames", "2"}, true, 2, app, nullptr},
        // A file named Data is the engine's to refuse (no "mainData" in it).
        {{root.Path() + "/File/Data"}, true, 1, root.Path() + "/File", nullptr},
        {{data, "-frames"}, false, 0, "", "-frames needs a count"},
        {{data, "-frames", ""}, false, 0, "", "-frames needs a count"},
        {{data, "-frames", "abc"}, false, 0, "", "-frames needs a count"},
        {{data, "-frames", "3x"}, false, 0, "", "-frames needs a count"},
        {{data, "-frames", "-1"}, false, 0, "", "-frames needs a count"},
        {{data, "-frames", "99999999999999999999999"}, false, 0, "", "-frames needs a count"},
        {{data, "-interface-idiom", "pad", "-frames", "2"}, true, 2, app, nullptr},
        {{data, "-interface-idiom", "tablet"}, false, 0, "", "-interface-idiom needs phone or pad, got tablet"},
        {{data, "-interface-idiom"}, false, 0, "", "-interface-idiom needs phone or pad, got nothing"},
        // A mistyped option must not run the default frame count.
        {{data, "-frame", "30"}, false, 0, "", "unknown option -frame"},
        {{"-frames=30", data}, false, 0, "", "unknown option -frames=30"},
        {{data, "-"}, false, 0, "", "unknown option -"},
        {{data, "30"}, false, 0, "", "unexpected argument 30"},
        {{data, data}, false, 0, "", "unexpected argument"},
        {{}, false, 0, "", "no Data folder"},
        {{""}, false, 0, "", "no Data folder"},
        {{app + "/Missing/Data"}, false, 0, "", "no such folder"},
        {{app + "/Other"}, false, 0, "", "must be named \"Data\""},
        {{app}, false, 0, "", "must be named \"Data\""},
        {{data + "/.."}, false, 0, "", "must be named \"Data\""},
        {{"/"}, false, 0, "", "must be named \"Data\""},
    };
    // Relative arguments resolve against the working folder.
    struct WorkingFolder
    {
        // Read when restore is constructed, so restore has to be declared before the working
        // folder is changed below.
        std::filesystem::path previous = std::filesystem::current_path();
        // The working folder belongs to the whole process, so later tests would inherit the
        // change. A destructor puts it back even when ASSERT_EQ returns early, and it runs before
        // root is destroyed because root was declared first.
        ~WorkingFolder() { std::filesystem::current_path(previous); }
    } restore;
    // Only from here does the row with the relative "App/Data" find its folder, and its expected
    // bundle is still the full path.
    std::filesystem::current_path(root.Path());
    for (const Case& test : cases)
    {
        // The parser takes argv as main does, with the program name in the first place.
        std::vector<const char*> argv = {"qorta-player"};
        std::string trace;
        for (const std::string& argument : test.arguments)
        {
            // The pointers borrow from the strings in the table, which outlive the call.
            argv.push_back(argument.c_str());
            // The quotes make an empty argument visible: a row ending in "-frames", "" ends its
            // trace with '-frames' ''.
            trace += " '" + argument + "'";
        }
        SCOPED_TRACE(trace);
        // A new object for each row, so a count or path from the row before cannot pass for a
        // default.
        PlayerArguments parsed;
        std::string error;
        // A wrong outcome ends the whole test here, since the fields of a command line that was
        // refused by mistake would only add misleading failures. The streamed error then tells why
        // it was refused.
        ASSERT_EQ(ParsePlayerArguments((int)argv.size(), argv.data(), parsed, error), test.parsed) << error;
        if (test.parsed)
        {
            EXPECT_EQ(parsed.frames, test.frames);
            EXPECT_EQ(parsed.bundlePath, test.bundle);
            EXPECT_EQ(parsed.dataFolder, test.bundle + "/Data");
        }
        else
            EXPECT_NE(error.find(test.error), std::string::npos) << error;
    }
}

namespace
{
// An option with a value: a case's value lands in the field, a refused case
// reports the option's error.
template<class T>
struct OptionCase
{
    std::vector<std::string> arguments;
    bool parsed;
    // Expected in the field after a successful parse. Refused rows fill it only to complete the
    // row.
    T value;
};

// The pointer to member lets one loop check whichever field of type T an option fills. The refusal
// text is read only during the call, so callers may pass c_str() of a temporary string.
template<class T>
void CheckOption(std::initializer_list<OptionCase<T>> cases, T PlayerArguments::*field, const char* refusal)
{
    for (const OptionCase<T>& test : cases)
    {
        std::vector<const char*> argv = {"qorta-player"};
        for (const std::string& argument : test.arguments)
            argv.push_back(argument.c_str());
        PlayerArguments parsed;
        std::string error;
        // ASSERT_EQ returns from this helper only, so a caller that loops over several flags still
        // checks the remaining ones. The printed number counts the program name too.
        ASSERT_EQ(test.parsed, ParsePlayerArguments((int)argv.size(), argv.data(), parsed, error)) << argv.size();
        if (test.parsed)
            EXPECT_EQ(test.value, parsed.*field);
        else
            EXPECT_NE(std::string::npos, error.find(refusal)) << error;
    }
}
} // namespace

// The folder is kept as typed: "out" stays relative and neither folder is created here, unlike the
// Data folder, which is resolved and must exist. A missing value and an empty one get the same
// refusal.
TEST(PlayerArguments, FrameFolderForPresentedFrames)
{
    TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/App/Data");
    const std::string data = root.Path() + "/App/Data";
    CheckOption<std::string>({
                        {{data}, true, ""},
                        {{data, "-write-frames", "/tmp/frames"}, true, "/tmp/frames"},
                        {{"-write-frames", "out", data, "-frames", "3"}, true, "out"},
                        {{data, "-write-frames"}, false, ""},
                        {{data, "-write-frames", ""}, false, ""},
                    },
                    &PlayerArguments::frameFolder, "-write-frames needs a folder");
}

// No steps.txt is ever written, so parsing must only record the name and leave the reading for
// later. The three flags share one table because they follow the same rules.
TEST(PlayerArguments, TouchSensorAndKeyboardScriptFiles)
{
    TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/App/Data");
    const std::string data = root.Path() + "/App/Data";
    struct Script { std::string flag; std::string PlayerArguments::*field; };
    for (const Script& script : {Script{"-touch-script", &PlayerArguments::touchScript},
                                 Script{"-sensor-script", &PlayerArguments::sensorScript},
                                 Script{"-keyboard-script", &PlayerArguments::keyboardScript}})
        CheckOption<std::string>({
                            {{data}, true, ""},
                            {{data, script.flag, "steps.txt"}, true, "steps.txt"},
                            {{script.flag, "steps.txt", data, "-frames", "3"}, true, "steps.txt"},
                            {{data, script.flag}, false, ""},
                            {{data, script.flag, ""}, false, ""},
                        },
                        script.field, (script.flag + " needs a file").c_str());
}

// The pace of the frames and the fixed game-time step per frame take the same
// kind of count.
TEST(PlayerArguments, FrameRateAndCaptureFrameRate)
{
    TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/App/Data");
    const std::string data = root.Path() + "/App/Data";
    // The flag is a std::string because the expected refusal is built by appending to it.
    struct Rate { std::string flag; long PlayerArguments::*field; };
    // Without the flag the field is 0, and an explicit 0 is refused, so 0 can only mean that no
    // rate was given. This differs from -frames, where 0 is a valid count.
    for (const Rate& rate : {Rate{"-frame-rate", &PlayerArguments::frameRate},
                             Rate{"-capture-frame-rate", &PlayerArguments::captureFrameRate}})
        CheckOption<long>({
                              {{data}, true, 0},
                              {{data, rate.flag, "60"}, true, 60},
                              {{rate.flag, "30", data, "-frames", "3"}, true, 30},
                              {{data, rate.flag}, false, 0},
                              {{data, rate.flag, "0"}, false, 0},
                              {{data, rate.flag, "-5"}, false, 0},
                              {{data, rate.flag, "fast"}, false, 0},
                          },
                          rate.field, (rate.flag + " needs a count of frames a second").c_str());
    // The time manager holds the capture rate in 32 bits.
    CheckOption<long>({{{data, "-capture-frame-rate", "2147483647"}, true, 2147483647},
                       {{data, "-capture-frame-rate", "2147483648"}, false, 0}},
                      &PlayerArguments::captureFrameRate, "-capture-frame-rate needs a count of frames a second");
}

// The optional keeps a missing seed apart from the valid seed 0. Seeds cover the full unsigned
// 32-bit range: 4294967295 is accepted, but 4294967296 must not wrap to 0, nor -1 to 4294967295.
TEST(PlayerArguments, RandomSeedMakesTheScriptsChoicesRepeatable)
{
    TemporaryFolder root;
    std::filesystem::create_directories(root.Path() + "/App/Data");
    const std::string data = root.Path() + "/App/Data";
    CheckOption<std::optional<uint32_t>>({
                                             {{data}, true, std::nullopt},
                                             {{data, "-random-seed", "0"}, true, 0u},
                                             {{"-random-seed", "4294967295", data, "-frames", "3"}, true, 4294967295u},
                                             {{data, "-random-seed"}, false, std::nullopt},
                                             {{data, "-random-seed", "4294967296"}, false, std::nullopt},
                                             {{data, "-random-seed", "-1"}, false, std::nullopt},
                                             {{data, "-random-seed", "7x"}, false, std::nullopt},
                                         },
                                         &PlayerArguments::randomSeed, "-random-seed needs a whole number");
}
