/*
 * Checks where the application paths land inside a device container that each test points at its
 * own temporary folder: the data folders within the bundle, the writable ones directly under the
 * root and made again on demand.
 */
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/device/ApplicationPaths.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>
#include <string>

class ApplicationPathsTest : public testing::Test
{
protected:
    void SetUp() override { DeviceContainer::SetRoot(m_Root.Path()); }
    TemporaryFolder m_Root;
};

TEST_F(ApplicationPathsTest, DataFoldersAreInsideTheBundle)
{
    std::string bundle = m_Root / DeviceContainer::kBundleName;
    EXPECT_EQ(std::string(DataPath()), bundle + "/Data");
    EXPECT_EQ(std::string(StreamingAssetsPath()), bundle + "/Data/Raw");
}

TEST_F(ApplicationPathsTest, WritableFoldersExistOrAreCreatedOrAreEmpty)
{
    struct Case { const char* folder; EngineString (*path)(); };
    const Case cases[] = { { "Documents", PersistentDataPath }, { "Library/Caches", TemporaryCachePath } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        std::string expected = m_Root / c.folder;
        EXPECT_EQ(std::string(c.path()), expected);

        // The first query ran with the folder possibly there already; deleting it proves that the
        // query itself makes the folder.
        ASSERT_EQ(DeleteTreeAtPath(expected), 0);
        EXPECT_EQ(std::string(c.path()), expected) << "created again";
        EXPECT_TRUE(IsExistingDirectory(expected));

        ASSERT_EQ(DeleteTreeAtPath(expected), 0);
        // A plain file now holds the folder's name, so no directory can be made there and the
        // query has to answer an empty string.
        m_Root.WriteFile(c.folder, "in the way");
        EXPECT_EQ(std::string(c.path()), "") << "cannot be created";
    }
}
