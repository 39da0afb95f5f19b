// The field rename table keeps earlier names per class and current field name.
#include "runtime/transfer/FieldRenameTable.h"

#include <gtest/gtest.h>
#include <string>

TEST(FieldRenameTable, KeepsItsOwnCopiesOfEarlierNames)
{
    std::string temporary = "bouncyness";
    RegisterFieldRename("PhysicMaterial", temporary.c_str(), "bounciness");
    temporary = "overwritten";
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterFieldRename("Camera", "isOrtho", "orthographic");

    struct Case
    {
        const char* className;
        const char* currentName;
        std::vector<std::string> earlier;
    };
    const Case cases[] = {
        { "PhysicMaterial", "bounciness", { "bouncyness" } },
        { "Camera", "orthographic", { "is ortho graphic", "isOrtho" } },
        { "Camera", "bounciness", {} },
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> names;
        for (const char* name : EarlierFieldNames(test.className, test.currentName))
            names.push_back(name);
        EXPECT_EQ(names, test.earlier) << test.className << "." << test.currentName;
    }
    ClearFieldRenames();
    EXPECT_TRUE(EarlierFieldNames("Camera", "orthographic").empty());
}
