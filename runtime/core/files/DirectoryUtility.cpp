// Directories and the file system tree.
#include "runtime/core/files/DirectoryUtility.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/File.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/core/utility/StringUtility.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// stat follows symbolic links, so a link is judged by its target, and one whose target is gone has
// no type here. A failed stat, whatever the cause, answers false.
static bool StatHasType(std::string_view path, mode_t type)
{
    struct stat status;
    return stat(MakeAbsolutePath(path).c_str(), &status) == 0 && (status.st_mode & S_IFMT) == type;
}

bool IsExistingFile(std::string_view path)
{
    return StatHasType(path, S_IFREG);
}

bool IsExistingDirectory(std::string_view path)
{
    return StatHasType(path, S_IFDIR);
}

bool CreateDirectoryIfMissing(std::string_view path)
{
    if (IsExistingFile(path))
        return false;
    if (IsExistingDirectory(path))
        return true;
    // Another thread may make the same folder between the test and the call.
    return mkdir(MakeAbsolutePath(path).c_str(), 0755) == 0 || (errno == EEXIST && IsExistingDirectory(path));
}

// Climbs until a parent folder exists, then makes the folders on the way back down. With only "a"
// present, "a/b/c" first recurses on "a/b", whose parent exists; that call makes "a/b", and the
// outer one then makes "a/b/c".
bool CreateDirectoryRecursive(std::string_view path)
{
    if (IsExistingDirectory(PathWithoutLastComponent(path)))
    {
        if (IsExistingDirectory(path))
            return true;
        if (IsExistingFile(path))
            return false;
        return CreateDirectoryIfMissing(path);
    }

    // Cutting at the last slash shortens the path on each call, so the recursion ends: either a
    // parent is found or no slash is left and the call fails.
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    return CreateDirectoryRecursive(path.substr(0, slash)) && CreateDirectoryIfMissing(path);
}

bool IsIgnoredFileName(const char* name, size_t length)
{
    // The length test comes first because the two character tests would read outside an empty
    // name.
    if (length == 0 || name[0] == '.' || name[length - 1] == '~')
        return true;
    std::string_view text(name, length);
    if (EqualStringsIgnoreCase(text, "cvs"))
        return true;
    // The length test also keeps the start of substr from wrapping below zero. "a.TMP" has length
    // 5, so its last four characters are compared and it is ignored.
    return length >= 4 && EqualStringsIgnoreCase(text.substr(length - 4), ".tmp");
}

// The common worker of the three listings. It adds to the set without emptying it, so one set can
// gather several folders, and the set's order replaces the arbitrary order of readdir.
static bool ListEntries(std::string_view path, EnginePathSet& entries, bool skipIgnored, bool skipDirectories)
{
    DIR* directory = opendir(MakeAbsolutePath(path).c_str());
    if (!directory)
        return false;
    while (dirent* entry = readdir(directory))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (skipIgnored && IsIgnoredFileName(entry->d_name, strlen(entry->d_name)))
            continue;
        // Joined to the path as passed: a relative folder gives relative entries, which later
        // calls resolve against the base directory again.
        EngineString joined = JoinPath(path, entry->d_name);
        // The entry's own type saves a look-up; a link or an unknown type is
        // looked up, following the link.
        if (skipDirectories &&
            (entry->d_type == DT_DIR ||
             ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && IsExistingDirectory(joined))))
            continue;
        entries.insert(std::move(joined));
    }
    closedir(directory);
    return true;
}

bool ListDirectoryEntries(std::string_view path, EnginePathSet& entries)
{
    return ListEntries(path, entries, true, false);
}

bool ListAllDirectoryEntries(std::string_view path, EnginePathSet& entries)
{
    return ListEntries(path, entries, false, false);
}

bool ListDirectoryEntriesButFolders(std::string_view path, EnginePathSet& entries)
{
    return ListEntries(path, entries, true, true);
}

static bool IsFileLockedElsewhere(std::string_view path)
{
    File file;
    if (!file.Open(path, kReadPermission, 0))
        return true;
    // flock locks belong to the open file description, so our fresh
    // description conflicts with any other holder's exclusive lock.
    int descriptor = fileno(file.GetStream());
    // LOCK_NB makes the attempt return at once instead of waiting. An exclusive request is refused
    // by a shared lock as well, and any other failure of flock also counts as locked.
    bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(descriptor, LOCK_UN | LOCK_NB);
    // File's destructor does not close the stream, so without this call every tested file would
    // leave a descriptor open.
    file.Close();
    return locked;
}

bool IsPathLockedRecursive(std::string_view path)
{
    // This test follows links, so a link passed in by the caller is searched as a folder; only
    // links met among the entries below are skipped.
    if (IsExistingDirectory(path))
    {
        // Every file counts: a hidden or ".tmp" one is deleted with the tree too.
        EnginePathSet entries;
        if (!ListAllDirectoryEntries(path, entries))
            return false;
        for (const EngineString& entry : entries)
        {
            // Deleting the tree unlinks a link and leaves its target alone,
            // so nothing behind it can hold the tree; followed, a link back
            // up the tree would be walked again at every level.
            struct stat status;
            if (lstat(MakeAbsolutePath(entry).c_str(), &status) == 0 && S_ISLNK(status.st_mode))
                continue;
            if (IsPathLockedRecursive(entry))
                return true;
        }
        return false;
    }
    if (IsExistingFile(path))
        return IsFileLockedElsewhere(path);
    return false;
}

int DeleteTreeAtPath(std::string_view path)
{
    // The system calls need a terminated string, which a string_view does not promise.
    EngineString target(path);
    struct stat status;
    // lstat looks at the link itself, so a link to a folder is not taken for a directory and goes
    // to unlink below, leaving its target alone.
    int result = lstat(target.c_str(), &status);
    if (result != 0)
        return result;
    if (!S_ISDIR(status.st_mode))
        return unlink(target.c_str());

    DIR* directory = opendir(target.c_str());
    if (!directory)
        return -1;
    // Children go first because rmdir only removes an empty directory. The first failure ends the
    // whole walk, and what was deleted before it stays deleted.
    while (dirent* entry = readdir(directory))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        result = DeleteTreeAtPath(JoinPath(target, entry->d_name));
        if (result != 0)
        {
            // Each level of the recursion holds its own open directory, so each has to close it
            // before passing the failure up.
            closedir(directory);
            return result;
        }
    }
    closedir(directory);
    return rmdir(target.c_str());
}

bool DeleteAbsolutePath(std::string_view path)
{
    // Resolved once, here: DeleteTreeAtPath builds the children's paths from this absolute one.
    return DeleteTreeAtPath(MakeAbsolutePath(path)) == 0;
}

// Neither path goes through MakeAbsolutePath, so a relative one is taken against the process's
// working directory. An existing file at the target is replaced in one step; a move to another
// file system fails.
bool RenamePath(std::string_view from, std::string_view to)
{
    return rename(TempString(from).c_str(), TempString(to).c_str()) == 0;
}

bool SyncDirectory(std::string_view path)
{
    // O_DIRECTORY refuses anything but a folder, and O_CLOEXEC keeps the descriptor out of
    // programs started meanwhile. As in RenamePath, the path is used as passed.
    int descriptor = open(TempString(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}
