// The bundle's information file: which lines become keys, and a missing file.
#include "platform/ios/DeviceBundle.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Loads key and value lines into the bundle's information and reads them back, first from text and
// then from a file. The values outlive a test, so each test removes its keys.
TEST(DeviceBundleInfoTest, EachKeyValueLineSetsItsKey)
{
    const char kText[] = "A=one\r\nB=\n=no key\nno equals\nC=x=y\n\nD=last";
    // Seven lines give four keys: the empty line, the one without an equals sign and the one
    // without a key are skipped. C splits at its first equals sign, giving "x=y".
    EXPECT_EQ(4, DeviceBundle::LoadInfoText(kText));
    const struct
    {
        const char* key;
        bool present;
        const char* value;
    } kCases[] = {{"A", true, "one"}, {"B", true, ""}, {"C", true, "x=y"}, {"D", true, "last"},
                  {"", false, ""},    {"no equals", false, ""}};
    for (const auto& c : kCases)
    {
        // Fresh for each case, so a missing key must leave it empty.
        std::string value;
        EXPECT_EQ(c.present, DeviceBundle::InfoValue(c.key, value)) << c.key;
        EXPECT_EQ(c.value, value) << c.key;
        DeviceBundle::RemoveInfoValue(c.key);
    }
}

TEST(DeviceBundleInfoTest, AFileIsReadWholeAndAMissingOneSetsNothing)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/" + DeviceBundle::kInfoFileName;
    EXPECT_FALSE(DeviceBundle::LoadInfoFile(path));
    std::ofstream(path, std::ios::binary) << "FileKey=file value\n";
    EXPECT_TRUE(DeviceBundle::LoadInfoFile(path));
    std::string value;
    EXPECT_TRUE(DeviceBundle::InfoValue("FileKey", value));
    EXPECT_EQ("file value", value);
    DeviceBundle::RemoveInfoValue("FileKey");
}
