// The player's progress against what happens to its files and its process
// from outside, through the player: a game played to stage 2 starts again at
// stage 2 whatever damage the preference file takes (cut, changed header,
// CR LF line ends, garbage, a zero byte in the record), a preference folder
// that cannot be written says why and keeps its file, and a session ended
// with SIGTERM keeps its points.
#include "Classes/tests/GameDataFolder.h"
#include "testing/FileTestSupport.h"
#include "testing/TextOccurrences.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
const Vector3f kCreature(-100.0f, -100.0f, 0.0f);
const char kStageTwo[] = "GameDirector: stage 2, 0 of 20 points";

// One pop takes the first stage's ten points.
DataFolderOptions::PlayFieldOptions OnePopField(int pointsPerPop)
{
    DataFolderOptions::PlayFieldOptions field = OneStandingCreature(kCreature);
    field.pointsPerPop = pointsPerPop;
    return field;
}

std::string PreferencesFile(const std::string& root) { return root + "/Library/Preferences/UserDefaults"; }

std::string ReadWholeText(const std::string& path)
{
    std::string text;
    ReadTestFile(path, text);
    return text;
}

void WriteWholeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Once the play field is in, the catch 60 frames on, then the dash at 120
// whose pop ends within a second of game time: under -capture-frame-rate 60
// each frame is a sixtieth of a second of it (of the kit's clock too),
// however slowly the machine draws.
std::string TapsToTheFirstPop(const TemporaryFolder& script)
{
    const std::string touches = script.Path() + "/taps.txt";
    WriteGameTaps(touches, {{60, kCreature}, {120, kCreature}}, kPlayFieldLevel);
    return touches;
}

// The lines that tell of damage: the device's about its file, the save
// controller's about the record.
size_t DamageLines(const std::string& console)
{
    return CountOccurrences(console, "The user defaults file ") + CountOccurrences(console, "SaveDataController: ");
}

class GameSaveDamage : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = m_Bundle.Path() + "/Data";
        WriteGameDataFolder(m_Data, OnePopField(10));
    }

    // A new player's run to stage 2 in the given device root.
    void PlayToStageTwo(const std::string& root)
    {
        TemporaryFolder script;
        const std::string touches = TapsToTheFirstPop(script);
        if (HasFatalFailure())
            return;
        const std::string console =
            RunGamePlayer(m_Data, root, "-frames 240 -capture-frame-rate 60 -touch-script '" + touches + "'");
        ASSERT_NE(console.find("GameDirector: stage 2"), std::string::npos) << console;
    }

    TemporaryFolder m_Bundle;
    std::string m_Data;
};
} // namespace

// Each damage of the preference file the way disks, copies and restored
// backups damage files: the restart keeps stage 2, with one line telling of
// the damage (two where the device also moves the whole file aside), never a
// new save, and the run after it reads the record quietly again.
TEST_F(GameSaveDamage, EveryDamageOfThePreferenceFileKeepsStageTwo)
{
    if (HasFatalFailure())
        return;
    TemporaryFolder played;
    PlayToStageTwo(played.Path());
    if (HasFatalFailure())
        return;
    const std::string pristine = ReadWholeText(PreferencesFile(played.Path()));
    const std::string recordKey = "\tplayerdata.txt\t";
    const size_t key = pristine.find(recordKey);
    ASSERT_NE(key, std::string::npos) << pristine;
    const size_t value = key + recordKey.size(), end = pristine.find('\n', value);
    ASSERT_GT(end, value + 40) << pristine;
    ASSERT_GT(pristine.size(), 200u + 40u) << "a cut at 200 bytes leaves part of the file";

    struct Damage
    {
        const char* name;
        std::string text;
        size_t lines;
        const char* told;
    };
    std::string garbage(pristine.size(), '\0');
    uint32_t state = 12345;
    for (char& c : garbage)
        c = char((state = state * 1103515245u + 12345u) >> 24);
    std::string crlf;
    for (char c : pristine)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string header = pristine;
    header.replace(0, header.find('\n'), "QortaUserDefaults 0");
    std::string zero = pristine;
    zero[value + (end - value) / 2] = '\0';
    const Damage damages[] = {
        {"cut at 200 bytes", pristine.substr(0, 200), 1, "the last good save (stage 2, 0 points) is read in its place"},
        {"cut inside the record", pristine.substr(0, value + (end - value) / 2), 1,
         "the last good save (stage 2, 0 points) is read in its place"},
        {"header changed", header, 2, "the last good save (stage 2, 0 points) is read in its place"},
        {"CR LF line ends", crlf, 1, "has CR LF line ends"},
        {"garbage", garbage, 2, "the last good save (stage 2, 0 points) is read in its place"},
        {"a zero byte in the record", zero, 1, "it is kept under playerdata.txt.unreadable and the last good save"},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        TemporaryFolder root;
        std::filesystem::copy(played.Path(), root.Path(), std::filesystem::copy_options::recursive |
                                                               std::filesystem::copy_options::overwrite_existing);
        WriteWholeText(PreferencesFile(root.Path()), damage.text);
        const std::string console = RunGamePlayer(m_Data, root.Path(), "-frames 30 -capture-frame-rate 60");
        EXPECT_NE(console.find(kStageTwo), std::string::npos) << console;
        EXPECT_NE(console.find(damage.told), std::string::npos) << console;
        EXPECT_EQ(DamageLines(console), damage.lines) << console;
        EXPECT_EQ(console.find("a new save was created"), std::string::npos) << console;
        EXPECT_EQ(console.find("Exception"), std::string::npos) << console;
        if (damage.text == zero)
        {
            // The record's stored text as the file held it, zero byte and all.
            EXPECT_EQ(ReadWholeText(root.Path() + "/Library/playerdata.txt.unreadable"), zero.substr(value, end - value));
        }
        const std::string after = RunGamePlayer(m_Data, root.Path(), "-frames 30 -capture-frame-rate 60");
        EXPECT_NE(after.find(kStageTwo), std::string::npos) << after;
        EXPECT_EQ(DamageLines(after), 0u) << after;
    }
}

// Preferences in a folder that cannot be written: the run says why its
// progress could not be saved, and the file keeps what it held.
TEST_F(GameSaveDamage, AReadOnlyPreferenceFolderSaysWhyTheSaveFailed)
{
    if (HasFatalFailure())
        return;
    TemporaryFolder root;
    PlayToStageTwo(root.Path());
    if (HasFatalFailure())
        return;
    const std::string folder = root.Path() + "/Library/Preferences";
    const std::string before = ReadWholeText(PreferencesFile(root.Path()));
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // Root writes through modes: a read-only mount of the folder, in a mount
    // space of the player's own, stands for the read-only disk then.
    const bool modesHold = access(folder.c_str(), W_OK) != 0;
    std::string prefix;
    if (!modesHold)
    {
        if (system("unshare -m true >/dev/null 2>&1") != 0)
        {
            chmod(folder.c_str(), 0755);
            GTEST_SKIP() << "this user writes into read-only folders and cannot mount one";
        }
        prefix = "unshare -m sh -c 'mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"' '" + folder + "' ";
    }
    // The start itself changes the preferences (the record is written back
    // as loaded), so the quit has something to save.
    const std::string command = prefix + "env QORTA_DEVICE_ROOT='" + root.Path() +
                                "' QORTA_REACHABILITY=none QORTA_AUDIO_OUTPUT=none LIBGL_ALWAYS_SOFTWARE=1 '" +
                                QORTA_PLAYER + "' '" + m_Data + "' -frames 30 -capture-frame-rate 60 2>&1";
    int status = 0;
    const std::string console = RunPlayerCommand(command, status);
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(status, 0) << console;
    EXPECT_NE(console.find(kStageTwo), std::string::npos) << console;
    EXPECT_EQ(CountOccurrences(console, "The player preferences could not be saved (cannot create a new file beside " +
                                       PreferencesFile(root.Path()) + ": "),
              1u)
        << console;
    EXPECT_NE(console.find(modesHold ? strerror(EACCES) : strerror(EROFS)), std::string::npos) << console;
    EXPECT_EQ(ReadWholeText(PreferencesFile(root.Path())), before) << "the file keeps what it held";
}

// SIGTERM in the middle of a session: the player terminates as after its
// last frame, so the game's quit handlers and the preferences save run, and
// the restart finds the session's points.
TEST(GameSaveTermination, ASessionEndedBySigtermKeepsItsPoints)
{
    TemporaryFolder bundle, root, script;
    const std::string data = bundle.Path() + "/Data";
    WriteGameDataFolder(data, OnePopField(3));
    if (HasFatalFailure())
        return;
    const std::string touches = TapsToTheFirstPop(script);
    if (HasFatalFailure())
        return;
    // Paced, the run would last a minute: the signal ends it long before.
    const std::string command = "exec env QORTA_DEVICE_ROOT='" + root.Path() +
                                "' QORTA_REACHABILITY=none QORTA_AUDIO_OUTPUT=none LIBGL_ALWAYS_SOFTWARE=1 stdbuf -oL '" +
                                QORTA_PLAYER + "' '" + data + "' -frames 3600 -frame-rate 60 -capture-frame-rate 60 "
                                "-touch-script '" + touches + "' 2>&1";
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        dup2(output[1], 1);
        close(output[0]);
        close(output[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(output[1]);
    // The signal goes once the pop's points are in, as the console tells.
    const std::string scored = "GameDirector: stage 1, 3 of 10 points";
    std::string console;
    bool signalled = false;
    char buffer[4096];
    // A bound for failure only: a player that hangs in its termination is
    // killed and the test fails, long before the suite's time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool hung = false;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready = {output[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, int(left.count())) : 0;
        if (polled == 0)
        {
            hung = true;
            kill(child, SIGKILL);
            break;
        }
        if (polled < 0 && errno == EINTR)
            continue;
        const ssize_t count = polled < 0 ? -1 : read(output[0], buffer, sizeof(buffer));
        if (count == 0)
            break;
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        console.append(buffer, size_t(count));
        if (!signalled && console.find(scored) != std::string::npos)
        {
            kill(child, SIGTERM);
            signalled = true;
        }
    }
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(hung) << "the player did not end within three minutes\n" << console;
    ASSERT_TRUE(signalled) << console;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << console;
    EXPECT_NE(console.find("The application terminates on signal 15"), std::string::npos) << console;
    EXPECT_EQ(console.find("Ran 3600 frames"), std::string::npos) << "the signal ended the run\n" << console;

    const std::string again = RunGamePlayer(data, root.Path(), "-frames 10 -capture-frame-rate 60");
    EXPECT_NE(again.find(scored), std::string::npos) << again;
}
