// The interface-orientation and status-bar methods that the shell adds to its
// controller classes at run time: which orientations the engine's request
// allows, and the status bar as the bundle's information dictionary sets it.
#include "Classes/QortaAppController.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/ios/EngineScreenEntries.h"

#include <cctype>
#include <optional>
#include <string>

namespace
{
// Answers the system's questions about orientation and status bar with plain functions that are
// entered in a controller class by name. Orientation answers are worked out from the engine's
// current request each time, so a changed request shows at the next question. Status-bar answers
// come from the information dictionary and are cached on first use. The Add functions at the end
// choose which group a class gets.
const char kShouldAutorotateToSelector[] = "shouldAutorotateToInterfaceOrientation:";
const char kShouldAutorotateToTypes[] = "c12@0:4i8";
const char kSupportedOrientationsSelector[] = "supportedInterfaceOrientations";
const char kSupportedOrientationsTypes[] = "I8@0:4";
const char kShouldAutorotateSelector[] = "shouldAutorotate";
const char kShouldAutorotateTypes[] = "c8@0:4";
const char kPrefersStatusBarHiddenSelector[] = "prefersStatusBarHidden";
const char kPrefersStatusBarHiddenTypes[] = "c8@0:4";
const char kPreferredStatusBarStyleSelector[] = "preferredStatusBarStyle";
const char kPreferredStatusBarStyleTypes[] = "i8@0:4";

const char kStatusBarHiddenKey[] = "UIStatusBarHidden";
const char kStatusBarStyleKey[] = "UIStatusBarStyle";

// The one request value that lets several orientations through; 1 to 4 each name a single one.
constexpr int kAutorotation = 5;
// UIKit's portrait mask, for a request that names no orientation.
constexpr intptr_t kPortraitMask = 2;
// UIStatusBarStyleLightContent.
constexpr intptr_t kLightContentStyle = 1;

// An empty optional means not read yet, which keeps a cached false or 0 apart from no answer.
std::optional<bool> s_StatusBarHidden;
std::optional<intptr_t> s_StatusBarStyle;

// A property-list value read as a bool the way the system reads a text:
// true when it starts with Y, y, T or t, or with a number other than zero.
bool TextAsBool(const std::string& text)
{
    size_t at = 0;
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // non-ASCII text.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && std::string("YyTt").find(text[at]) != std::string::npos)
        return true;
    // One sign and any leading zeros are passed over, then a digit from 1 to 9 decides: "-007" is
    // true, while "0", "0.5", "NO" and an empty text are false.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    while (at < text.size() && text[at] == '0')
        ++at;
    return at < text.size() && text[at] >= '1' && text[at] <= '9';
}

// Answers for one orientation at a time. Under autorotation, orientation 3 becomes mask 4 and is
// looked up among the allowed ones; under a fixed request only the equal orientation gets a yes.
intptr_t ShouldAutorotateToInterfaceOrientation(DeviceViewController*, intptr_t interfaceOrientation)
{
    int mask = 0;
    const int orientation = OrientationToScreenOrientationAndMask(int(interfaceOrientation), &mask);
    const int requested = GetRequestedOrientation();
    if (requested == kAutorotation)
        return IsOrientationAllowed(mask);
    return orientation == requested;
}

intptr_t SupportedInterfaceOrientations(DeviceViewController*, intptr_t)
{
    const int requested = GetRequestedOrientation();
    if (requested == kAutorotation)
    {
        // The engine's bits 1, 2, 4, 8 are UIKit's 2, 4, 8, 16.
        intptr_t mask = 0;
        // With portrait (1) and landscape left (4) allowed, the result is 2 | 8 = 10.
        for (int bit = 1; bit <= 8; bit <<= 1)
            if (IsOrientationAllowed(bit))
                mask |= intptr_t(bit) << 1;
        return mask;
    }
    // A fixed request shifts by its own number, so landscape left (3) gives 8, the same mask its
    // fixed controller answers.
    if (requested >= 1 && requested <= 4)
        return intptr_t(1) << requested;
    return kPortraitMask;
}

// A constant yes leaves the limiting to the supported mask; a no would stop the interface from
// turning even to an allowed orientation.
intptr_t ShouldAutorotate(DeviceViewController*, intptr_t) { return 1; }

intptr_t PrefersStatusBarHidden(DeviceViewController*, intptr_t)
{
    if (!s_StatusBarHidden)
    {
        std::string value;
        // A missing key hides the bar, whereas a key that is present but reads as false shows it.
        s_StatusBarHidden = DeviceBundle::InfoValue(kStatusBarHiddenKey, value) ? TextAsBool(value) : true;
    }
    return *s_StatusBarHidden;
}

intptr_t PreferredStatusBarStyle(DeviceViewController*, intptr_t)
{
    if (!s_StatusBarStyle)
    {
        std::string value;
        // Both black styles map to light content; a missing key or another text gives the default
        // style, 0.
        const bool dark = DeviceBundle::InfoValue(kStatusBarStyleKey, value) &&
                          (value == "UIStatusBarStyleBlackOpaque" || value == "UIStatusBarStyleBlackTranslucent");
        s_StatusBarStyle = dark ? kLightContentStyle : 0;
    }
    return *s_StatusBarStyle;
}
} // namespace

void ResetStatusBarAnswersForTests()
{
    s_StatusBarHidden.reset();
    s_StatusBarStyle.reset();
}

extern "C" void AddAutorotationMethod(const char* className)
{
    // From iOS 6 on the system asks the mask instead.
    if (!IsSystemVersionAtLeast(kSystemVersion6_0))
        DeviceControllerClasses::AddMethod(className, kShouldAutorotateToSelector, ShouldAutorotateToInterfaceOrientation,
                                           kShouldAutorotateToTypes);
}

// The mask and shouldAutorotate are added on any system version; only the older per-orientation
// question depends on it.
extern "C" void AddRotationMethods(const char* className)
{
    AddAutorotationMethod(className);
    DeviceControllerClasses::AddMethod(className, kSupportedOrientationsSelector, SupportedInterfaceOrientations,
                                       kSupportedOrientationsTypes);
    DeviceControllerClasses::AddMethod(className, kShouldAutorotateSelector, ShouldAutorotate, kShouldAutorotateTypes);
}

extern "C" void AddVideoControllerRotationMethods()
{
    AddRotationMethods(QortaVideoViewController::kClassName);
}

// Separate from the rotation methods because the base controller adds these alone, and the fixed
// controllers bring their own orientation mask.
extern "C" void AddStatusBarMethods(const char* className)
{
    DeviceControllerClasses::AddMethod(className, kPrefersStatusBarHiddenSelector, PrefersStatusBarHidden,
                                       kPrefersStatusBarHiddenTypes);
    DeviceControllerClasses::AddMethod(className, kPreferredStatusBarStyleSelector, PreferredStatusBarStyle,
                                       kPreferredStatusBarStyleTypes);
}

extern "C" void AddRotationAndStatusBarMethods(const char* className)
{
    AddRotationMethods(className);
    AddStatusBarMethods(className);
}
