#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/core/tests/FileTestSupport.h"

#include <cctype>
#include <gtest/gtest.h>

namespace
{
    bool IsUpperCaseUUID(const std::string& text)
    {
        if (text.size() != 36)
            return false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            char c = text[i];
            bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash ? c != '-' : !(isdigit((unsigned char)c) || (c >= 'A' && c <= 'F')))
                return false;
        }
        return true;
    }
}

TEST(DeviceSystem, VendorIdentifierBelongsToTheInstall)
{
    TemporaryFolder first;
    TemporaryFolder second;
    DeviceContainer::SetRoot(first.Path());
    std::string identifier = DeviceSystem::IdentifierForVendor();
    EXPECT_TRUE(IsUpperCaseUUID(identifier)) << identifier;
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), identifier);

    DeviceContainer::SetRoot(second.Path());
    std::string other = DeviceSystem::IdentifierForVendor();
    EXPECT_TRUE(IsUpperCaseUUID(other)) << other;
    EXPECT_NE(other, identifier) << "a new install has a new identifier";

    // Back in the first install it is read from its sandbox again.
    DeviceContainer::SetRoot(first.Path());
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), identifier);

    // A damaged file is replaced by a new identifier, kept from then on.
    first.WriteFile(std::string("Library/") + DeviceSystem::kVendorIdentifierFileName, "not a uuid");
    DeviceContainer::SetRoot(second.Path());
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), other);
    DeviceContainer::SetRoot(first.Path());
    std::string replaced = DeviceSystem::IdentifierForVendor();
    EXPECT_TRUE(IsUpperCaseUUID(replaced)) << replaced;
    EXPECT_NE(replaced, identifier);
    DeviceContainer::SetRoot(second.Path());
    DeviceContainer::SetRoot(first.Path());
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), replaced);

    EnginePathSet entries;
    ASSERT_TRUE(ListDirectoryEntries(first / "Library", entries));
    EXPECT_EQ(entries.size(), 3u) << "Caches, Preferences and the identifier; no temporary file";
    DeviceContainer::SetRoot("");
}

TEST(DeviceSystem, ChosenDescriptionOrTheHosts)
{
    EXPECT_FALSE(DeviceSystem::MachineModel().empty());
    DeviceSystem::SetMachineModel("iPhone7,2");
    EXPECT_EQ(DeviceSystem::MachineModel(), "iPhone7,2");
    DeviceSystem::SetMachineModel("");
    EXPECT_NE(DeviceSystem::MachineModel(), "iPhone7,2");
    EXPECT_EQ(DeviceSystem::SystemName(), "Linux");
}
