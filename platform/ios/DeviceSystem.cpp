// The device's description from uname, with values tests choose; the vendor
// identifier from libuuid, kept in a file of the container.
#include "platform/ios/DeviceSystem.h"

#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceScreen.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <uuid/uuid.h>

const char* const DeviceSystem::kVendorIdentifierFileName = "VendorIdentifier";
const char* const DeviceSystem::kHeadlessPhoneModel = "iPhone6,1";
const char* const DeviceSystem::kHeadlessPadModel = "iPad4,1";

namespace
{
    const size_t kUUIDTextLength = 36;

    std::mutex s_Mutex;
    std::string s_MachineModel;
    std::string s_Name;
    std::string s_SystemName;
    std::string s_SystemVersion;
    std::string s_VendorIdentifierPath; // the file the cached identifier belongs to
    std::string s_VendorIdentifier;

    enum class HostField { kNode, kSystem, kRelease };

    std::string HostValue(HostField field)
    {
        utsname host;
        if (uname(&host) != 0)
            return std::string();
        switch (field)
        {
            case HostField::kNode: return host.nodename;
            case HostField::kSystem: return host.sysname;
            case HostField::kRelease: return host.release;
        }
        return std::string();
    }

    std::string ChosenOrHost(const std::string& chosen, HostField field)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return chosen.empty() ? HostValue(field) : chosen;
    }

    void Choose(std::string& slot, const std::string& value)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        slot = value;
    }

    // Only a plain file (or a link to one) holds an identifier; a named pipe
    // would block the read.
    bool ReadIdentifier(const std::string& path, std::string& identifier)
    {
        int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        struct stat status;
        char text[kUUIDTextLength + 2] = {};
        ssize_t count = -1;
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        {
            while ((count = read(descriptor, text, sizeof(text) - 1)) < 0 && errno == EINTR)
            {
            }
        }
        close(descriptor);
        uuid_t parsed;
        if (count != (ssize_t)kUUIDTextLength || uuid_parse(text, parsed) != 0)
            return false;
        identifier.assign(text, kUUIDTextLength);
        return true;
    }

    std::string NewIdentifier()
    {
        uuid_t uuid;
        uuid_generate_random(uuid);
        char text[kUUIDTextLength + 1];
        uuid_unparse_upper(uuid, text);
        return text;
    }

    // Another process of the same install may make one at the same moment:
    // the file appears complete or not at all (link of a written temporary),
    // and whichever was linked first is the identifier of both.
    std::string LoadOrCreateIdentifier(const std::string& path)
    {
        std::string identifier;
        if (ReadIdentifier(path, identifier))
            return identifier;

        identifier = NewIdentifier();
        std::string temporary = path + ".XXXXXX";
        int descriptor = mkstemp(temporary.data());
        if (descriptor < 0)
            return identifier; // a sandbox we cannot write: stable for this run only
        bool written = write(descriptor, identifier.data(), identifier.size()) == (ssize_t)identifier.size() &&
                       fsync(descriptor) == 0;
        written = close(descriptor) == 0 && written;
        if (written && link(temporary.c_str(), path.c_str()) != 0 && errno == EEXIST)
        {
            std::string existing;
            if (ReadIdentifier(path, existing))
                identifier = existing;
            else
                rename(temporary.c_str(), path.c_str()); // a damaged file is replaced
        }
        unlink(temporary.c_str());
        return identifier;
    }
}

std::string DeviceSystem::MachineModel()
{
    // The host's machine name is no device model: the shell could not tell
    // the screen's density from it. The headless device is the phone of its
    // 640 x 1136 screen, or a pad of the same scale.
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_MachineModel.empty())
        return s_MachineModel;
    return DeviceInterface::InterfaceIdiom() == kDeviceIdiomPad ? kHeadlessPadModel : kHeadlessPhoneModel;
}

void DeviceSystem::SetMachineModel(const std::string& model)
{
    Choose(s_MachineModel, model);
}

std::string DeviceSystem::Name()
{
    return ChosenOrHost(s_Name, HostField::kNode);
}

void DeviceSystem::SetName(const std::string& name)
{
    Choose(s_Name, name);
}

std::string DeviceSystem::SystemName()
{
    return ChosenOrHost(s_SystemName, HostField::kSystem);
}

void DeviceSystem::SetSystemName(const std::string& name)
{
    Choose(s_SystemName, name);
}

std::string DeviceSystem::SystemVersion()
{
    return ChosenOrHost(s_SystemVersion, HostField::kRelease);
}

void DeviceSystem::SetSystemVersion(const std::string& version)
{
    Choose(s_SystemVersion, version);
}

bool DeviceSystem::IsHostSystemVersion()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_SystemVersion.empty();
}

std::string DeviceSystem::IdentifierForVendor()
{
    std::string path = DeviceContainer::LibraryPath() + "/" + kVendorIdentifierFileName;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (path != s_VendorIdentifierPath)
    {
        s_VendorIdentifier = LoadOrCreateIdentifier(path);
        s_VendorIdentifierPath = path;
    }
    return s_VendorIdentifier;
}
