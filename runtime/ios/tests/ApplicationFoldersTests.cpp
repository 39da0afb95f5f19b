// The application's folders, the system font folders, the launch
// storyboard and the backup mark.
#include "platform/ios/DeviceBackup.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/xattr.h>
#include <vector>

// Points the device container at a fresh temporary folder before each test, so that the path,
// font-folder and backup queries can be compared with exact paths below m_Root. The root is
// process-wide: SetUp sets it again for each test, and a test that moves it puts it back itself.
// The launch storyboard tests stand outside the fixture. The name is read once per process, so a
// parent test runs each case in a child process, and the DISABLED_ prefix keeps those cases out of
// an ordinary run.
class ApplicationFoldersTest : public testing::Test
{
protected:
    void SetUp() override { DeviceContainer::SetRoot(m_Root.Path()); }
    TemporaryFolder m_Root;
};

TEST_F(ApplicationFoldersTest, FoldersLiveUnderTheChosenRoot)
{
    struct Case { const char* what; EngineString (*path)(); std::string expected; bool existsAtInstall; };
    // For the bundle only the path is expected and the folder must be absent; the three data
    // folders must already be on disk once the root is set.
    const Case cases[] = {
        { "bundle", ApplicationBundlePath, m_Root / "Qorta.app", false },
        { "documents", DocumentsFolderPath, m_Root / "Documents", true },
        { "library", LibraryFolderPath, m_Root / "Library", true },
        { "caches", CachesFolderPath, m_Root / "Library/Caches", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::string(c.path()), c.expected);
        EXPECT_EQ(IsExistingDirectory(c.expected), c.existsAtInstall);
    }
}

TEST_F(ApplicationFoldersTest, EnvironmentChoosesTheDefaultRoot)
{
    TemporaryFolder other;
    std::string chosen = other / "device";
    const char* saved = getenv(DeviceContainer::kRootEnvironmentVariable);
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards "saved"
    // serves only as a null test.
    std::string savedValue = saved ? saved : "";
    setenv(DeviceContainer::kRootEnvironmentVariable, chosen.c_str(), 1);
    // An empty root makes the container take its root from the environment variable, so the
    // variable has to be set first.
    DeviceContainer::SetRoot("");
    EXPECT_EQ(std::string(DocumentsFolderPath()), chosen + "/Documents");
    EXPECT_TRUE(IsExistingDirectory(chosen + "/Library/Caches"));
    // Unset and empty are different states, so a variable that was absent is removed again instead
    // of being set to "".
    if (saved)
        setenv(DeviceContainer::kRootEnvironmentVariable, savedValue.c_str(), 1);
    else
        unsetenv(DeviceContainer::kRootEnvironmentVariable);
    DeviceContainer::SetRoot(m_Root.Path());
}

TEST_F(ApplicationFoldersTest, ExcludedFilesCarryTheBackupAttribute)
{
    std::string file = m_Root / "Documents/save.dat";
    m_Root.WriteFile("Documents/save.dat", "save");
    EXPECT_FALSE(DeviceBackup::IsExcluded(file));

    ExcludePathFromBackup(file);
    EXPECT_TRUE(DeviceBackup::IsExcluded(file));
    // Where the file system keeps user attributes, the mark is the attribute itself.
    unsigned char value = 0;
    // getxattr returns the number of bytes read, so 1 means the attribute is there. Where the file
    // system refuses user attributes it returns -1 and the value check is skipped; the IsExcluded
    // check above holds either way.
    if (getxattr(file.c_str(), DeviceBackup::kAttributeName, &value, 1) == 1)
    {
        EXPECT_EQ(value, 1);
    }

    // Marking a path that has no file must not leave a mark behind.
    ExcludePathFromBackup(m_Root / "Documents/missing");
    EXPECT_FALSE(DeviceBackup::IsExcluded(m_Root / "Documents/missing"));
}

TEST_F(ApplicationFoldersTest, IncludedFilesLoseTheBackupMark)
{
    std::string file = m_Root / "Documents/save.dat";
    m_Root.WriteFile("Documents/save.dat", "save");
    ExcludePathFromBackup(file);
    // Asserted first, so that the false answer below proves a removal and not a mark that was
    // never set.
    ASSERT_TRUE(DeviceBackup::IsExcluded(file));
    IncludePathInBackup(file);
    EXPECT_FALSE(DeviceBackup::IsExcluded(file));
    IncludePathInBackup(file); // twice, and on a missing file: nothing to report
    IncludePathInBackup(m_Root / "Documents/missing");
    EXPECT_FALSE(DeviceBackup::IsExcluded(file));
}

TEST_F(ApplicationFoldersTest, SearchPathsAndFontFoldersByCode)
{
    struct Case { int code; std::string expected; };
    // Codes 1 and 0 have no folder here and answer an empty string, not a path to the root.
    const Case cases[] = {
        { 9, m_Root / "Documents" }, { 5, m_Root / "Library" }, { 13, m_Root / "Library/Caches" }, { 1, "" }, { 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(SearchPathForDirectory(c.code)), c.expected) << "code " << c.code;

    const std::vector<EngineString> fonts = SystemFontFolders();
    const std::vector<std::string> expected = {
        m_Root / "System/Library/Fonts/Cache", m_Root / "System/Library/Fonts/AppFonts",
        m_Root / "System/Library/Fonts/Core", m_Root / "System/Library/Fonts/Extra",
    };
    // The loop indexes both lists by the size of the first, so a difference in length has to stop
    // the test here. The order of the folders is checked too.
    ASSERT_EQ(fonts.size(), expected.size());
    for (size_t i = 0; i < fonts.size(); ++i)
        EXPECT_EQ(std::string(fonts[i]), expected[i]);
}

TEST(LaunchStoryboard, ReadOnceFromTheBundle)
{
    for (const char* child : { "LaunchStoryboardChild.DISABLED_PresentStaysTheSamePointer",
                               "LaunchStoryboardChild.DISABLED_AbsentStaysNull" })
    {
        ChildTestResult result = RunTestInChildProcess(child, {});
        EXPECT_TRUE(result.Passed()) << child << "\n" << result.output;
    }
}

TEST(LaunchStoryboardChild, DISABLED_PresentStaysTheSamePointer)
{
    DeviceBundle::SetInfoValue("UILaunchStoryboardName", "LaunchScreen");
    const char* name = LaunchStoryboardName();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "LaunchScreen");
    DeviceBundle::SetInfoValue("UILaunchStoryboardName", "Other");
    // EXPECT_EQ on two char pointers compares addresses: the second call must return the very same
    // string, although the bundle now says "Other".
    EXPECT_EQ(LaunchStoryboardName(), name);
    EXPECT_STREQ(GetLaunchStoryboardName(), "LaunchScreen");
}

TEST(LaunchStoryboardChild, DISABLED_AbsentStaysNull)
{
    DeviceBundle::RemoveInfoValue("UILaunchStoryboardName");
    EXPECT_EQ(LaunchStoryboardName(), nullptr);
    DeviceBundle::SetInfoValue("UILaunchStoryboardName", "LaunchScreen");
    // A missing name is remembered as well: the first query found none, so a value added later is
    // not picked up.
    EXPECT_EQ(GetLaunchStoryboardName(), nullptr);
}
