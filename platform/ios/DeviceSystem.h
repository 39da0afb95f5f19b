// The device's description of itself, as the system reports it: the hardware
// model string, the user's name for the device, the system's name and version,
// and the identifier for the application's vendor.
//
// By default the model is the headless device's own (kHeadlessPhoneModel, or
// kHeadlessPadModel when the interface idiom is a pad) and the rest are the
// host's (uname: its node name, "Linux" and the kernel release); tests set
// their own, and an empty text goes back to the default.
#pragma once

#include <string>

class DeviceSystem
{
public:
    static const char* const kVendorIdentifierFileName; // under the container's Library folder
    // The iPhone 5s (640 x 1136 pixels at scale 2) and the iPad Air (scale 2).
    static const char* const kHeadlessPhoneModel;
    static const char* const kHeadlessPadModel;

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
