#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceUserDefaults.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/tests/FileTestSupport.h"
#include "runtime/ios/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override { DeviceContainer::SetRoot(m_Root.Path()); }

    // The next read comes from the file, as after a restart.
    void Reload()
    {
        DeviceContainer::SetRoot(m_Elsewhere.Path());
        std::string unused;
        DeviceUserDefaults::GetString("", unused);
        DeviceContainer::SetRoot(m_Root.Path());
    }

    std::string Get(const char* key, const char* defaultValue, bool* found = nullptr)
    {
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
    struct Case { const char* key; std::string value; };
    const Case cases[] = {
        { "StatsDone", "yes" },
        { "empty", "" },
        { "with\ttab and\nnewline", "back\\slash\r\n\tend\\" },
        { "utf8", "caf\xc3\xa9" },
    };
    for (const Case& c : cases)
        PlayerPrefs::SetString(c.key, c.value);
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
    EXPECT_EQ(Get("count", "none", &found), "none");
    EXPECT_FALSE(found);
    EXPECT_EQ(Get("name", "none"), "qorta");

    PlayerPrefs::SetString("other", "x");
    EngineString contents;
    ASSERT_TRUE(ReadWholeFileToString(DeviceUserDefaults::FilePath(), contents));
    EXPECT_NE(std::string(contents).find("i\tcount\t42\n"), std::string::npos) << "kept across a rewrite";
}

TEST_F(PlayerPrefsTest, AFileOfAnotherFormatIsFreshDefaults)
{
    m_Root.WriteFile("Library/Preferences/UserDefaults", "garbage\ns\tname\tqorta\n");
    Reload();
    EXPECT_EQ(Get("name", "none"), "none");
}

TEST_F(PlayerPrefsTest, RewriteReplacesTheFileAtomically)
{
    PlayerPrefs::SetString("first", "1");
    std::string path = DeviceUserDefaults::FilePath();

    // A reader that opened the old file keeps a complete old file: the new
    // contents arrive under a new inode by rename, never by rewriting in place.
    int oldFile = open(path.c_str(), O_RDONLY);
    ASSERT_GE(oldFile, 0);
    struct stat before;
    ASSERT_EQ(fstat(oldFile, &before), 0);

    PlayerPrefs::SetString("second", "2");

    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    char buffer[256];
    ssize_t count = pread(oldFile, buffer, sizeof(buffer), 0);
    close(oldFile);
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
    // A folder where the temporary file would go makes the rewrite fail.
    std::string preferences = m_Root / "Library/Preferences";
    ASSERT_EQ(DeleteTreeAtPath(preferences), 0);
    m_Root.WriteFile("Library/Preferences", "not a folder");

    EXPECT_FALSE(DeviceUserDefaults::SetString("kept", "new"));
    EXPECT_EQ(Get("kept", ""), "new");
}
