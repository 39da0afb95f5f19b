/*
 * Checks the directory functions against real files, folders, symbolic links and file locks. Each
 * fixture test starts in a fresh temporary folder, fills it through WriteFile, mkdir and symlink,
 * calls the function and then looks at the result and at what is left on disk. The name filter
 * needs no folder and runs from a plain table. Tests of relative paths set the global base
 * directory and have to clear it again, or later tests would resolve their paths against a deleted
 * folder. For the lock tests a forked child holds the lock while the parent probes.
 */
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/File.h"
#include "testing/FileTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

class DirectoryTest : public testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so no test sees files left by another. The
    // folder's destructor removes it with DeleteTreeAtPath, which is also under test below.
    TemporaryFolder m_Folder;
};

TEST(DirectoryUtility, IgnoredFileNames)
{
    struct Case { const char* name; bool ignored; };
    // The rules behind the table: a leading dot, the whole name "cvs" in either case, a final "~",
    // or a final ".tmp" in either case. "cvsroot" shows that a prefix is not enough, and "tmp"
    // that the dot is required.
    const Case cases[] = {
        { "", true },
        { ".hidden", true },
        { ".", true },
        { "CVS", true },
        { "cvs", true },
        { "cvsroot", false },
        { "backup~", true },
        { "scratch.tmp", true },
        { "SCRATCH.TMP", true },
        { ".tmp", true },
        { "data.tmp.bak", false },   // ".tmp" only counts at the end
        { "tmp", false },
        { "level0", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The length is passed beside the pointer; for the empty name it is 0, and that name
        // counts as ignored.
        EXPECT_EQ(IsIgnoredFileName(c.name, strlen(c.name)), c.ignored);
    }
}

TEST_F(DirectoryTest, ExistenceTestsTellFilesFromFolders)
{
    m_Folder.WriteFile("file", "x");
    // The system's mkdir is used here, so this test does not depend on the library's own folder
    // creation.
    ASSERT_EQ(mkdir((m_Folder / "folder").c_str(), 0755), 0);
    struct Case { std::string path; bool file; bool folder; };
    // A missing path is neither file nor folder, so neither function may be written as the
    // negation of the other.
    const Case cases[] = {
        { m_Folder / "file", true, false },
        { m_Folder / "folder", false, true },
        { m_Folder / "missing", false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsExistingFile(c.path), c.file);
        EXPECT_EQ(IsExistingDirectory(c.path), c.folder);
    }
}

TEST_F(DirectoryTest, ListingSkipsHousekeepingFilesAndJoinsThePathAsPassed)
{
    // Three of these seven names survive the filter: "a", "b" and "c.tmpl", whose ending is longer
    // than ".tmp". The folder "sub" is added to them below.
    const char* names[] = { "b", "a", ".DS_Store", "CVS", "notes~", "x.TMP", "c.tmpl" };
    for (const char* name : names)
        m_Folder.WriteFile(name, "");
    ASSERT_EQ(mkdir((m_Folder / "sub").c_str(), 0755), 0);

    SetBaseDirectory(m_Folder.Path());
    EnginePathSet entries;
    // An empty path means the base directory itself, and the entries then carry no prefix at all,
    // not even a slash.
    EXPECT_TRUE(ListDirectoryEntries("", entries));
    // "b" was written before "a", so this comparison also requires the set to iterate in sorted
    // order.
    std::vector<std::string> relative(entries.begin(), entries.end());
    EXPECT_EQ(relative, (std::vector<std::string>{ "a", "b", "c.tmpl", "sub" }));

    entries.clear();
    // The path already ends in a slash. The expected key has exactly one slash before "a", so
    // joining must not add a second.
    EXPECT_TRUE(ListDirectoryEntries(m_Folder.Path() + "/", entries));
    EXPECT_EQ(entries.count(EngineString((m_Folder / "a").c_str())), 1u);
    ClearBaseDirectory();

    EXPECT_FALSE(ListDirectoryEntries(m_Folder / "missing", entries));
}

// The listing without folders keeps exactly the entries the folder test
// rejects: links are followed, a broken one stays, relative paths resolve
// against the base directory.
TEST_F(DirectoryTest, ListingButFoldersLeavesWhatTheFolderTestAccepts)
{
    m_Folder.WriteFile("a.ttf", "");
    m_Folder.WriteFile(".hidden", "");
    ASSERT_EQ(mkdir((m_Folder / "sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink((m_Folder / "sub").c_str(), (m_Folder / "folderLink").c_str()), 0);
    ASSERT_EQ(symlink((m_Folder / "a.ttf").c_str(), (m_Folder / "fileLink").c_str()), 0);
    // The target "gone" is never created. The folder test follows the link, finds nothing and
    // answers no, which is why the link stays in the listing.
    ASSERT_EQ(symlink((m_Folder / "gone").c_str(), (m_Folder / "broken").c_str()), 0);

    // Both roots name the same folder. The empty one yields bare names, the absolute one yields
    // full paths, and the two must agree on what is left out.
    for (const std::string& root : { std::string(), m_Folder.Path() })
    {
        SCOPED_TRACE(root.empty() ? "relative" : "absolute");
        SetBaseDirectory(m_Folder.Path());
        EnginePathSet files, all;
        EXPECT_TRUE(ListDirectoryEntriesButFolders(root, files));
        ASSERT_TRUE(ListDirectoryEntries(root, all));
        EnginePathSet expected;
        for (const EngineString& entry : all)
            if (!IsExistingDirectory(entry.c_str()))
                expected.insert(entry);
        // Cleared only after the loop above: in the relative round IsExistingDirectory needs the
        // base directory to find the bare names.
        ClearBaseDirectory();
        EXPECT_EQ(files, expected);
        // Six entries were made. The filter drops ".hidden", and "sub" and "folderLink" are
        // folders, which leaves three. The fixed count catches the case where both sets are wrong
        // in the same way, for example both empty.
        EXPECT_EQ(files.size(), 3u) << "a.ttf, fileLink and broken";
    }
    EnginePathSet none;
    EXPECT_FALSE(ListDirectoryEntriesButFolders(m_Folder / "missing", none));
}

TEST_F(DirectoryTest, CreateDirectoryRecursiveMakesEveryMissingFolder)
{
    std::string deep = m_Folder / "one/two/three";
    EXPECT_TRUE(CreateDirectoryRecursive(deep));
    EXPECT_TRUE(IsExistingDirectory(deep));
    // A folder that already exists counts as success, so callers need not test for it first.
    EXPECT_TRUE(CreateDirectoryRecursive(deep)) << "existing";
    EXPECT_TRUE(CreateDirectoryIfMissing(deep));

    // A plain file in the way is a failure, both as the last part of the path and as a parent of
    // it.
    m_Folder.WriteFile("file", "x");
    EXPECT_FALSE(CreateDirectoryRecursive(m_Folder / "file"));
    EXPECT_FALSE(CreateDirectoryIfMissing(m_Folder / "file"));
    EXPECT_FALSE(CreateDirectoryRecursive(m_Folder / "file/below"));
    EXPECT_FALSE(CreateDirectoryRecursive("nofolder")) << "no parent and no '/'";
}

TEST_F(DirectoryTest, DeletingATreeRemovesLinksNotTheirTargets)
{
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder / "outside"));
    m_Folder.WriteFile("outside/keep", "precious");
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder / "tree/inner"));
    m_Folder.WriteFile("tree/inner/file", "x");
    // One link to a folder and one to a file, at different depths, both pointing out of the tree.
    // Following either while deleting would destroy "outside/keep".
    ASSERT_EQ(symlink((m_Folder / "outside").c_str(), (m_Folder / "tree/folderLink").c_str()), 0);
    ASSERT_EQ(symlink((m_Folder / "outside/keep").c_str(), (m_Folder / "tree/inner/fileLink").c_str()), 0);

    EXPECT_EQ(DeleteTreeAtPath(m_Folder / "tree"), 0);
    struct stat status;
    // lstat looks at the name itself, so even a dangling link left in its place would be noticed.
    EXPECT_NE(lstat((m_Folder / "tree").c_str(), &status), 0);
    EXPECT_TRUE(IsExistingFile(m_Folder / "outside/keep"));

    // Here the link is the path passed in, not something met below it; still only the link may go.
    ASSERT_EQ(symlink((m_Folder / "outside").c_str(), (m_Folder / "lonelyLink").c_str()), 0);
    EXPECT_TRUE(DeleteAbsolutePath(m_Folder / "lonelyLink"));
    EXPECT_TRUE(IsExistingDirectory(m_Folder / "outside"));

    // The two functions report in opposite ways: DeleteTreeAtPath returns 0 for success,
    // DeleteAbsolutePath returns true.
    EXPECT_NE(DeleteTreeAtPath(m_Folder / "missing"), 0);
    EXPECT_FALSE(DeleteAbsolutePath(m_Folder / "missing"));
}

TEST_F(DirectoryTest, RenamePath)
{
    m_Folder.WriteFile("from", "x");
    EXPECT_TRUE(RenamePath(m_Folder / "from", m_Folder / "to"));
    EXPECT_TRUE(IsExistingFile(m_Folder / "to"));
    // The first rename moved "from" away, so the second has no source.
    EXPECT_FALSE(RenamePath(m_Folder / "from", m_Folder / "again"));
}

// A second process holds an exclusive flock on one file until told to let go.
class LockingProcess
{
public:
    // Returns only after the child has reported, so Locked() is final from then on. If a pipe or
    // the fork fails, Locked() stays false, and tests must assert it before they probe.
    explicit LockingProcess(const std::string& path)
    {
        // "ready" carries the child's one-byte verdict to the parent. Nothing is ever written to
        // "release"; closing it is the signal.
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_Child = fork();
        if (m_Child == 0)
        {
            close(ready[0]);
            // The child must drop its copy of the write end, or its own read below would never see
            // end of file.
            close(release[1]);
            int descriptor = open(path.c_str(), O_RDONLY);
            char byte = descriptor >= 0 && flock(descriptor, LOCK_EX) == 0 ? 'L' : 'E';
            (void)!write(ready[1], &byte, 1);
            (void)!read(release[0], &byte, 1);
            // _exit skips the exit handlers and stream flushes that the child inherited from the
            // test process. Ending the process also closes the descriptor and with it drops the
            // lock.
            _exit(0);
        }
        // With the parent's copy closed, the read below returns 0 if the child dies before it
        // reports, instead of waiting forever.
        close(ready[1]);
        close(release[0]);
        char byte = 0;
        m_Locked = read(ready[0], &byte, 1) == 1 && byte == 'L';
        close(ready[0]);
        m_Release = release[1];
    }
    ~LockingProcess()
    {
        // Covers both a failed pipe and a failed fork: there is no child to wait for.
        if (m_Child <= 0)
            return;
        close(m_Release);   // end of file wakes the child
        int status;
        // Must come after the close, since the child ends only once it is woken. After it returns
        // the lock is gone, which later checks in the same test rely on.
        waitpid(m_Child, &status, 0);
    }
    bool Locked() const { return m_Locked; }

private:
    pid_t m_Child = -1;
    int m_Release = -1;
    bool m_Locked = false;
};

TEST_F(DirectoryTest, LockedPathsAreThoseAnotherProcessHoldsExclusively)
{
    EXPECT_FALSE(IsPathLockedRecursive(m_Folder.Path())) << "empty folder";

    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder / "cache/bundle"));
    m_Folder.WriteFile("cache/a", "a");
    m_Folder.WriteFile("cache/bundle/data", "d");
    EXPECT_FALSE(IsPathLockedRecursive(m_Folder / "cache"));

    {
        LockingProcess holder(m_Folder / "cache/bundle/data");
        ASSERT_TRUE(holder.Locked());
        // One locked file two levels down is enough to make the whole tree count as locked, while
        // its unlocked neighbour "a" does not.
        EXPECT_TRUE(IsPathLockedRecursive(m_Folder / "cache"));
        EXPECT_TRUE(IsPathLockedRecursive(m_Folder / "cache/bundle/data"));
        EXPECT_FALSE(IsPathLockedRecursive(m_Folder / "cache/a"));
    }
    // Names that listings skip still lie in the tree.
    for (const char* hidden : {"cache/.hidden", "cache/bundle/level.tmp"})
    {
        m_Folder.WriteFile(hidden, "h");
        LockingProcess holder(m_Folder / hidden);
        ASSERT_TRUE(holder.Locked());
        EXPECT_TRUE(IsPathLockedRecursive(m_Folder / "cache")) << hidden;
    }
    EXPECT_FALSE(IsPathLockedRecursive(m_Folder / "cache")) << "the lock went with the process";
    EXPECT_FALSE(IsPathLockedRecursive(m_Folder / "missing"));

    // The test itself must not leave a lock behind: our probe releases at once.
    int descriptor = open((m_Folder / "cache/a").c_str(), O_RDONLY);
    // LOCK_NB turns a leftover lock into a failure instead of a hang. flock belongs to the open
    // file, so a lock left by the probe's own descriptor would conflict even within this process.
    EXPECT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0);
    close(descriptor);
}

TEST_F(DirectoryTest, LinksBelowAFolderAreNotFollowedForLocks)
{
    // Two links back up the tree: followed, every level would branch twice
    // until the path grew too long.
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder / "cache/one"));
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder / "cache/two"));
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder / "elsewhere"));
    m_Folder.WriteFile("elsewhere/data", "d");
    // A relative link target is resolved from the folder that holds the link, so ".." here means
    // "cache" again.
    ASSERT_EQ(symlink("..", (m_Folder / "cache/one/up").c_str()), 0);
    ASSERT_EQ(symlink("..", (m_Folder / "cache/two/up").c_str()), 0);
    ASSERT_EQ(symlink((m_Folder / "elsewhere").c_str(), (m_Folder / "cache/one/out").c_str()), 0);
    ASSERT_EQ(symlink((m_Folder / "elsewhere/data").c_str(), (m_Folder / "cache/two/file").c_str()), 0);

    LockingProcess holder(m_Folder / "elsewhere/data");
    ASSERT_TRUE(holder.Locked());
    // A lock outside the tree does not hold it: deleting the tree only unlinks the links.
    EXPECT_FALSE(IsPathLockedRecursive(m_Folder / "cache"));
    // The same lock is found through the real folder, so the negative answer above comes from
    // skipping links and not from a lock that went unseen.
    EXPECT_TRUE(IsPathLockedRecursive(m_Folder / "elsewhere"));
    EXPECT_EQ(DeleteTreeAtPath(m_Folder / "cache"), 0);
    EXPECT_TRUE(IsExistingFile(m_Folder / "elsewhere/data"));
}
