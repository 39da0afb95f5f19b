// The shell's helpers for the system's objects, as native code calls them: a
// null object answers nothing, retains balance releases.
#include "Classes/FoundationHelpers.h"
#include "platform/ios/DeviceObject.h"

#include <cstdint>

#include <gtest/gtest.h>

TEST(FoundationHelpers, NullObjectsAnswerNothing)
{
    EXPECT_EQ(QortaNSObject_RetainObject(nullptr), nullptr);
    QortaNSObject_ReleaseObject(nullptr);
    EXPECT_EQ(QortaNSError_Code(nullptr), 0);
    EXPECT_EQ(QortaNSError_Description(nullptr), nullptr);
    EXPECT_EQ(QortaNSError_Reason(nullptr), nullptr);
    EXPECT_EQ(QortaNSNotification_Name(nullptr), nullptr);
}

TEST(FoundationHelpers, TextsStayOwnedByTheObject)
{
    auto* error = new DeviceError(7, "Not found", "");
    const char* description = QortaNSError_Description(error);
    EXPECT_STREQ(description, "Not found");
    EXPECT_EQ(QortaNSError_Description(error), description) << "the same text, not a copy";
    EXPECT_STREQ(QortaNSError_Reason(error), "");
    EXPECT_EQ(QortaNSObject_RetainObject(error), error);
    EXPECT_EQ(error->RetainCount(), 2);
    QortaNSObject_ReleaseObject(error);
    EXPECT_EQ(error->RetainCount(), 1);
    QortaNSObject_ReleaseObject(error);
}

// Scripts pass these addresses as plain numbers (`NSError.Create` takes any):
// an unmapped address, one inside a live object, a destroyed object and an
// object of the other kind answer as null does, and nothing is retained,
// released or freed.
TEST(FoundationHelpers, AnAddressThatIsNoLiveObjectOfTheKindAnswersNothing)
{
    auto* error = new DeviceError(7, "Not found", "gone");
    auto* notification = new DeviceNotificationObject("kQortaOnOpenURL");
    auto* destroyed = new DeviceError(8, "x", "y");
    void* destroyedAddress = destroyed;
    destroyed->Release();
    struct Case
    {
        const char* name;
        void* address;
        bool asError;
        bool asNotification;
    } cases[] = {
        {"unmapped", reinterpret_cast<void*>(uintptr_t(0x40)), false, false},
        {"inside an error", reinterpret_cast<char*>(error) + 8, false, false},
        {"destroyed", destroyedAddress, false, false},
        {"an error", error, true, false},
        {"a notification", notification, false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(QortaNSObject_RetainObject(c.address), c.address) << c.name;
        QortaNSObject_ReleaseObject(c.address);
        EXPECT_EQ(QortaNSError_Code(c.address), c.asError ? 7 : 0) << c.name;
        EXPECT_EQ(QortaNSError_Description(c.address) != nullptr, c.asError) << c.name;
        EXPECT_EQ(QortaNSError_Reason(c.address) != nullptr, c.asError) << c.name;
        EXPECT_EQ(QortaNSNotification_Name(c.address) != nullptr, c.asNotification) << c.name;
    }
    EXPECT_EQ(error->RetainCount(), 1);
    EXPECT_EQ(notification->RetainCount(), 1);
    error->Release();
    notification->Release();
}
