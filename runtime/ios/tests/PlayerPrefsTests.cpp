/*
 * Runs the player preferences against real files in temporary folders. Values that are set stay in
 * memory in the device's defaults, shared with other code, until Save writes them to one text file
 * under the container's root. Most tests therefore set values, save, and reload to see what the
 * file really holds, or write the file by hand to feed in foreign and damaged entries. Others make
 * the save fail, read the language list from the environment, or read the saved file from a second
 * process.
 */
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceUserDefaults.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/log/Log.h"
#include "runtime/device/PlayerPrefs.h"
#include "testing/FileTestSupport.h"
#include "testing/TextOccurrences.h"

#include "testing/ChildTestProcess.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Gives each test an empty container of its own. The second folder holds no preferences of
// interest; it is only a different root for Reload to switch to.
class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override { DeviceContainer::SetRoot(m_Root.Path()); }

    // The next read comes from the file, as after a restart.
    void Reload()
    {
        // The read under the other root makes the defaults load from there, so that after the
        // switch back the next read has to load the first root's file again. Changes that were not
        // saved are lost on the way.
        DeviceContainer::SetRoot(m_Elsewhere.Path());
        std::string unused;
        DeviceUserDefaults::GetString("", unused);
        DeviceContainer::SetRoot(m_Root.Path());
    }

    std::string Get(const char* key, const char* defaultValue, bool* found = nullptr)
    {
        // The old text in the output shows up in the result if the getter leaves it untouched
        // instead of writing the default.
        EngineString value("stale");
        bool stored = PlayerPrefs::GetString(key, defaultValue, value);
        if (found)
            *found = stored;
        return std::string(value);
    }

    TemporaryFolder m_Root;
    TemporaryFolder m_Elsewhere;
};

TEST_F(PlayerPrefsTest, StringsRoundTripThroughTheFile)
{
    // In the file a tab separates the fields and a newline ends the entry, so keys and values that
    // contain them, or a backslash, only survive if they are escaped. The empty string must come
    // back as a stored value and not as a missing one.
    struct Case { const char* key; std::string value; };
    const Case cases[] = {
        { "StatsDone", "yes" },
        { "empty", "" },
        { "with\ttab and\nnewline", "back\\slash\r\n\tend\\" },
        { "utf8", "caf\xc3\xa9" },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(PlayerPrefs::SetString(c.key, c.value));
    EXPECT_TRUE(PlayerPrefs::Save());
    Reload();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        bool found = false;
        EXPECT_EQ(Get(c.key, "default", &found), c.value);
        EXPECT_TRUE(found);
    }

    bool found = true;
    EXPECT_EQ(Get("missing", "default", &found), "default");
    EXPECT_FALSE(found);
}

TEST_F(PlayerPrefsTest, OnlyStoredStringsCount)
{
    // Values of other kinds (written by other parts of the defaults) read as the default.
    m_Root.WriteFile("Library/Preferences/UserDefaults", "QortaUserDefaults 1\ni\tcount\t42\ns\tname\tqorta\nbroken line\n");
    Reload();
    bool found = true;
    // The entry is there, but as an integer, and the string getter does not convert it to "42".
    EXPECT_EQ(Get("count", "none", &found), "none");
    EXPECT_FALSE(found);
    EXPECT_EQ(Get("name", "none"), "qorta");

    // The save needs a change to write; it then writes the whole file anew, including the entry
    // that the string getter passed over.
    PlayerPrefs::SetString("other", "x");
    ASSERT_TRUE(PlayerPrefs::Save());
    EngineString contents;
    ASSERT_TRUE(ReadWholeFileToString(DeviceUserDefaults::FilePath(), contents));
    EXPECT_NE(std::string(contents).find("i\tcount\t42\n"), std::string::npos) << "kept across a rewrite";
}

TEST_F(PlayerPrefsTest, AFileOfAnotherFormatIsFreshDefaults)
{
    // The first line decides: the entry after it is well formed, but is not read under an unknown
    // header.
    m_Root.WriteFile("Library/Preferences/UserDefaults", "garbage\ns\tname\tqorta\n");
    Reload();
    EXPECT_EQ(Get("name", "none"), "none");
}

TEST_F(PlayerPrefsTest, RewriteReplacesTheFileAtomically)
{
    PlayerPrefs::SetString("first", "1");
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string path = DeviceUserDefaults::FilePath();

    // A reader that opened the old file keeps a complete old file: the new
    // contents arrive under a new inode by rename, never by rewriting in place.
    int oldFile = open(path.c_str(), O_RDONLY);
    ASSERT_GE(oldFile, 0);
    struct stat before;
    ASSERT_EQ(fstat(oldFile, &before), 0);

    PlayerPrefs::SetString("second", "2");
    ASSERT_TRUE(PlayerPrefs::Save());

    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The open descriptor keeps the old inode in use, so its number cannot be given to the new
    // file and comparing the numbers is reliable.
    EXPECT_NE(before.st_ino, after.st_ino);
    char buffer[256];
    ssize_t count = pread(oldFile, buffer, sizeof(buffer), 0);
    close(oldFile);
    // A failed read returns -1; as a length it would turn into a huge number, so it is made 0 and
    // the comparison fails in the ordinary way.
    EXPECT_EQ(std::string(buffer, count > 0 ? count : 0), "QortaUserDefaults 1\ns\tfirst\t1\n");

    EnginePathSet entries;
    ASSERT_TRUE(ListDirectoryEntries(m_Root / "Library/Preferences", entries));
    EXPECT_EQ(entries.size(), 1u) << "no temporary file is left behind";

    Reload();
    EXPECT_EQ(Get("first", ""), "1");
    EXPECT_EQ(Get("second", ""), "2");
}

TEST_F(PlayerPrefsTest, AFailedRewriteReportsFailureAndKeepsTheValueForThisRun)
{
    PlayerPrefs::SetString("kept", "old");
    ASSERT_TRUE(PlayerPrefs::Save());
    // A file where the preferences folder should be makes the rewrite fail.
    std::string preferences = m_Root / "Library/Preferences";
    // The first save made the folder, and a plain file can only take its path once the whole tree
    // is gone.
    ASSERT_EQ(DeleteTreeAtPath(preferences), 0);
    m_Root.WriteFile("Library/Preferences", "not a folder");

    PlayerPrefs::SetString("kept", "new");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(Get("kept", ""), "new");

    // The change is still pending: once the folder is back, the next save writes it.
    ASSERT_EQ(unlink(preferences.c_str()), 0);
    ASSERT_EQ(mkdir(preferences.c_str(), 0755), 0);
    // Nothing is set between the two saves, so this one has something to write only because the
    // failed save left the change marked as unsaved.
    EXPECT_TRUE(PlayerPrefs::Save());
    Reload();
    EXPECT_EQ(Get("kept", ""), "new");
}

namespace
{
// The hook is a plain function with no context argument, so the text it records has to be kept
// outside the fixture.
std::string s_Console;

int RecordConsole(int, const char* format, va_list arguments)
{
    // One message is cut at 1023 characters, which is room enough for the lines looked for here.
    char text[1024];
    vsnprintf(text, sizeof(text), format, arguments);
    s_Console += text;
    return 0; // taken: nothing printed
}

// The console back to the terminal however the test leaves.
struct ConsoleRecording
{
    ConsoleRecording()
    {
        // Only the start of a recording clears the text, so it can still be read after the
        // recording has ended.
        s_Console.clear();
        SetConsolePrintHook(RecordConsole);
    }
    ~ConsoleRecording() { SetConsolePrintHook(nullptr); }
};
} // namespace

// A save that cannot reach the disk says so once, with the system's reason,
// however often the game saves; a good save lets the next failure be told.
TEST_F(PlayerPrefsTest, AFailedSaveIsLoggedOnceWithItsReason)
{
    PlayerPrefs::SetString("kept", "old");
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string preferences = m_Root / "Library/Preferences";
    ASSERT_EQ(DeleteTreeAtPath(preferences), 0);
    m_Root.WriteFile("Library/Preferences", "not a folder");
    // Held in an optional so that the recording can be ended by hand before the checks, while an
    // ASSERT that returns early still ends it through the destructor.
    std::optional<ConsoleRecording> recording(std::in_place);
    const char kLine[] = "The player preferences could not be saved (";
    for (int i = 0; i < 3; ++i)
    {
        // A new value each time, so that each of the three saves has a change to write and really
        // fails.
        PlayerPrefs::SetInt("points", i);
        EXPECT_FALSE(PlayerPrefs::Save());
    }
    // A copy of the console after the first run of failures, since s_Console goes on growing with
    // the failure provoked below.
    const std::string failed = s_Console;
    ASSERT_EQ(unlink(preferences.c_str()), 0);
    ASSERT_EQ(mkdir(preferences.c_str(), 0755), 0);
    EXPECT_TRUE(PlayerPrefs::Save());
    ASSERT_EQ(DeleteTreeAtPath(preferences), 0);
    m_Root.WriteFile("Library/Preferences", "not a folder");
    // The good save left nothing pending, so a fresh change is needed for the next save to try the
    // disk at all.
    PlayerPrefs::SetInt("points", 9);
    EXPECT_FALSE(PlayerPrefs::Save());
    recording.reset();
    ASSERT_EQ(unlink(preferences.c_str()), 0);
    ASSERT_EQ(mkdir(preferences.c_str(), 0755), 0);
    // A good save clears the told failure: the tests after this one start
    // with none.
    EXPECT_TRUE(PlayerPrefs::Save());

    EXPECT_EQ(CountOccurrences(failed, kLine), 1u) << failed;
    // The reason is ENOTDIR because a regular file stands where the path needs a folder. The
    // expected text comes from strerror, so it follows the system's own wording.
    EXPECT_NE(failed.find(std::string("cannot create a new file beside ") + DeviceUserDefaults::FilePath() + ": " +
                          strerror(ENOTDIR)),
              std::string::npos)
        << failed;
    EXPECT_NE(failed.find("the file keeps what it held before"), std::string::npos) << failed;
    // One line for the three failures in a row and one for the failure after the good save.
    EXPECT_EQ(CountOccurrences(s_Console, kLine), 2u) << "told again after a good save\n" << s_Console;
}

TEST_F(PlayerPrefsTest, ChangesReachTheFileOnlyAtSave)
{
    PlayerPrefs::SetString("saved", "1");
    PlayerPrefs::SetInt("number", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    // A new key, a changed value and a removal, none of them saved. The removal shows at once in
    // this run, yet after the reload "saved" reads "1" again and "number" is 5, not 6.
    PlayerPrefs::SetString("unsaved", "2");
    PlayerPrefs::SetInt("number", 6);
    PlayerPrefs::DeleteKey("saved");
    EXPECT_FALSE(PlayerPrefs::HasKey("saved"));
    Reload();
    EXPECT_EQ(Get("saved", "gone"), "1");
    EXPECT_EQ(Get("unsaved", "gone"), "gone");
    EXPECT_EQ(PlayerPrefs::GetInt("number", 0), 5);
}

// How each stored value reads through each getter, in this run and after a
// restart. The getters' defaults: 7, 1.5 and "default".
TEST_F(PlayerPrefsTest, EachTypeReadsOnlyAsItself)
{
    // The description doubles as the key, so no two cases share an entry. The lambdas capture
    // nothing, which lets them be held as plain function pointers.
    struct Case
    {
        const char* what;
        void (*store)(const char* key);
        int asInt;
        float asFloat;
        const char* asString;
    };
    // The integer getter takes integers of any width shown here, and booleans as 1 or 0; the float
    // getter takes floats and doubles. A wide integer is cut to its low 32 bits: 0x100000002 reads
    // as 2. A mismatch, even the string "12" read as a number, gives the getter's default.
    const Case cases[] = {
        { "int 3", [](const char* key) { EXPECT_TRUE(PlayerPrefs::SetInt(key, 3)); }, 3, 1.5f, "default" },
        { "int -2147483648", [](const char* key) { PlayerPrefs::SetInt(key, INT32_MIN); }, INT32_MIN, 1.5f, "default" },
        { "float 2.5", [](const char* key) { EXPECT_TRUE(PlayerPrefs::SetFloat(key, 2.5f)); }, 7, 2.5f, "default" },
        { "float 0.1", [](const char* key) { PlayerPrefs::SetFloat(key, 0.1f); }, 7, 0.1f, "default" },
        { "float -0", [](const char* key) { PlayerPrefs::SetFloat(key, -0.0f); }, 7, -0.0f, "default" },
        { "string 12", [](const char* key) { PlayerPrefs::SetString(key, "12"); }, 7, 1.5f, "12" },
        // Other code's values in the same defaults.
        { "bool true ('c')", [](const char* key) { DeviceUserDefaults::SetNumber(key, DeviceNumber::Bool(true)); }, 1, 1.5f, "default" },
        { "bool false ('c')", [](const char* key) { DeviceUserDefaults::SetNumber(key, DeviceNumber::Bool(false)); }, 0, 1.5f, "default" },
        { "long long ('q')", [](const char* key) { DeviceUserDefaults::SetNumber(key, DeviceNumber::Integer('q', 0x100000002ll)); }, 2, 1.5f, "default" },
        { "unsigned short ('S')", [](const char* key) { DeviceUserDefaults::SetNumber(key, DeviceNumber::Integer('S', 65535)); }, 65535, 1.5f, "default" },
        { "double ('d')", [](const char* key) { DeviceUserDefaults::SetNumber(key, DeviceNumber::Double(0.1)); }, 7, 0.1f, "default" },
    };
    // The first pass reads the values from memory; the second stores them again and reads them
    // from the file, so the type must survive being written as text.
    for (bool restarted : { false, true })
    {
        for (const Case& c : cases)
            c.store(c.what);
        if (restarted)
        {
            ASSERT_TRUE(PlayerPrefs::Save());
            Reload();
        }
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (restarted ? " after a restart" : ""));
            EXPECT_EQ(PlayerPrefs::GetInt(c.what, 7), c.asInt);
            float asFloat = PlayerPrefs::GetFloat(c.what, 1.5f);
            EXPECT_EQ(asFloat, c.asFloat);
            // Negative zero equals zero under ==, so the sign is compared separately.
            EXPECT_EQ(std::signbit(asFloat), std::signbit(c.asFloat));
            EXPECT_EQ(Get(c.what, "default"), c.asString);
            EXPECT_TRUE(PlayerPrefs::HasKey(c.what));
        }
    }
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 1.5f), 1.5f);
}

TEST_F(PlayerPrefsTest, DamagedAndForeignEntriesReadAsNoValueAndAreKept)
{
    // Numbers are stored as a type letter followed by the digits. The entries have no digits, text
    // after the digits, a letter without a meaning, and a value beyond 64 bits; then comes an
    // entry of another kind. The good one stands last to show that the damaged ones do not stop
    // the reading.
    m_Root.WriteFile("Library/Preferences/UserDefaults",
                     "QortaUserDefaults 1\n"
                     "n\tno digits\ti\n"
                     "n\ttrailing\ti12x\n"
                     "n\tunknown type\tz12\n"
                     "n\ttoo big\ti99999999999999999999\n"
                     "a\tarray\ten,fr\n"
                     "n\tgood\tf2.5\n");
    Reload();
    for (const char* key : { "no digits", "trailing", "unknown type", "too big", "array" })
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(PlayerPrefs::GetInt(key, 7), 7);
        EXPECT_EQ(PlayerPrefs::GetFloat(key, 1.5f), 1.5f);
        EXPECT_EQ(Get(key, "default"), "default");
        // The key counts as present although no getter can read a value from it.
        EXPECT_TRUE(PlayerPrefs::HasKey(key));
    }
    EXPECT_EQ(PlayerPrefs::GetFloat("good", 0.0f), 2.5f);

    // This change forces a rewrite, which must put back the entries it could not read exactly as
    // they were.
    PlayerPrefs::SetInt("new", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EngineString contents;
    ASSERT_TRUE(ReadWholeFileToString(DeviceUserDefaults::FilePath(), contents));
    EXPECT_NE(std::string(contents).find("n\ttrailing\ti12x\n"), std::string::npos);
    EXPECT_NE(std::string(contents).find("a\tarray\ten,fr\n"), std::string::npos);
}

TEST_F(PlayerPrefsTest, AtSignsNameTheSamePreferenceAsUnderscores)
{
    PlayerPrefs::SetString("player@name", "ada");
    // Each at sign becomes an underscore, so this key is stored as "a__b", and "a@_b" and "a__b"
    // both find it.
    PlayerPrefs::SetInt("a_@b", 4);
    PlayerPrefs::SetFloat("@", 0.5f);

    EXPECT_EQ(Get("player_name", ""), "ada");
    EXPECT_EQ(PlayerPrefs::GetInt("a@_b", 0), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("a__b", 0), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("_", 0.0f), 0.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey("player_name"));
    std::string stored;
    EXPECT_TRUE(DeviceUserDefaults::GetString("player_name", stored)) << "stored under the converted key";
    // The device's defaults do not convert keys, so asking them directly shows which spelling was
    // stored.
    EXPECT_FALSE(DeviceUserDefaults::HasValue("player@name"));

    PlayerPrefs::DeleteKey("player_name");
    EXPECT_FALSE(PlayerPrefs::HasKey("player@name"));
}

TEST_F(PlayerPrefsTest, DeleteAllRemovesOtherCodesKeysAndKeepsTheGlobalLanguages)
{
    DeviceUserDefaults::SetLanguages({ "fr-FR", "en" });
    PlayerPrefs::SetInt("score", 1);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("name", "ada");
    // A plug-in's keys are not converted: at signs stay.
    DeviceUserDefaults::SetString("plugin@session", "token");
    DeviceUserDefaults::SetNumber("plugin.enabled", DeviceNumber::Bool(true));
    EXPECT_TRUE(PlayerPrefs::HasKey(DeviceUserDefaults::kLanguagesKey));
    // The language list is present under its key but is not a string, so the string getter returns
    // the default.
    EXPECT_EQ(Get(DeviceUserDefaults::kLanguagesKey, "not a string"), "not a string");

    PlayerPrefs::DeleteAll();

    for (const char* key : { "score", "volume", "name", "plugin.enabled" })
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    // Asked of the device's defaults, because PlayerPrefs would look for "plugin_session" and
    // report it missing whether or not the entry was removed.
    EXPECT_FALSE(DeviceUserDefaults::HasValue("plugin@session"));
    EXPECT_TRUE(PlayerPrefs::HasKey(DeviceUserDefaults::kLanguagesKey));
    EXPECT_EQ(DeviceUserDefaults::Keys(), std::vector<std::string>{ DeviceUserDefaults::kLanguagesKey });
    EXPECT_EQ(DeviceUserDefaults::Languages(), (std::vector<std::string>{ "fr-FR", "en" }));

    ASSERT_TRUE(PlayerPrefs::Save());
    Reload();
    EXPECT_FALSE(DeviceUserDefaults::HasValue("plugin@session")) << "the removal reached the file";
    // An empty list makes the languages follow the locale again, so the two set here do not reach
    // later tests.
    DeviceUserDefaults::SetLanguages({});
}

TEST_F(PlayerPrefsTest, TextThatIsNotUTF8KeepsTheOldValue)
{
    struct Case { const char* what; std::string text; bool valid; };
    // The valid texts include the largest code points of three and four bytes. Among the refused,
    // C0 AF spells a slash in two bytes where one is enough, E2 82 lacks its third byte, ED A0 80
    // is the surrogate U+D800, and F4 90 80 80 is U+110000, one past the last code point.
    const Case cases[] = {
        { "ASCII", "plain", true },
        { "two bytes", "caf\xc3\xa9", true },
        { "three bytes, U+FFFF", "\xef\xbf\xbf", true },
        { "four bytes, U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "lone continuation", "a\x80", false },
        { "overlong slash", "\xc0\xaf", false },
        { "overlong three bytes", "\xe0\x80\xaf", false },
        { "truncated", "\xe2\x82", false },
        { "lead then ASCII", "\xe2(a", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "byte 0xFF", "\xff", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Stored anew for each case, since a valid text before it has replaced the value.
        ASSERT_TRUE(PlayerPrefs::SetString("text", "old"));
        EXPECT_EQ(PlayerPrefs::SetString("text", c.text), c.valid);
        EXPECT_EQ(Get("text", "default"), c.valid ? c.text : "old");

        // Without an earlier value, a refused text must not leave a key behind. The delete is
        // needed because a valid case creates it.
        PlayerPrefs::DeleteKey("fresh");
        EXPECT_EQ(PlayerPrefs::SetString("fresh", c.text), c.valid);
        EXPECT_EQ(PlayerPrefs::HasKey("fresh"), c.valid);
    }
}

TEST(UserDefaultsLanguages, ComeFromTheLocaleUntilSet)
{
    struct Case
    {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        std::vector<std::string> expected;
    };
    // The variables are tried in the order of the fields. The encoding and the part after "@" are
    // dropped and the underscore becomes a hyphen, so "de_DE@euro" gives "de-DE". LANGUAGE may
    // list several, split at colons. "C.UTF-8" in LC_ALL hides LANG and gives "en", while "POSIX"
    // in LANGUAGE names no language and the search goes on to LANG.
    const Case cases[] = {
        { "", "", "", "fr_FR.UTF-8", { "fr-FR" } },
        { "", "", "de_DE@euro", "fr_FR.UTF-8", { "de-DE" } },
        { "", "pt_BR", "de_DE", "fr_FR", { "pt-BR" } },
        { "sv:en_GB", "C", "", "fr_FR", { "sv", "en-GB" } },
        { "", "C.UTF-8", "", "fr_FR", { "en" } },
        { "", "", "", "", { "en" } },
        { "POSIX", "", "", "ja_JP.UTF-8", { "ja-JP" } },
    };
    // In the same order as the values set below, since the two arrays are walked with one index.
    const char* const names[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : names)
    {
        const char* value = getenv(name);
        // Copied into a string, because the pointer from getenv may no longer hold the old text
        // once setenv has run. An unset variable is kept as empty text.
        saved.emplace_back(name, value ? value : "");
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.language << "|" << c.all << "|" << c.messages << "|" << c.lang);
        const char* values[] = { c.language, c.all, c.messages, c.lang };
        for (int i = 0; i < 4; ++i)
            setenv(names[i], values[i], 1);
        EXPECT_EQ(DeviceUserDefaults::Languages(), c.expected);
    }
    // A list that was set wins over the environment. The variables still hold the last case, so
    // emptying the list brings back "ja-JP".
    DeviceUserDefaults::SetLanguages({ "es" });
    EXPECT_EQ(DeviceUserDefaults::Languages(), std::vector<std::string>{ "es" });
    DeviceUserDefaults::SetLanguages({});
    EXPECT_EQ(DeviceUserDefaults::Languages(), std::vector<std::string>{ "ja-JP" });

    for (const auto& [name, value] : saved)
    {
        // Empty is how an unset variable was kept, so it is removed again and not left set to
        // nothing.
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
}

// The parent stores one value of each type and saves; a new process over the
// same container reads them.
TEST_F(PlayerPrefsTest, ASecondProcessReadsWhatWasSaved)
{
    PlayerPrefs::SetInt("level", -42);
    PlayerPrefs::SetFloat("volume", 0.3f);
    PlayerPrefs::SetString("name", "caf\xc3\xa9\ttab");
    // Set and deleted before the save, so the key must not reach the file at all.
    PlayerPrefs::SetString("unsaved", "x");
    PlayerPrefs::DeleteKey("unsaved");
    ASSERT_TRUE(PlayerPrefs::Save());

    // The child learns the container's root from its environment and runs just the one test named
    // here, which holds the checks; a failure there is reported with the child's output.
    ChildTestResult child = RunTestInChildProcess("PlayerPrefsChild.DISABLED_ReadsWhatTheParentSaved",
                                                  { { DeviceContainer::kRootEnvironmentVariable, m_Root.Path() } });
    EXPECT_TRUE(child.Passed()) << child.output;
}

// Disabled so that an ordinary run skips it: its values exist only in the container the parent
// prepared. It does not use the fixture, whose SetUp would point the container at a new, empty
// folder.
TEST(PlayerPrefsChild, DISABLED_ReadsWhatTheParentSaved)
{
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), -42);
    // Compared exactly: the text form in the file must give back the very same float, although 0.3
    // has no exact binary value.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), 0.3f);
    EngineString name;
    EXPECT_TRUE(PlayerPrefs::GetString("name", "", name));
    EXPECT_EQ(name, "caf\xc3\xa9\ttab");
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}
