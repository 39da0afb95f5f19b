/*
 * Checks that an install keeps one vendor identifier in a file under its Library folder, and that
 * the device reports its own or a chosen model. Tests pick an install by setting the container's
 * root to a temporary folder; moving to another root and back makes the next request go to the
 * file again. The identifier must survive such a move, a damaged file, a pipe in the file's place
 * and several processes asking at once. Root, idiom and model are process-wide, so each test puts
 * back what it changed.
 */
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSystem.h"
#include "platform/ios/tests/FifoFeeder.h"
#include "testing/FileTestSupport.h"

#include <cctype>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Accepts 36 characters with dashes at 8, 13, 18 and 23 and digits or A to F elsewhere; a
    // lower-case "a" fails.
    bool IsUpperCaseUUID(const std::string& text)
    {
        if (text.size() != 36)
            return false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            char c = text[i];
            bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // The cast matters because isdigit is undefined for negative values, which a plain
            // char can hold.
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
    // Asking for the second install's identifier in between makes the process let go of the first
    // one, so the damaged file is really read on the return.
    DeviceContainer::SetRoot(second.Path());
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), other);
    DeviceContainer::SetRoot(first.Path());
    std::string replaced = DeviceSystem::IdentifierForVendor();
    EXPECT_TRUE(IsUpperCaseUUID(replaced)) << replaced;
    EXPECT_NE(replaced, identifier);
    DeviceContainer::SetRoot(second.Path());
    DeviceContainer::SetRoot(first.Path());
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), replaced);

    EXPECT_EQ(CountFolderEntries(first / "Library"), 3) << "Caches, Preferences and the identifier; no temporary file";
    DeviceContainer::SetRoot("");
}

// The model is the headless device's own for its idiom, never the host's
// machine name, until a test chooses one; the rest are the host's.
TEST(DeviceSystem, ChosenDescriptionOrTheDevicesOwn)
{
    // The idiom is shared with the other tests, so both parts of it are saved here and restored at
    // the end.
    const int idiom = DeviceInterface::InterfaceIdiom();
    const bool reports = DeviceInterface::ReportsIdiom();
    DeviceInterface::SetInterfaceIdiom(true, kDeviceIdiomPhone);
    EXPECT_EQ(DeviceSystem::MachineModel(), "iPhone6,1");
    DeviceInterface::SetInterfaceIdiom(true, kDeviceIdiomPad);
    EXPECT_EQ(DeviceSystem::MachineModel(), "iPad4,1");
    DeviceSystem::SetMachineModel("iPhone7,2");
    EXPECT_EQ(DeviceSystem::MachineModel(), "iPhone7,2");
    DeviceSystem::SetMachineModel("");
    EXPECT_EQ(DeviceSystem::MachineModel(), "iPad4,1");
    DeviceInterface::SetInterfaceIdiom(reports, idiom);
    EXPECT_EQ(DeviceSystem::SystemName(), "Linux");
}

// A named pipe where the identifier belongs is a damaged file: replaced by a
// new identifier at once, never read (which would block the first use).
TEST(DeviceSystem, AVendorIdentifierPipeIsReplaced)
{
    TemporaryFolder install;
    TemporaryFolder other;
    DeviceContainer::SetRoot(other.Path());
    DeviceSystem::IdentifierForVendor();
    // This is itself a well-formed identifier, so code that read the pipe would accept it. Getting
    // a different one shows that the pipe's content was not used.
    const char kFed[] = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    std::string path = install / (std::string("Library/") + DeviceSystem::kVendorIdentifierFileName);
    DeviceContainer::SetRoot(install.Path());
    std::string identifier;
    {
        FifoFeeder pipe(path, kFed);
        identifier = DeviceSystem::IdentifierForVendor();
    }
    EXPECT_TRUE(IsUpperCaseUUID(identifier)) << identifier;
    EXPECT_NE(identifier, kFed);
    struct stat status;
    // lstat looks at the path itself, so a symbolic link to a regular file would not pass.
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    DeviceContainer::SetRoot(other.Path());
    DeviceContainer::SetRoot(install.Path());
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), identifier);
    DeviceContainer::SetRoot("");
}

// Several processes of one fresh install ask at the same moment: all get
// the one identifier that the file then holds.
TEST(DeviceSystem, ProcessesStartingTogetherShareOneVendorIdentifier)
{
    TemporaryFolder install;
    const int kProcesses = 8;
    // This pipe is a starting gate. Nothing is written to it: the children block in read until the
    // last write end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<std::pair<pid_t, int>> children;
    for (int i = 0; i < kProcesses; ++i)
    {
        int answer[2];
        ASSERT_EQ(pipe(answer), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Each child inherits a copy of the write end. If it stayed open, the gate would not
            // open and the children would wait for ever.
            close(start[1]);
            close(answer[0]);
            char go;
            (void)!read(start[0], &go, 1); // returns once the parent closes its end
            DeviceContainer::SetRoot(install.Path());
            std::string identifier = DeviceSystem::IdentifierForVendor();
            (void)!write(answer[1], identifier.data(), identifier.size());
            // _exit skips destructors and exit handlers, so a child neither deletes the shared
            // temporary folder nor goes on with the test run.
            _exit(0);
        }
        // The parent's copy must go, or the reading loop below would not see the end of the
        // answer.
        close(answer[1]);
        children.emplace_back(child, answer[0]);
    }
    close(start[0]);
    // Closing the last write end releases all eight children at nearly the same moment.
    close(start[1]);

    std::set<std::string> identifiers;
    for (auto [child, answer] : children)
    {
        std::string identifier;
        char buffer[64];
        ssize_t count;
        while ((count = read(answer, buffer, sizeof(buffer))) > 0)
            identifier.append(buffer, (size_t)count);
        close(answer);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        identifiers.insert(identifier);
    }
    // A child that answered nothing would add an empty entry and make the count 2; if all of them
    // failed that way, the format check would catch it.
    ASSERT_EQ(identifiers.size(), 1u);
    EXPECT_TRUE(IsUpperCaseUUID(*identifiers.begin())) << *identifiers.begin();
    // The parent has not asked for this install's identifier before, so its answer comes from the
    // file the children left.
    DeviceContainer::SetRoot(install.Path());
    EXPECT_EQ(DeviceSystem::IdentifierForVendor(), *identifiers.begin());
    DeviceContainer::SetRoot("");
}
