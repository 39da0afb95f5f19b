// The data builder's command line: "--help" prints the usage and succeeds,
// and an option where the Data folder belongs is refused without a folder
// being made under its name.
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{
// Runs the builder in the folder with the arguments; its exit status and its
// standard output (err: its error output).
int RunBuilder(const std::string& folder, const std::string& arguments, std::string& out, std::string& err)
{
    const std::string errPath = folder + "/stderr.txt";
    const std::string command = "cd '" + folder + "' && '" QORTA_DATA_BUILDER "' " + arguments + " 2>'" + errPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        out.append(buffer, read);
    const int status = pclose(pipe);
    if (FILE* file = fopen(errPath.c_str(), "r"))
    {
        for (size_t read; (read = fread(buffer, 1, sizeof(buffer), file)) > 0;)
            err.append(buffer, read);
        fclose(file);
    }
    std::filesystem::remove(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(DataBuilderCommandLine, HelpPrintsTheUsageAndAnOptionInTheFoldersPlaceIsRefused)
{
    struct Case
    {
        const char* arguments;
        int status;
        bool usageOnStdout;
        const char* errorText;
    } const cases[] = {
        {"--help", 0, true, ""},
        {"out --help", 0, true, ""},
        {"--game", 2, false, "the Data folder comes first, not the option --game"},
        {"--game-assembly x.dll", 2, false, "the Data folder comes first, not the option --game-assembly"},
        {"-x", 2, false, "the Data folder comes first, not the option -x"},
        {"", 2, false, "usage:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        TemporaryFolder folder;
        std::string out, err;
        EXPECT_EQ(RunBuilder(folder.Path(), c.arguments, out, err), c.status) << out << err;
        if (c.usageOnStdout)
        {
            EXPECT_EQ(out.rfind("usage: ", 0), 0u) << out;
            for (const char* option : {"<Data folder>", "--engine-assembly", "--game-assembly", "--legacy-save-password",
                                       "--save-password", "--app-config", "--target-ios-graphics", "--uses-on-mouse-events",
                                       "--hardware-stats-server", "--hardware-stats-text", "--game", "--plugin-tests"})
                EXPECT_NE(out.find(option), std::string::npos) << option << "\n" << out;
        }
        else
        {
            EXPECT_EQ(out, "");
            EXPECT_NE(err.find(c.errorText), std::string::npos) << err;
        }
        // Nothing was built: the folder holds no Data folder of any name.
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << c.arguments;
    }
}
