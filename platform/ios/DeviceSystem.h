// The device's description of itself, as the system reports it: the hardware
// model string, the user's name for the device, the system's name and version,
// and the identifier for the application's vendor.
//
// By default they are the host's (uname: "x86_64" as the model on this host,
// its node name, "Linux" and the kernel release); tests set their own, and an
// empty text goes back to the host's.
#pragma once

#include <string>

class DeviceSystem
{
public:
    static const char* const kVendorIdentifierFileName; // under the container's Library folder

    static std::string MachineModel();
    static void SetMachineModel(const std::string& model);
    static std::string Name();
    static void SetName(const std::string& name);
    static std::string SystemName();
    static void SetSystemName(const std::string& name);
    static std::string SystemVersion();
    static void SetSystemVersion(const std::string& version);
    // True while the version is the host's kernel release (none was chosen).
    static bool IsHostSystemVersion();

    // A random UUID in upper-case text, made on first use in a container and
    // kept in its sandbox, so it stays the same across runs of one install
    // (and changes with a new container, as a reinstall would).
    static std::string IdentifierForVendor();
};
