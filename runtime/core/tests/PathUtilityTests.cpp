/*
 * Runs tables of paths through the path helpers and compares each result with a literal. Results
 * are turned into std::string first, so the comparison is by content. The tables hold the edge
 * cases: empty strings, trailing slashes, dots in folder names and prefixes that end inside a
 * name.
 */
#include "runtime/core/utility/PathUtility.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(PathUtility, JoinPathPutsExactlyOneSlash)
{
    struct Case { const char* a; const char* b; const char* joined; };
    const Case cases[] = {
        { "Data", "mainData", "Data/mainData" },
        { "Data/", "mainData", "Data/mainData" },
        { "Data", "/mainData", "Data/mainData" },
        { "Data/", "/mainData", "Data/mainData" },
        { "", "mainData", "mainData" },
        { "Data", "", "Data" },
        { "", "", "" },
        { "/", "x", "/x" },
    };
    // An empty side adds no slash, so "" and "mainData" give "mainData", while a lone "/" on the
    // left is kept as the root: "/x".
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        EXPECT_EQ(std::string(JoinPath(c.a, c.b)), c.joined);
    }
}

TEST(PathUtility, ExtensionsAndComponents)
{
    struct Case { const char* path; const char* extension; const char* stripped; const char* last; const char* withoutLast; };
    // "file." has an empty extension, yet stripping still removes its dot. "dir/" has an empty
    // last component, and cutting that off also drops the slash.
    const Case cases[] = {
        { "Data/level0.assets", "assets", "Data/level0", "level0.assets", "Data" },
        { "a.b/c", "", "a.b/c", "c", "a.b" },                  // the dot is in a folder name
        { "archive.tar.gz", "gz", "archive.tar", "archive.tar.gz", "" },
        { "noext", "", "noext", "noext", "" },
        { "dir/", "", "dir/", "", "dir" },
        { "file.", "", "file", "file.", "" },
        { "", "", "", "", "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(std::string(PathExtension(c.path)), c.extension);
        EXPECT_EQ(std::string(StripPathExtension(c.path)), c.stripped);
        EXPECT_EQ(std::string(LastPathComponent(c.path)), c.last);
        EXPECT_EQ(std::string(PathWithoutLastComponent(c.path)), c.withoutLast);
        // The result points into the path itself, so it reads as a string up to the path's own
        // terminator.
        EXPECT_STREQ(PathLastComponentStart(c.path, strlen(c.path)), c.last);
    }
    EXPECT_EQ(std::string(AppendPathExtension("level0", "assets")), "level0.assets");
    EXPECT_EQ(std::string(AppendPathExtension("level0", "")), "level0");

    const char* path = "a/b/c";
    // With a count of 3 only "a/b" is seen: its last slash is at index 1, so the component starts
    // at index 2.
    EXPECT_EQ(PathLastComponentStart(path, 3), path + 2) << "only the first count characters are searched";
}

TEST(PathUtility, IsPathPrefixIgnoringCase)
{
    struct Case { const char* path; const char* prefix; bool expected; };
    const Case cases[] = {
        { "Library/Caches/x", "library/caches", true },
        { "Library/Caches", "LIBRARY/CACHES", true },     // equal lengths
        { "Library/CachesOld", "Library/Caches", false }, // not at a folder boundary
        { "Library/Caches/x", "Library/", true },          // prefix ends with "/"
        { "anything", "", true },
        { "Lib", "Library", false },                      // path shorter
        { "Librarz/x", "Library", false },
    };
    // A match must end at a slash or at the end of the path. "Library/CachesOld" agrees for 14
    // characters, but the next one is "O", so it fails.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " / " + c.prefix);
        EXPECT_EQ(IsPathPrefixIgnoringCase(c.path, c.prefix), c.expected);
    }
}
