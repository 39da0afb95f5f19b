// The digest text beside an assembly: only the exact form names the bytes,
// and a folder check refuses exactly the assemblies their digests do not
// describe, leaving a digest without its assembly to the loader; in a folder
// that records digests an assembly without one is named too, and a folder
// without any digest is not checked.
#include "runtime/scripting/AssemblyDigest.h"

#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

TEST(AssemblyDigest, OnlyTheExactTextNamesTheBytes)
{
    const std::string bytes = "MZ an assembly's bytes";
    const EngineString written = AssemblyDigestText(bytes.data(), bytes.size());
    const std::string digest(written.data(), written.size());
    std::string upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(toupper(c)); });
    struct Case
    {
        const char* name;
        std::string text;
        std::string bytes;
        bool matches;
    };
    const Case cases[] = {
        {"as written", digest, bytes, true},
        {"other bytes", digest, bytes.substr(1), false},
        {"no line break", digest.substr(0, 40), bytes, false},
        {"a second line break", digest + "\n", bytes, false},
        {"upper-case digits", upper, bytes, false},
        {"empty", "", bytes, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.matches, AssemblyMatchesDigest(test.text, test.bytes.data(), test.bytes.size())) << test.name;
}

TEST(AssemblyDigest, TheFolderCheckNamesWhatItsDigestsDoNotDescribe)
{
    TemporaryFolder folder;
    const auto record = [&](const std::string& name, const std::string& bytes) {
        folder.WriteFile(name, bytes);
        const EngineString digest = AssemblyDigestText(bytes.data(), bytes.size());
        folder.WriteFile(name + kAssemblyDigestSuffix, std::string(digest.data(), digest.size()));
    };
    record("Kept.dll", "kept bytes");
    record("Changed.dll", "first bytes");
    folder.WriteFile("Changed.dll", "other bytes");
    record("Gone.dll", "gone bytes");
    std::filesystem::remove(folder / "Gone.dll");
    folder.WriteFile("Unrecorded.dll", "any bytes");

    record("Undigestible.dll", "undigestible bytes");
    folder.WriteFile(std::string("Undigestible.dll") + kAssemblyDigestSuffix, "not a digest\n");

    std::vector<EngineString> damaged = FindDamagedAssemblies(folder.Path());
    std::sort(damaged.begin(), damaged.end());
    ASSERT_EQ(2u, damaged.size());
    EXPECT_EQ("Changed.dll", damaged[0]);
    EXPECT_EQ("Undigestible.dll", damaged[1]);
    // Only assemblies need a digest; a folder named like one is no assembly.
    folder.WriteFile("notes.txt", "any text");
    std::filesystem::create_directory(folder / "Folder.dll");
    EXPECT_EQ(std::vector<EngineString>{"Unrecorded.dll"}, FindUndigestedAssemblies(folder.Path()));
}

TEST(AssemblyDigest, AFolderWithoutDigestsIsNotChecked)
{
    TemporaryFolder folder;
    folder.WriteFile("First.dll", "first bytes");
    folder.WriteFile("Second.dll", "second bytes");
    EXPECT_TRUE(FindDamagedAssemblies(folder.Path()).empty());
    EXPECT_TRUE(FindUndigestedAssemblies(folder.Path()).empty());
}
