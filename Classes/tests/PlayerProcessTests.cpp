// The player program run from the outside over Data folders that the data
// builder writes: its exit status, its console (standard output and error
// merged into one pipe, as a shell's 2>&1 | gives them) and the frames it
// writes.
#include "Classes/tests/PlayerCommand.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace
{
struct PlayerRun
{
    int status = -1;
    std::string console;
};

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class PlayerProcessTest : public testing::Test
{
protected:
    // <bundle>/Data with the player settings' rendering-API limit.
    void WriteData(int targetIOSGraphics)
    {
        DataFolderOptions options;
        options.targetIOSGraphics = targetIOSGraphics;
        WriteData(options);
    }

    void WriteData(DataFolderOptions options)
    {
        CleanupAllClasses();
        Object::CleanupRegistry();
        RegisterClassesForDataBuilding();
        options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
        std::string error;
        EXPECT_TRUE(WriteDataFolder(m_Bundle.Path() + "/Data", options, error)) << error;
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        UnregisterClassesForDataBuilding();
    }

    // The demo's assemblies, so that its scripts (the tour and the probes) run.
    static DataFolderOptions DemoOptions()
    {
        DataFolderOptions options;
        options.gameAssemblies = {QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY, QORTA_UI_ASSEMBLY};
        return options;
    }

    PlayerRun Run(const std::string& arguments, const std::string& audioOutput = "none")
    {
        const std::string command = "QORTA_DEVICE_ROOT=" + Quoted(m_Root.Path()) + " QORTA_AUDIO_OUTPUT=" +
                                    Quoted(audioOutput) + " LIBGL_ALWAYS_SOFTWARE=1 " + Quoted(QORTA_PLAYER) + " " +
                                    arguments + " 2>&1";
        PlayerRun run;
        int status = 0;
        run.console = RunPlayerCommand(command, status);
        run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    std::string Data() const { return Quoted(m_Bundle.Path() + "/Data"); }

    TemporaryFolder m_Bundle;
    TemporaryFolder m_Root;
};
} // namespace

// The bundle's information file beside the Data folder holds the hardware
// report's keys only when the build was given them, and a later build
// without them leaves none behind.
TEST_F(PlayerProcessTest, TheBundleInformationFileHoldsTheReportKeysOnlyWhenGiven)
{
    const std::string info = m_Bundle.Path() + "/BundleInfo.txt";
    const auto text = [&info] {
        std::string contents;
        ReadTestFile(info, contents);
        return contents;
    };
    DataFolderOptions options;
    options.hardwareStatsServer = "https://stats.example.com/";
    options.hardwareStatsText = "abcdefghijklmnopqrstuvwxyz01";
    WriteData(options);
    EXPECT_EQ("QortaHardwareStatsServer=https://stats.example.com/\nQortaHardwareStatsText=abcdefghijklmnopqrstuvwxyz01\n",
              text());
    WriteData(DataFolderOptions());
    EXPECT_TRUE(std::filesystem::exists(info));
    EXPECT_EQ("", text());
}

// With every API allowed the shell passes over the APIs the engine cannot
// draw and renders on OpenGL ES 3.0; each console line reaches the pipe once.
TEST_F(PlayerProcessTest, WithEveryApiAllowedThePlayerDrawsOnTheDeviceItHas)
{
    WriteData(-1);
    TemporaryFolder frames;
    const PlayerRun run = Run(Data() + " -frames 3 -write-frames " + Quoted(frames.Path()));
    EXPECT_EQ(0, run.status) << run.console;
    EXPECT_EQ(1u, CountOf(run.console, "Creating OpenGL ES 3.0 graphics device\n")) << run.console;
    EXPECT_EQ(1u, CountOf(run.console, "Initialize engine version: ")) << run.console;
    EXPECT_EQ(1u, CountOf(run.console, "Begin MonoManager ReloadAssembly\n")) << run.console;
    EXPECT_EQ(std::string::npos, run.console.find("without graphics")) << run.console;
    EXPECT_NE(std::string::npos, run.console.find("Ran 3 frames\n")) << run.console;
    for (const char* name : {"frame00000.png", "frame00003.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(frames.Path() + "/" + name)) << name;
}

// An API limit that allows none the engine draws: the start of graphics finds
// no device and the player ends with its start-up failure, not a run without
// graphics.
TEST_F(PlayerProcessTest, WithoutADeviceForAnAllowedApiThePlayerFailsToStart)
{
    WriteData(1);
    const PlayerRun run = Run(Data() + " -frames 3");
    EXPECT_EQ(1, run.status) << run.console;
    EXPECT_NE(std::string::npos, run.console.find("   gfx device intialization failed\n")) << run.console;
    EXPECT_EQ(std::string::npos, run.console.find("Initialize engine version: ")) << run.console;
    EXPECT_EQ(std::string::npos, run.console.find("Ran ")) << run.console;
    EXPECT_EQ(std::string::npos, run.console.find("Assertion failure")) << run.console;
}

// A frame that cannot be written (its file name taken by a folder) ends the
// run after that frame: the application still terminates, the file is named
// and the status says the run failed.
TEST_F(PlayerProcessTest, AFrameThatCannotBeWrittenEndsTheRunWithAFailure)
{
    WriteData(2);
    TemporaryFolder frames;
    std::filesystem::create_directories(frames.Path() + "/frame00001.png");
    const PlayerRun run = Run(Data() + " -frames 10 -write-frames " + Quoted(frames.Path()));
    EXPECT_EQ(1, run.status) << run.console;
    EXPECT_NE(std::string::npos,
              run.console.find("cannot write frame " + frames.Path() + "/frame00001.png: Is a directory\n"))
        << run.console;
    EXPECT_NE(std::string::npos, run.console.find("-> applicationWillTerminate()\n")) << run.console;
    EXPECT_EQ(std::string::npos, run.console.find("Ran ")) << run.console;
    EXPECT_TRUE(std::filesystem::is_regular_file(frames.Path() + "/frame00000.png"));
    EXPECT_FALSE(std::filesystem::exists(frames.Path() + "/frame00002.png")) << "the run stopped";
}

// Options the player does not know are refused before anything starts.
TEST_F(PlayerProcessTest, AnUnknownOptionIsRefusedWithTheUsage)
{
    WriteData(2);
    struct Case
    {
        const char* arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"-frame 30", "unknown option -frame"},
        {"-frames 3 30", "unexpected argument 30"},
        {"--frames=3", "unknown option --frames=3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const PlayerRun run = Run(Data() + " " + c.arguments);
        EXPECT_EQ(2, run.status) << run.console;
        EXPECT_NE(std::string::npos, run.console.find(c.reason)) << run.console;
        EXPECT_NE(std::string::npos, run.console.find("usage: ")) << run.console;
        EXPECT_EQ(std::string::npos, run.console.find("applicationDidFinishLaunching")) << run.console;
    }
}

// --help anywhere on the line prints the options and ends the player with 0
// before anything starts, whatever else the line holds.
TEST_F(PlayerProcessTest, HelpPrintsTheUsageAndEndsWithoutStarting)
{
    WriteData(2);
    for (const std::string& arguments : {std::string("--help"), std::string("-h"), Data() + " -frames 3 --help",
                                         std::string("-frame 30 -help")})
    {
        SCOPED_TRACE(arguments);
        const PlayerRun run = Run(arguments);
        EXPECT_EQ(0, run.status) << run.console;
        EXPECT_EQ(0u, run.console.find("usage: ")) << run.console;
        for (const char* option : {"-frames N", "-capture-frame-rate N", "-keyboard-script <file>", "QORTA_AUDIO_OUTPUT"})
            EXPECT_NE(std::string::npos, run.console.find(option)) << option;
        EXPECT_EQ(std::string::npos, run.console.find("applicationDidFinishLaunching")) << run.console;
    }
}

// An audio output setting that names none of the outputs would otherwise
// play to the default device without a word: it is refused, naming the
// choices, before anything starts; the named ones run.
TEST_F(PlayerProcessTest, AnAudioOutputSettingThatNamesNoOutputIsRefused)
{
    WriteData(2);
    TemporaryFolder sound;
    struct Case
    {
        std::string value;
        int status;
    };
    const Case cases[] = {
        {"pulse", 2}, {"wav:", 2}, {"WAV:" + sound.Path() + "/a.wav", 2}, {"none ", 2},
        {"none", 0},  {"wav:" + sound.Path() + "/b.wav", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const PlayerRun run = Run(Data() + " -frames 1", c.value);
        EXPECT_EQ(c.status, run.status) << run.console;
        const bool refused = run.console.find("QORTA_AUDIO_OUTPUT=" + c.value +
                                              " names no audio output: use openal (the default device), none (no "
                                              "sound) or wav:<file>\n") != std::string::npos;
        EXPECT_EQ(c.status == 2, refused) << run.console;
        EXPECT_EQ(c.status == 2, run.console.find("applicationDidFinishLaunching") == std::string::npos) << run.console;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(sound.Path() + "/b.wav"));
}

// A touch script that cannot be read or parsed ends the player with the
// command line's status before anything starts; a good one runs its frames.
TEST_F(PlayerProcessTest, ATouchScriptIsReadBeforeTheRun)
{
    WriteData(2);
    struct Case
    {
        const char* text; // null: no such file
        int status;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, 2, "cannot read the touch script "},
        {"0 0 began 10\n", 2, "script.txt, line 1: needs frame finger phase x y"},
        {"# tap\n0 0 began 10 20\n1 0 ended 10 20\n", 0, "Ran 3 frames"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "missing");
        const std::string path = m_Root / "script.txt";
        std::filesystem::remove(path);
        if (c.text != nullptr)
            m_Root.WriteFile("script.txt", c.text);
        const PlayerRun run = Run(Data() + " -frames 3 -touch-script " + Quoted(path));
        EXPECT_EQ(c.status, run.status) << run.console;
        EXPECT_NE(std::string::npos, run.console.find(c.line)) << run.console;
        if (c.status != 0)
        {
            EXPECT_EQ(std::string::npos, run.console.find("applicationDidFinishLaunching")) << run.console;
        }
    }
}

// A finger on the demo's touchable 2D collider (DataFolderMouseTarget, in the
// middle of the 320 x 568 point view): with the build's mouse messages on, the
// touch stands in for the mouse, the object's script hears the press and both
// releases, and the exception its release throws is logged with the inner
// exception first and its frames cleaned (no IL offsets, no file-less
// markers). With them off the script hears nothing.
TEST_F(PlayerProcessTest, ATouchOnA2DColliderReachesItsScriptAsMouseMessages)
{
    m_Root.WriteFile("tap.txt", "3 0 began 160 284\n6 0 ended 160 284\n");
    for (bool uses : {true, false})
    {
        SCOPED_TRACE(uses ? "usesOnMouseEvents" : "without usesOnMouseEvents");
        DataFolderOptions options = DemoOptions();
        options.usesOnMouseEvents = uses;
        options.mouseTarget = true;
        WriteData(options);
        const PlayerRun run = Run(Data() + " -frames 10 -touch-script " + Quoted(m_Root / "tap.txt"));
        EXPECT_EQ(0, run.status) << run.console;
        const std::string& log = run.console;
        if (!uses)
        {
            EXPECT_EQ(std::string::npos, log.find("DemoMouseTarget heard")) << log;
            continue;
        }
        const size_t down = log.find("DemoMouseTarget heard OnMouseDown\n");
        const size_t button = log.find("DemoMouseTarget heard OnMouseUpAsButton\n");
        const size_t up = log.find("DemoMouseTarget heard OnMouseUp\n");
        ASSERT_NE(std::string::npos, down) << log;
        ASSERT_NE(std::string::npos, button) << log;
        ASSERT_NE(std::string::npos, up) << log;
        EXPECT_LT(down, button) << log;
        EXPECT_LT(button, up) << log;
        for (const char* message : {"OnMouseDown", "OnMouseUpAsButton", "OnMouseUp"})
            EXPECT_EQ(1u, CountOf(log, std::string("DemoMouseTarget heard ") + message + "\n")) << message;

        // The entry as the log handed it to scripts, printed by the object.
        const std::string kEntry = "DemoMouseTarget's log entry:\nArgumentException: released over the target\n";
        const size_t entry = log.find(kEntry, up);
        ASSERT_NE(std::string::npos, entry) << log;
        const std::string trace = log.substr(entry + kEntry.size(), log.find("\n\n", entry) - entry - kEntry.size());
        const size_t inner = trace.find("DemoMouseTarget.CheckRelease ()");
        const size_t rethrow = trace.find("\nRethrow as InvalidOperationException: the release was refused\n");
        const size_t outer = trace.find("\nDemoMouseTarget.OnMouseUp ()", rethrow);
        EXPECT_EQ(0u, inner) << trace;
        ASSERT_NE(std::string::npos, rethrow) << trace;
        ASSERT_NE(std::string::npos, outer) << trace;
        for (const char* raw : {"[0x", "<filename unknown>", "(wrapper", "\nat "})
            EXPECT_EQ(std::string::npos, trace.find(raw)) << raw << " in\n" << trace;
    }
}

// Launch shows the splash screen until the first scene is in; the demo's
// ads: a banner on every device, and on a pad one interstitial that pauses
// the game while it shows. A phone has no interstitials.
TEST_F(PlayerProcessTest, TheSplashCoversTheLaunchAndTheDemosInterstitialPausesTheGame)
{
    DataFolderOptions options = DemoOptions();
    WriteData(options);
    const PlayerRun pad = Run(Data() + " -frames 12 -interface-idiom pad");
    EXPECT_EQ(0, pad.status) << pad.console;
    const std::string& log = pad.console;
    std::vector<size_t> places;
    for (const char* line : {"Splash screen shown: no picture\n", "Splash screen hidden\n", "Demo ads: interstitial loaded\n",
                             "Demo ads: game paused\n", "Demo ads: game resumed\n"})
    {
        places.push_back(log.find(line));
        ASSERT_NE(std::string::npos, places.back()) << line << log;
        EXPECT_EQ(1u, CountOf(log, line)) << line;
    }
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << log;
    EXPECT_NE(std::string::npos, log.find("Demo ads: banner loaded\n")) << log;

    const PlayerRun phone = Run(Data() + " -frames 12");
    EXPECT_EQ(0, phone.status) << phone.console;
    EXPECT_NE(std::string::npos, phone.console.find("Demo ads: banner loaded\n")) << phone.console;
    EXPECT_EQ(std::string::npos, phone.console.find("Demo ads: interstitial")) << phone.console;
    EXPECT_EQ(std::string::npos, phone.console.find("Demo ads: game paused")) << phone.console;
}

// The runtime's metadata loader ends the process on some damage, so the
// player checks each assembly against the digest the builder recorded beside
// it and refuses a damaged one before the runtime reads any: whatever the
// damage, and for the engine's assembly as for the game's and the demo's, the
// player names the file and ends its start with status 1, running no frame
// without the code. So does a missing engine assembly, and any assembly whose
// digest is gone; a missing script assembly is named and left out, and the
// game runs without its scripts. A folder without digests (written before
// them) loads its assemblies unchecked.
TEST_F(PlayerProcessTest, AnAssemblyThatDoesNotLoadIsNamedAndEndsThePlayerWithOne)
{
    DataFolderOptions options = DemoOptions();
    WriteData(options);
    TemporaryFolder pristine;
    std::filesystem::copy(m_Bundle.Path() + "/Data", pristine.Path() + "/Data",
                          std::filesystem::copy_options::recursive);
    const auto flipABit = [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x10; };
    const auto cut = [](std::string& bytes) { bytes.resize(bytes.size() / 2); };
    struct Case
    {
        const char* assembly;
        const char* damage;
        void (*change)(std::string&); // null: the assembly is removed
        bool toDigest = false;         // the change is made to the assembly's digest
        bool runs = false;             // the player runs its frames all the same
        const char* alsoSays = nullptr; // a further line the console must hold
    };
    const Case cases[] = {
        {"QortaEngine.dll", "a bit flip", flipABit},
        {"QortaEngine.dll", "a cut", cut},
        {"QortaEngine.dll", "missing", nullptr},
        {"QortaEngine.dll", "a damaged digest", flipABit, true},
        {"QortaEngine.dll", "its digest missing", nullptr, true, false, "Managed/QortaEngine.dll has no digest\n"},
        {"Assembly-CSharp.dll", "its digest missing", nullptr, true, false,
         "Managed/Assembly-CSharp.dll has no digest\n"},
        {"QortaDemo.dll", "its digest missing", nullptr, true, false, "Managed/QortaDemo.dll has no digest\n"},
        {"QortaEngine.UI.dll", "its digest missing", nullptr, true, false,
         "Managed/QortaEngine.UI.dll has no digest\n"},
        {"Assembly-CSharp.dll", "a bit flip", flipABit},
        {"Assembly-CSharp.dll", "a cut", cut},
        {"Assembly-CSharp.dll", "missing", nullptr, false, true},
        {"QortaDemo.dll", "a bit flip", flipABit},
        {"QortaDemo.dll", "a cut", cut},
        {"QortaDemo.dll", "missing", nullptr, false, true},
        // The demo's graphics derive from the UI system's classes: its types
        // cannot be loaded, yet the player names the file and runs on.
        {"QortaEngine.UI.dll", "missing", nullptr, false, true,
         "Some classes of script assembly \"QortaDemo\" cannot be loaded and are left out: Could not load file or "
         "assembly 'QortaEngine.UI"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.assembly) + ", " + test.damage);
        std::filesystem::remove_all(m_Bundle.Path() + "/Data");
        std::filesystem::copy(pristine.Path() + "/Data", m_Bundle.Path() + "/Data",
                              std::filesystem::copy_options::recursive);
        const std::string assembly = m_Bundle.Path() + "/Data/Managed/" + test.assembly;
        const std::string target = test.toDigest ? assembly + ".digest" : assembly;
        if (test.change == nullptr)
            std::filesystem::remove(target);
        else
        {
            std::string bytes;
            ASSERT_TRUE(ReadTestFile(target, bytes));
            test.change(bytes);
            std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
        }
        const PlayerRun run = Run(Data() + " -frames 3");
        EXPECT_EQ(test.runs ? 0 : 1, run.status) << run.console;
        const size_t named =
            run.console.find(std::string("Loading script assembly \"Managed/") + test.assembly + "\" failed!");
        if (named == std::string::npos)
        {
            ADD_FAILURE() << "the file is not named\n" << run.console;
            continue;
        }
        if (test.alsoSays != nullptr)
        {
            EXPECT_NE(std::string::npos, run.console.find(test.alsoSays)) << run.console;
        }
        if (test.runs)
        {
            EXPECT_EQ(std::string::npos, run.console.find("does not match its digest")) << run.console;
            EXPECT_NE(std::string::npos, run.console.find("Ran 3 frames\n", named)) << run.console;
            continue;
        }
        EXPECT_NE(std::string::npos, run.console.find("   gfx intialization failed\n", named)) << run.console;
        EXPECT_EQ(std::string::npos, run.console.find("Ran ")) << run.console;
    }

    std::filesystem::remove_all(m_Bundle.Path() + "/Data");
    std::filesystem::copy(pristine.Path() + "/Data", m_Bundle.Path() + "/Data",
                          std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(m_Bundle.Path() + "/Data/Managed"))
        if (entry.path().extension() == ".digest")
            std::filesystem::remove(entry.path());
    const PlayerRun unchecked = Run(Data() + " -frames 3");
    EXPECT_EQ(0, unchecked.status) << unchecked.console;
    EXPECT_NE(std::string::npos, unchecked.console.find("Ran 3 frames\n")) << unchecked.console;
    EXPECT_EQ(std::string::npos, unchecked.console.find("failed!")) << unchecked.console;
}

// Each of the six primitives a script makes with GameObject.CreatePrimitive
// holds its built-in mesh (its name, vertex count and half sizes), and the
// plane's and the quad's mesh colliders catch a ray cast at their faces, at
// the distance the ray's start lies from them.
TEST_F(PlayerProcessTest, EveryPrimitiveHoldsItsMeshAndThePlaneAndQuadCatchRays)
{
    DataFolderOptions options = DemoOptions();
    options.probeScripts = {"DemoPrimitiveProbe"};
    WriteData(options);
    const PlayerRun run = Run(Data() + " -frames 4");
    EXPECT_EQ(0, run.status) << run.console;
    const char* const expected[] = {
        "DemoPrimitiveProbe Sphere: New-Sphere, 1617 vertices, half sizes 0.5 0.5 0.5\n",
        "DemoPrimitiveProbe Capsule: New-Capsule, 1666 vertices, half sizes 0.5 1 0.5\n",
        "DemoPrimitiveProbe Cylinder: New-Cylinder, 196 vertices, half sizes 0.5 1 0.5\n",
        "DemoPrimitiveProbe Cube: Cube, 24 vertices, half sizes 0.5 0.5 0.5\n",
        "DemoPrimitiveProbe Plane: New-Plane, 121 vertices, half sizes 5 0 5\n",
        "DemoPrimitiveProbe Quad: Quad, 4 vertices, half sizes 0.5 0.5 0\n",
        "DemoPrimitiveProbe Plane: ray hits Plane at 2\n",
        "DemoPrimitiveProbe Quad: ray hits Quad at 2\n",
    };
    for (const char* line : expected)
        EXPECT_EQ(1u, CountOf(run.console, line)) << line << run.console;
}

// A script reads the screen's density from the headless device's model: the
// phone's (a 640 x 1136 iPhone 5s, 326 dots per inch) and the pad's (an iPad
// Air, 264), never the 0 of a model the density table does not know.
TEST_F(PlayerProcessTest, AScriptReadsTheScreensDensityOfEitherIdiom)
{
    DataFolderOptions options = DemoOptions();
    options.probeScripts = {"DemoScreenDensity"};
    WriteData(options);
    for (const auto& [idiom, dpi] : {std::pair<const char*, const char*>{"phone", "326"}, {"pad", "264"}})
    {
        SCOPED_TRACE(idiom);
        const PlayerRun run = Run(Data() + " -frames 2 -interface-idiom " + idiom);
        EXPECT_EQ(0, run.status) << run.console;
        EXPECT_EQ(1u, CountOf(run.console, std::string("DemoScreenDensity: Screen.dpi ") + dpi + "\n")) << run.console;
    }
}

// A stored particle system with world collision and collision messages on
// sprays onto a box collider (DataFolderParticleCollisionProbe): the scripts
// of both game objects hear "OnParticleCollision" with the other side's game
// object, one pair a frame (the particles strike one collider), from the
// frame the first particles land. A script that destroys the system's game
// object from its first message ends that system's messages there: the
// collider's side hears nothing of it, and the run goes on.
TEST_F(PlayerProcessTest, ParticleCollisionMessagesReachTheScriptsOfBothSides)
{
    using P = DataFolderParticleCollisionProbe;
    for (bool breaker : {false, true})
    {
        SCOPED_TRACE(breaker ? "destroyed from its first message" : "counting");
        DataFolderOptions options = DemoOptions();
        options.particleCollisionProbe = true;
        options.particleCollisionBreaker = breaker;
        WriteData(options);
        const PlayerRun run = Run(Data() + " -frames " + std::to_string(P::kReportFrame + 2) + " -capture-frame-rate 60");
        EXPECT_EQ(0, run.status) << run.console;
        const std::string spray = "DemoParticleCollisionProbe Collision Spray heard ";
        const std::string floor = "DemoParticleCollisionProbe Collision Spray Floor heard ";
        if (breaker)
        {
            EXPECT_EQ(1u, CountOf(run.console, "DemoParticleCollisionBreaker destroyed Collision Spray\n")) << run.console;
            EXPECT_EQ(1u, CountOf(run.console, floor + "nothing\n")) << run.console;
            EXPECT_EQ(0u, CountOf(run.console, spray)) << "the spray's probe went with it\n" << run.console;
            continue;
        }
        // The frames from the first landing (kDrop at kSpeed, emitted from the first frame) to the report.
        const int landing = int(std::ceil(P::kDrop / P::kSpeed * 60.0f));
        const size_t sprayAt = run.console.find(spray), floorAt = run.console.find(floor);
        ASSERT_NE(std::string::npos, sprayAt) << run.console;
        ASSERT_NE(std::string::npos, floorAt) << run.console;
        const std::string sprayHeard = run.console.substr(sprayAt + spray.size(), run.console.find('\n', sprayAt) - sprayAt - spray.size());
        const std::string floorHeard = run.console.substr(floorAt + floor.size(), run.console.find('\n', floorAt) - floorAt - floor.size());
        const int count = std::atoi(sprayHeard.c_str());
        EXPECT_EQ(sprayHeard, std::to_string(count) + " from Collision Spray Floor");
        EXPECT_EQ(floorHeard, std::to_string(count) + " from Collision Spray");
        EXPECT_GE(count, P::kReportFrame - landing - 2) << run.console;
        EXPECT_LE(count, P::kReportFrame - landing + 1) << run.console;
        EXPECT_EQ(1u, CountOf(run.console, spray)) << "one other side only\n" << run.console;
        EXPECT_EQ(1u, CountOf(run.console, floor)) << "one other side only\n" << run.console;
    }
}
