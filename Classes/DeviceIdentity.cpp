// Device identity over the device layer. Answers are cached as the system's
// objects would be held for the run; missing facilities give null texts,
// generation 0 and density -1, never an error.
#include "Classes/DeviceIdentity.h"

#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceAdSupport.h"
#include "platform/ios/DeviceApplication.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceLog.h"
#include "platform/ios/DeviceSystem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{
    const char kBundleIdentifierKey[] = "CFBundleIdentifier";
    // Web pages and the store's pages; other schemes (files, telephone,
    // scripts, other applications) are not the game's to open.
    const char* const kOpenableSchemes[] = { "http", "https", "itms-apps" };

    // An empty optional means not known yet, which the accessors report as null. The pointers they
    // return lead into these objects, so they last only until the text is next replaced.
    std::optional<std::string> s_DeviceIdentifier;
    std::optional<std::string> s_VendorIdentifier;
    std::optional<std::string> s_AdvertisingIdentifier;
    bool s_AdvertisingTrackingEnabled = false;
    std::optional<std::string> s_DeviceName;
    std::optional<std::string> s_SystemName;
    std::optional<std::string> s_SystemVersion;
    std::string s_DeviceModel;
    // 0 and the negative density below serve both as "not asked yet" and as "unknown", so
    // DeviceGeneration and DeviceDPI keep trying until they get a real answer.
    int s_DeviceGeneration = 0;
    float s_DeviceDPI = -1.0f;

    const char* TextOrNull(const std::optional<std::string>& text)
    {
        return text ? text->c_str() : nullptr;
    }

    // Asked again on later calls while the device does not tell.
    const char* CurrentDeviceProperty(std::optional<std::string>& cache, std::string (*property)())
    {
        if (!cache)
        {
            std::string value = property();
            if (!value.empty())
                cache = value;
        }
        return TextOrNull(cache);
    }

    void CacheVendorIdentifier()
    {
        if (s_VendorIdentifier)
            return;
        std::string identifier = DeviceSystem::IdentifierForVendor();
        if (!identifier.empty())
            s_VendorIdentifier = identifier;
    }

    bool BeginsWith(const char* text, const char* prefix)
    {
        return strncmp(text, prefix, strlen(prefix)) == 0;
    }

    // Reads the number after the comma: "iPad4,7" gives 7. Without a comma the result is 0.
    int MinorModelNumber(const char* model)
    {
        const char* comma = strchr(model, ',');
        return comma ? atoi(comma + 1) : 0;
    }

    // Empty when the text does not start with a scheme (a letter, then
    // letters, digits, "+", "-" or ".", then a colon).
    std::string SchemeOf(const std::string& url)
    {
        size_t colon = url.find(':');
        if (colon == std::string::npos || colon == 0 || !isalpha((unsigned char)url[0]))
            return std::string();
        std::string scheme = url.substr(0, colon);
        for (char& c : scheme)
        {
            if (!isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.')
                return std::string();
            c = (char)tolower((unsigned char)c);
        }
        return scheme;
    }
}

const char* DeviceIdentifier()
{
    // Fixed at first use, even if the vendor identifier appears later.
    if (!s_DeviceIdentifier)
    {
        // With no vendor identifier the answer is an empty text, not null, and it stays empty for
        // the run.
        const char* vendor = VendorIdentifier();
        s_DeviceIdentifier = vendor ? vendor : "";
    }
    return s_DeviceIdentifier->c_str();
}

const char* VendorIdentifier()
{
    CacheVendorIdentifier();
    return TextOrNull(s_VendorIdentifier);
}

// Asks the device on each call, since the user can change this identifier, and so replaces the
// stored text. Use or copy the result before calling again. If the facility is absent, the last
// stored value is returned.
const char* AdvertisingIdentifier()
{
    if (DeviceAdSupport::IsPresent())
        s_AdvertisingIdentifier = DeviceAdSupport::AdvertisingIdentifier();
    return TextOrNull(s_AdvertisingIdentifier);
}

bool AdvertisingTrackingEnabled()
{
    if (DeviceAdSupport::IsPresent())
        s_AdvertisingTrackingEnabled = DeviceAdSupport::IsAdvertisingTrackingEnabled();
    return s_AdvertisingTrackingEnabled;
}

const char* DeviceName()
{
    return CurrentDeviceProperty(s_DeviceName, DeviceSystem::Name);
}

const char* SystemName()
{
    return CurrentDeviceProperty(s_SystemName, DeviceSystem::SystemName);
}

const char* SystemVersion()
{
    return CurrentDeviceProperty(s_SystemVersion, DeviceSystem::SystemVersion);
}

const char* DeviceModel()
{
    // A device's model never changes; the text is replaced only when tests
    // choose another model, so earlier pointers stay valid on a device.
    std::string model = DeviceSystem::MachineModel();
    if (model != s_DeviceModel)
        s_DeviceModel = model;
    return s_DeviceModel.c_str();
}

// The order matters: exact models and numbered families are tested before the bare names at the
// end, which would match them all. The comma in a prefix such as "iPhone3," keeps "iPhone30,1" out
// of that family.
int DeviceGenerationForModel(const char* model)
{
    const char* m = model ? model : "";
    int minor = MinorModelNumber(m);
    if (strcmp(m, "iPhone2,1") == 0)
        return 3;
    if (BeginsWith(m, "iPhone3,"))
        return 8;
    if (BeginsWith(m, "iPhone4,"))
        return 11;
    if (BeginsWith(m, "iPhone5,"))
        return minor < 3 ? 13 : 17;
    if (BeginsWith(m, "iPhone6,"))
        return 18;
    if (BeginsWith(m, "iPhone7,2"))
        return 21;
    if (BeginsWith(m, "iPhone7,1"))
        return 22;
    if (strcmp(m, "iPod1,1") == 0)
        return 4;
    if (strcmp(m, "iPod2,1") == 0)
        return 5;
    if (strcmp(m, "iPod3,1") == 0)
        return 6;
    if (strcmp(m, "iPod4,1") == 0)
        return 9;
    if (BeginsWith(m, "iPod5,"))
        return 14;
    if (strcmp(m, "iPad1,1") == 0)
        return 7;
    if (BeginsWith(m, "iPad2,"))
        return minor < 5 ? 10 : 15;
    if (BeginsWith(m, "iPad3,"))
        return minor < 4 ? 12 : 16;
    // Minor numbers 1 to 3 give 19, 4 to 6 give 20 and 7 upwards give 23.
    if (BeginsWith(m, "iPad4,"))
        return minor < 4 ? 19 : minor <= 6 ? 20 : 23;
    // Minor numbers below 3 do not stop here: "iPad5,1" goes on to the general iPad answer, 10002.
    if (BeginsWith(m, "iPad5,") && minor >= 3)
        return 24;
    if (BeginsWith(m, "iPhone"))
        return 10001;
    if (BeginsWith(m, "iPad"))
        return 10002;
    if (BeginsWith(m, "iPod"))
        return 10003;
    // A name from none of the three families, or a null model, ends here, and DeviceGeneration
    // treats the 0 as still unknown.
    return 0;
}

// The general answers 10001 to 10003 have densities too, so a model newer than the table still
// gets one. Only a generation missing from the cases gives -1.
float DeviceDPIForGeneration(int generation)
{
    switch (generation)
    {
        case 1: case 2: case 3: case 4: case 5: case 6: case 15:
            return 163.0f;
        case 7: case 10:
            return 132.0f;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 10001: case 10003:
            return 326.0f;
        case 12: case 16: case 19: case 24: case 10002:
            return 264.0f;
        case 22:
            return 401.0f;
        default:
            return -1.0f;
    }
}

int DeviceGeneration()
{
    // An unknown model is looked up again on the next call.
    if (s_DeviceGeneration == 0)
        s_DeviceGeneration = DeviceGenerationForModel(DeviceModel());
    return s_DeviceGeneration;
}

float DeviceDPI()
{
    if (s_DeviceDPI < 0.0f)
        s_DeviceDPI = DeviceDPIForGeneration(DeviceGeneration());
    return s_DeviceDPI;
}

// Modes 3 and 4 scale the screen by a factor that depends on the generation, modes 5 to 7 return
// fixed sizes without looking at the screen, and any other mode keeps the full size. Products are
// cut, not rounded: 750 by 1334 at 0.75 is 562.5 by 1000.5 and becomes 562 by 1000. Without a
// screen size the scaled result is 0 by 0.
void TargetRenderResolutionFor(int targetResolution, int generation, const int* screenSize, int* width, int* height)
{
    float factor = 1.0f;
    switch (targetResolution)
    {
        case 3: factor = generation == 8 ? 0.6f : generation == 7 ? 0.5f : 0.75f; break;
        case 4: factor = generation == 8 ? 0.8f : generation == 7 ? 0.75f : 1.0f; break;
        case 5: *width = 320; *height = 480; return;
        case 6: *width = 640; *height = 960; return;
        case 7: *width = 768; *height = 1024; return;
        default: break;
    }
    float screenWidth = screenSize ? (float)screenSize[0] : 0.0f;
    float screenHeight = screenSize ? (float)screenSize[1] : 0.0f;
    *width = (int)(screenWidth * factor);
    *height = (int)(screenHeight * factor);
}

void TargetRenderResolution(int* width, int* height)
{
    // Either slot may be unfilled. With no setting the mode is 0, full size; with no main display
    // a null size is passed on, not the zeros in the array.
    int targetResolution = Registered<PlayerSettingsSlots>().GetTargetResolution ? Registered<PlayerSettingsSlots>().GetTargetResolution() : 0;
    int screenSize[2] = { 0, 0 };
    bool hasMainDisplay = Registered<DisplayManagerSlots>().GetMainDisplayScreenSize &&
                          Registered<DisplayManagerSlots>().GetMainDisplayScreenSize(&screenSize[0], &screenSize[1]);
    TargetRenderResolutionFor(targetResolution, DeviceGeneration(), hasMainDisplay ? screenSize : nullptr, width, height);
}

// Returns true only if the scheme is listed and the system call itself reports success. A null url
// is treated as empty text and refused for having no scheme.
extern "C" bool OpenURL(const char* url)
{
    DeviceLog("Open URL---");
    std::string text = url ? url : "";
    std::string scheme = SchemeOf(text);
    for (const char* openable : kOpenableSchemes)
    {
        if (scheme == openable)
            return DeviceApplication::OpenURL(text);
    }
    // The scheme only: the rest of a URL may carry what the user typed.
    if (scheme.empty())
        DeviceLog("Open URL refused: the text has no URL scheme");
    else
        DeviceLog("Open URL refused: the scheme \"%s\" is not http, https or itms-apps", scheme.c_str());
    return false;
}

extern "C" char* _GetCFBundleID()
{
    std::string identifier;
    if (!DeviceBundle::InfoValue(kBundleIdentifierKey, identifier))
        return nullptr;
    // The copy comes from malloc and belongs to the caller, who must free it. Null means the
    // bundle has no identifier.
    return strdup(identifier.c_str());
}

// True means do not track, and a missing facility counts as that. It asks the device directly and
// leaves the value cached by AdvertisingTrackingEnabled untouched.
extern "C" bool _GetNoTrackFlag()
{
    return !DeviceAdSupport::IsPresent() || !DeviceAdSupport::IsAdvertisingTrackingEnabled();
}
