#include "platform/ios/DeviceBackup.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/tests/FileTestSupport.h"
#include "runtime/ios/ApplicationFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/xattr.h>

class ApplicationFoldersTest : public testing::Test
{
protected:
    void SetUp() override { DeviceContainer::SetRoot(m_Root.Path()); }
    TemporaryFolder m_Root;
};

TEST_F(ApplicationFoldersTest, FoldersLiveUnderTheChosenRoot)
{
    struct Case { const char* what; EngineString (*path)(); std::string expected; bool existsAtInstall; };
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
    std::string savedValue = saved ? saved : "";
    setenv(DeviceContainer::kRootEnvironmentVariable, chosen.c_str(), 1);
    DeviceContainer::SetRoot("");
    EXPECT_EQ(std::string(DocumentsFolderPath()), chosen + "/Documents");
    EXPECT_TRUE(IsExistingDirectory(chosen + "/Library/Caches"));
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
    if (getxattr(file.c_str(), DeviceBackup::kAttributeName, &value, 1) == 1)
    {
        EXPECT_EQ(value, 1);
    }

    ExcludePathFromBackup(m_Root / "Documents/missing");
    EXPECT_FALSE(DeviceBackup::IsExcluded(m_Root / "Documents/missing"));
}
