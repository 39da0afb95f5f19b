// Backup exclusion marks as extended attributes.
#include "platform/ios/DeviceBackup.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>

// Marks files as excluded from backup through an extended attribute, with a set in memory for file
// systems that answer ENOTSUP. All three operations try the attribute first and turn to the set
// only when that settles nothing. The set is guarded by its mutex and is lost when the process
// ends.
const char* const DeviceBackup::kAttributeName = "user.com.apple.MobileBackup";

namespace
{
    const unsigned char kExcludedValue = 1;

    // Files on file systems that refuse user attributes, by device and inode
    // so that the mark follows the file and not the spelling of its path.
    std::mutex s_FallbackMutex;
    std::set<std::pair<dev_t, ino_t>> s_FallbackMarks;

    // Follows symbolic links, so a link and its target share one identity. Fails when the path
    // cannot be examined.
    bool FileIdentity(const std::string& path, std::pair<dev_t, ino_t>& identity)
    {
        struct stat status;
        if (stat(path.c_str(), &status) != 0)
            return false;
        identity = { status.st_dev, status.st_ino };
        return true;
    }
}

bool DeviceBackup::SetExcluded(const std::string& path)
{
    // Flags of 0 create the attribute or replace it, so marking a file twice succeeds both times.
    if (setxattr(path.c_str(), kAttributeName, &kExcludedValue, 1, 0) == 0)
        return true;
    if (errno != ENOTSUP)
        return false;
    std::pair<dev_t, ino_t> identity;
    if (!FileIdentity(path, identity))
        return false;
    std::lock_guard<std::mutex> lock(s_FallbackMutex);
    s_FallbackMarks.insert(identity);
    return true;
}

bool DeviceBackup::ClearExcluded(const std::string& path)
{
    if (removexattr(path.c_str(), kAttributeName) == 0)
        return true;
    // ENODATA also goes on to the set: the attribute is absent, but a remembered mark may still
    // exist. Other errors end the call.
    if (errno != ENOTSUP && errno != ENODATA)
        return false;
    std::pair<dev_t, ino_t> identity;
    if (!FileIdentity(path, identity))
        return false;
    std::lock_guard<std::mutex> lock(s_FallbackMutex);
    return s_FallbackMarks.erase(identity) != 0;
}

bool DeviceBackup::IsExcluded(const std::string& path)
{
    unsigned char value = 0;
    // An attribute of exactly one byte decides the answer, even when its value is not 1. A
    // missing, empty or longer one falls through to the remembered marks.
    if (getxattr(path.c_str(), kAttributeName, &value, 1) == 1)
        return value == kExcludedValue;
    std::pair<dev_t, ino_t> identity;
    if (!FileIdentity(path, identity))
        return false;
    std::lock_guard<std::mutex> lock(s_FallbackMutex);
    return s_FallbackMarks.count(identity) != 0;
}
