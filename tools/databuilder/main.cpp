// qorta-data-builder <Data folder> [--engine-assembly <QortaEngine.dll>]
//     [--game-assembly <dll>]... [--legacy-save-password <16 characters>]
//     [--save-password <25 characters>] [--app-config <key>=<value>]... [--target-ios-graphics <N>]
//     [--uses-on-mouse-events <0|1>] [--hardware-stats-server <url>]
//     [--hardware-stats-text <28 characters>] [--game] [--plugin-tests]
//     (--help prints this usage)
// Writes the demo's Data folder; the exit status is 0 when every file was written.
// With --game the first scene is the game's start-up scene and the second its
// play field; the configuration is named "demo" unless --app-config names it.
// With --plugin-tests the scenes are the plug-in test menu and its five screens.
// Passwords, configuration keys and the hardware report's server and signing
// text are deployment settings: they are stored in the data (the report's in
// the bundle's information file beside the Data folder) and never printed.
#include "runtime/core/utility/RuntimeStartup.h"
#include "runtime/ios/HardwareStatsReport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void PrintUsage(FILE* to, const char* program)
{
    fprintf(to,
            "usage: %s <Data folder> [--engine-assembly <QortaEngine.dll>] [--game-assembly <dll>]... "
            "[--legacy-save-password <16 characters>] [--save-password <25 characters>] "
            "[--app-config <key>=<value>]... [--target-ios-graphics <N>] [--uses-on-mouse-events <0|1>] "
            "[--hardware-stats-server <url>] [--hardware-stats-text <28 characters>] [--game] [--plugin-tests]\n",
            program);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "--help") == 0)
    {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    if (argc < 2)
    {
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    // An option where the folder belongs is a forgotten folder: building into
    // a folder named after it would leave the real one untouched.
    if (argv[1][0] == '-')
    {
        fprintf(stderr, "the Data folder comes first, not the option %s\n", argv[1]);
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    DataFolderOptions options;
    bool configNamed = false;
    for (int i = 2; i < argc; i += 2)
    {
        if (strcmp(argv[i], "--help") == 0)
        {
            PrintUsage(stdout, argv[0]);
            return 0;
        }
        // The one option without a value: the step back keeps the pairs in step.
        if (strcmp(argv[i], "--game") == 0)
        {
            options.game = true;
            --i;
            continue;
        }
        if (strcmp(argv[i], "--plugin-tests") == 0)
        {
            options.pluginTests = true;
            --i;
            continue;
        }
        const bool engine = strcmp(argv[i], "--engine-assembly") == 0;
        const bool game = strcmp(argv[i], "--game-assembly") == 0;
        const bool password = strcmp(argv[i], "--legacy-save-password") == 0;
        const bool savePassword = strcmp(argv[i], "--save-password") == 0;
        const bool config = strcmp(argv[i], "--app-config") == 0;
        const bool graphics = strcmp(argv[i], "--target-ios-graphics") == 0;
        const bool mouseEvents = strcmp(argv[i], "--uses-on-mouse-events") == 0;
        const bool statsServer = strcmp(argv[i], "--hardware-stats-server") == 0;
        const bool statsText = strcmp(argv[i], "--hardware-stats-text") == 0;
        if (!engine && !game && !password && !savePassword && !config && !graphics && !mouseEvents && !statsServer &&
            !statsText)
        {
            fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
        // An empty path would leave an assembly out of "Managed" unnoticed.
        if (i + 1 >= argc || argv[i + 1][0] == '\0')
        {
            fprintf(stderr, "%s needs a value\n", argv[i]);
            return 2;
        }
        // One line of the information file each: a line break would start another key.
        if ((statsServer || statsText) && strpbrk(argv[i + 1], "\r\n") != nullptr)
        {
            fprintf(stderr, "%s needs a value on one line\n", argv[i]);
            return 2;
        }
        if (statsServer)
            options.hardwareStatsServer = argv[i + 1];
        else if (statsText)
        {
            if (strlen(argv[i + 1]) != kHardwareStatsTextLength)
            {
                fprintf(stderr, "--hardware-stats-text needs %zu characters\n", kHardwareStatsTextLength);
                return 2;
            }
            options.hardwareStatsText = argv[i + 1];
        }
        else if (mouseEvents)
        {
            if (strcmp(argv[i + 1], "0") != 0 && strcmp(argv[i + 1], "1") != 0)
            {
                fprintf(stderr, "--uses-on-mouse-events needs 0 or 1\n");
                return 2;
            }
            options.usesOnMouseEvents = argv[i + 1][0] == '1';
        }
        else if (graphics)
        {
            // The whole value must be a number: "3x" is refused, not read as 3.
            char* end = nullptr;
            const long api = strtol(argv[i + 1], &end, 10);
            if (*end != '\0' || api < -1 || api > 100)
            {
                fprintf(stderr, "--target-ios-graphics needs a number from -1 to 100\n");
                return 2;
            }
            options.targetIOSGraphics = int(api);
        }
        else if (engine)
            options.engineAssembly = argv[i + 1];
        else if (game)
            options.gameAssemblies.push_back(argv[i + 1]);
        else if (savePassword)
        {
            if (strlen(argv[i + 1]) != kSavePasswordLength)
            {
                fprintf(stderr, "--save-password needs %zu characters\n", kSavePasswordLength);
                return 2;
            }
            options.savePassword = argv[i + 1];
        }
        else if (config)
        {
            const char* equals = strchr(argv[i + 1], '=');
            if (equals == nullptr ||
                !SetAppConfigKey(options.appConfig, std::string(argv[i + 1], equals - argv[i + 1]), equals + 1))
            {
                fprintf(stderr, "--app-config needs <key>=<value> with a configuration key\n");
                return 2;
            }
            configNamed = configNamed || std::string(argv[i + 1], equals - argv[i + 1]) == "name";
        }
        else if (strlen(argv[i + 1]) != 16)
        {
            // The legacy saves were encrypted with a 16-character password.
            fprintf(stderr, "--legacy-save-password needs 16 characters\n");
            return 2;
        }
        else
            options.legacySavePassword = argv[i + 1];
    }

    if (options.game && !configNamed)
        options.appConfig.name = kGameConfigName;
    if (options.game && options.appConfig.webPageUrl.empty())
        options.appConfig.webPageUrl = kGameWebPageUrl;

    RuntimeStartupOnce();
    RegisterClassesForDataBuilding();
    std::string error;
    bool written = WriteDataFolder(argv[1], options, error);
    UnregisterClassesForDataBuilding();
    RuntimeShutdownAtExit();
    if (!written)
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    printf("Wrote %s\n", argv[1]);
    return 0;
}
