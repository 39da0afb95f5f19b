// The shell's helpers for the system's objects, as native code calls them: a
// null object answers nothing, retains balance releases.
#include "Classes/FoundationHelpers.h"
#include "platform/ios/DeviceObject.h"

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
