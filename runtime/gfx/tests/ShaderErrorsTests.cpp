// The shader error list: its order, its de-duplication and what survives a clear.
#include "runtime/gfx/ShaderErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One AddError call, with the fields in the order of its parameters, so a table row can be written
// as a plain braced list.
struct Added
{
    const char* message;
    int line;
    bool warning;
    bool retained;
};

std::vector<std::string> Listed(const Tintwork::ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const Tintwork::ShaderError& e : errors)
        out.push_back(std::string(e.warning ? "W " : "E ") + std::to_string(e.line) + " " + e.message.c_str());
    return out;
}

TEST(ShaderErrors, KeepsErrorsFirstThenLinesThenMessagesWithoutRepeats)
{
    struct Case
    {
        const char* name;
        std::vector<Added> added;
        std::vector<std::string> listed;
        bool hasErrors;
    } cases[] = {
        {"an error comes before an earlier warning", {{"w", 3, true, false}, {"e", 7, false, false}}, {"E 7 e", "W 3 w"}, true},
        {"same line: messages byte-wise", {{"b", 5, false, false}, {"a", 5, false, false}}, {"E 5 a", "E 5 b"}, true},
        {"lines signed", {{"x", 2, false, false}, {"x", -1, false, false}, {"x", 0, false, false}}, {"E -1 x", "E 0 x", "E 2 x"}, true},
        {"a prefix comes first", {{"ab", 1, false, false}, {"a", 1, false, false}}, {"E 1 a", "E 1 ab"}, true},
        {"the same error twice is one", {{"e", 4, false, false}, {"e", 4, false, true}}, {"E 4 e"}, true},
        {"as warning and as error is two", {{"e", 4, true, false}, {"e", 4, false, false}}, {"E 4 e", "W 4 e"}, true},
        {"only warnings are no errors", {{"w", 1, true, false}, {"v", 1, true, false}}, {"W 1 v", "W 1 w"}, false},
        {"nothing", {}, {}, false},
    };
    for (const Case& c : cases)
    {
        Tintwork::ShaderErrors errors;
        for (const Added& a : c.added)
            errors.AddError(a.message, a.line, a.warning, a.retained);
        EXPECT_EQ(Listed(errors), c.listed) << c.name;
        EXPECT_EQ(errors.HasErrors(), c.hasErrors) << c.name;
    }
}

TEST(ShaderErrors, ClearUnretainedKeepsOnlyRetainedRecords)
{
    Tintwork::ShaderErrors errors;
    errors.AddError("kept", 1, false, true);
    errors.AddError("dropped", 2, false, false);
    // Differs from the kept record in being a warning too, so the two dropped records cover both
    // kinds.
    errors.AddError("dropped too", 0, true, false);
    errors.ClearUnretained();
    EXPECT_EQ(Listed(errors), std::vector<std::string>{"E 1 kept"});
}
} // namespace
