// The splash screen, its controller and the activity indicator.
#include "Classes/SplashScreen.h"

#include "Classes/QortaAppController.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceLog.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/ios/EngineSettingsEntries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
const char kSupportedOrientationsKey[] = "UISupportedInterfaceOrientations";
const char kLaunchScreenName[] = "LaunchScreen";
const unsigned kFlexibleSize = 18;

SplashFlags s_Flags;
SplashScreen* s_Splash = nullptr;
SplashScreenController* s_Controller = nullptr;
ActivityIndicator* s_Indicator = nullptr;

bool FileExists(const std::string& path)
{
    struct stat info{};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// The property list's array, as the bundle's information file holds it:
// the element names separated by commas or white space.
bool ListHolds(const std::string& list, const char* item)
{
    const size_t length = std::strlen(item);
    size_t at = 0;
    while (at < list.size())
    {
        const size_t start = list.find_first_not_of(", \t", at);
        if (start == std::string::npos)
            break;
        size_t end = list.find_first_of(", \t", start);
        if (end == std::string::npos)
            end = list.size();
        if (end - start == length && list.compare(start, length, item) == 0)
            return true;
        at = end;
    }
    return false;
}

// The bundle's "LaunchScreen" interface file, compiled or not; empty when absent.
std::string LaunchScreenFilePath()
{
    const std::string bundle = DeviceContainer::BundlePath();
    for (const char* extension : {".storyboardc", ".nib"})
    {
        const std::string path = bundle + "/" + kLaunchScreenName + extension;
        if (FileExists(path))
            return path;
    }
    return {};
}

SplashTransform Concat(const SplashTransform& first, const SplashTransform& second)
{
    // Row vectors, as the system's affine transforms: first, then second.
    return {first.a * second.a + first.b * second.c, first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c, first.c * second.b + first.d * second.d};
}

SplashTransform Invert(const SplashTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0.0f)
        return {};
    return {t.d / det, -t.b / det, -t.c / det, t.a / det};
}

intptr_t AutorotateCallback(DeviceViewController*, intptr_t orientation)
{
    return SplashAutorotate(int(orientation)) ? 1 : 0;
}

DeviceViewController* CurrentSplashController() { return s_Controller; }

void ShowLoadingIndicator(int style)
{
    ShowActivityIndicator(s_Splash, style);
}

// The scripts' indicator spins over the engine view with the player setting's style.
void StartActivityIndicator()
{
    QortaAppController* controller = GetAppController();
    ShowActivityIndicator(controller != nullptr ? controller->QortaView() : nullptr, GetActivityIndicatorStyle());
}

void StopActivityIndicator() { HideActivityIndicator(); }
} // namespace

const SplashFlags& CurrentSplashFlags() { return s_Flags; }

SplashTransform RotationTransform(int orientation)
{
    switch (orientation)
    {
        case 2: return {-1.0f, 0.0f, 0.0f, -1.0f};
        case 3: return {0.0f, 1.0f, -1.0f, 0.0f};
        case 4: return {0.0f, -1.0f, 1.0f, 0.0f};
        default: return {};
    }
}

SplashTransform RelativeRotationTransform(int from, int to)
{
    return Concat(Invert(RotationTransform(from)), RotationTransform(to));
}

std::string LaunchImageName(const LaunchImageQuery& query)
{
    std::string orientationPart;
    if (query.padLike)
    {
        const bool portrait = query.orientation == 1 || query.orientation == 2;
        const bool landscape = query.orientation == 3 || query.orientation == 4;
        if (portrait && query.portraitSupported)
            orientationPart = "-Portrait";
        else if (landscape && query.landscapeSupported)
            orientationPart = "-Landscape";
        else
            orientationPart = query.portraitSupported ? "-Portrait" : "-Landscape";
    }
    std::string versionPart = query.system7 ? "-700" : "";
    if (query.reportsIdiom && query.idiom != kDeviceIdiomPhone)
        return "LaunchImage" + versionPart + orientationPart + (std::min(query.scale, 2.0f) > 1.0f ? "@2x" : "") +
               "~ipad";

    const float limited = std::min(query.scale, 3.0f);
    std::string scalePart = limited <= 1.0f ? "" : limited <= 2.0f ? "@2x" : "@3x";
    std::string sizePart;
    auto either = [&](float points) { return query.width == points || query.height == points; };
    if (either(568.0f))
        sizePart = "-568h";
    else if (either(667.0f))
    {
        versionPart = "-800";
        sizePart = "-667h";
        if (query.scale > 2.0f)
            scalePart = "@2x";
    }
    else if (either(736.0f))
    {
        versionPart = "-800";
        sizePart = "-736h";
    }
    return "LaunchImage" + versionPart + orientationPart + sizePart + scalePart;
}

SplashContentView::SplashContentView(std::string path) : DeviceView(0, 0, 0, 0), m_Path(std::move(path)) {}

SplashScreen::SplashScreen(float width, float height) : DeviceView(0, 0, width, height) {}

SplashScreen::~SplashScreen()
{
    FreeSubviews();
    if (s_Splash == this)
        s_Splash = nullptr;
}

SplashScreen* SplashScreen::Instance() { return s_Splash; }

void SplashScreen::UpdateOrientation(int orientation)
{
    if (s_Flags.useLaunchScreenFile)
    {
        if (m_XibView == nullptr)
        {
            const std::string path = LaunchScreenFilePath();
            if (!path.empty())
            {
                m_XibView = std::make_unique<SplashContentView>(path);
                m_XibView->SetSuperview(this);
                LayoutSubviews();
            }
        }
        return;
    }

    const DeviceScreen& screen = DeviceScreen::Main();
    LaunchImageQuery query;
    query.reportsIdiom = DeviceInterface::ReportsIdiom();
    query.idiom = DeviceInterface::InterfaceIdiom();
    query.system7 = IsSystemVersionAtLeast(kSystemVersion7_0);
    query.width = screen.Width();
    query.height = screen.Height();
    query.scale = screen.Scale();
    query.padLike = s_Flags.padLike;
    query.orientation = orientation;
    query.portraitSupported = s_Flags.portraitSupported || s_Flags.portraitUpsideDownSupported;
    query.landscapeSupported = s_Flags.landscapeLeftSupported || s_Flags.landscapeRightSupported;
    const std::string path = DeviceContainer::BundlePath() + "/" + LaunchImageName(query) + ".png";
    // A missing picture leaves the splash without one, silently.
    std::string image = FileExists(path) ? path : std::string();
    if (m_ImageView != nullptr)
    {
        UnloadImage();
        m_ImageView->SetPath(std::move(image));
    }
    else
    {
        m_ImageView = std::make_unique<SplashContentView>(std::move(image));
        m_ImageView->SetSuperview(this);
    }
    LayoutSubviews();
}

void SplashScreen::LayoutSubviews()
{
    DeviceView::LayoutSubviews();
    if (DeviceView* content = m_XibView != nullptr ? m_XibView.get() : m_ImageView.get())
        content->SetFrame(0, 0, BoundsWidth(), BoundsHeight());
}

void SplashScreen::UnloadImage()
{
    if (m_ImageView != nullptr)
        m_ImageView->SetPath({});
}

void SplashScreen::FreeSubviews()
{
    UnloadImage();
    m_ImageView.reset();
    m_XibView.reset();
}

const char* const SplashScreenController::kClassName = "SplashScreenController";

SplashScreenController::SplashScreenController() : DeviceViewController(kClassName) { s_Controller = this; }

SplashScreenController::~SplashScreenController()
{
    if (s_Controller == this)
        s_Controller = nullptr;
}

SplashScreenController* SplashScreenController::Instance() { return s_Controller; }

void SplashScreenController::Create(DeviceWindow& window)
{
    std::string orientations;
    DeviceBundle::InfoValue(kSupportedOrientationsKey, orientations);
    s_Flags = SplashFlags();
    s_Flags.portraitSupported = ListHolds(orientations, "UIInterfaceOrientationPortrait");
    s_Flags.portraitUpsideDownSupported = ListHolds(orientations, "UIInterfaceOrientationPortraitUpsideDown");
    s_Flags.landscapeRightSupported = ListHolds(orientations, "UIInterfaceOrientationLandscapeRight");
    s_Flags.landscapeLeftSupported = ListHolds(orientations, "UIInterfaceOrientationLandscapeLeft");
    const DeviceScreen& screen = DeviceScreen::Main();
    const bool phone = !DeviceInterface::ReportsIdiom() || DeviceInterface::InterfaceIdiom() == kDeviceIdiomPhone;
    s_Flags.padLike = !phone || screen.Width() == 736.0f || screen.Height() == 736.0f;
    const char* storyboard = GetLaunchStoryboardName();
    s_Flags.useLaunchScreenFile = IsSystemVersionAtLeast(kSystemVersion8_0) && storyboard != nullptr &&
                                  std::strcmp(storyboard, kLaunchScreenName) == 0 && phone;
    s_Flags.landscapeOnlyLaunchScreen =
        s_Flags.useLaunchScreenFile && !s_Flags.portraitSupported && !s_Flags.portraitUpsideDownSupported;

    delete s_Splash;
    s_Splash = new SplashScreen(screen.Width(), screen.Height());
    s_Splash->SetContentScaleFactor(screen.Scale());
    if (s_Flags.padLike)
        s_Splash->SetAutoresizingMask(kFlexibleSize);
    else if (s_Flags.portraitSupported || s_Flags.portraitUpsideDownSupported)
        s_Flags.landscapeRightSupported = s_Flags.landscapeLeftSupported = false;
    if (s_Flags.useLaunchScreenFile && s_Flags.landscapeRightSupported)
        s_Flags.landscapeLeftSupported = false;

    SetView(s_Splash);
    SetWantsFullScreenLayout(true);
    window.AddSubview(s_Splash);
    window.SetRootViewController(this);
    window.BringSubviewToFront(s_Splash);

    const int orientation = OrientationToScreenOrientationAndMask(InterfaceOrientation(), nullptr);
    s_Splash->UpdateOrientation(orientation);
    ApplySplashOrientation(*this, *s_Splash,
                           s_Flags.padLike ? orientation : s_Flags.landscapeOnlyLaunchScreen ? 3 : 1);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double)
{
    if (s_Flags.padLike && s_Splash != nullptr)
        s_Splash->UpdateOrientation(orientation);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int)
{
    if (!s_Flags.padLike && s_Splash != nullptr)
        ApplySplashOrientation(*this, *s_Splash, s_Flags.landscapeOnlyLaunchScreen ? 3 : 1);
}

int SplashScreenController::SupportedInterfaceOrientations() const
{
    return (s_Flags.portraitSupported ? 2 : 0) | (s_Flags.portraitUpsideDownSupported ? 4 : 0) |
           (s_Flags.landscapeRightSupported ? 8 : 0) | (s_Flags.landscapeLeftSupported ? 16 : 0);
}

bool SplashAutorotate(int orientation)
{
    switch (orientation)
    {
        case 1: return s_Flags.portraitSupported;
        case 2: return s_Flags.portraitUpsideDownSupported;
        case 3: return s_Flags.landscapeRightSupported;
        case 4: return s_Flags.landscapeLeftSupported;
        default: return false;
    }
}

void ApplySplashOrientation(DeviceViewController& controller, SplashScreen& view, int orientation)
{
    int current = controller.InterfaceOrientation();
    if (current < 1 || current > 4)
        current = 1;
    const SplashTransform t = IsSystemVersionAtLeast(kSystemVersion8_0) ? RelativeRotationTransform(current, orientation)
                                                                         : RotationTransform(orientation);
    const float w = view.BoundsWidth(), h = view.BoundsHeight();
    const SplashTransform m = Concat(Invert(view.Transform()), t);
    view.SetTransform(t);
    view.SetFrame(view.OriginX(), view.OriginY(), std::fabs(w * m.a + h * m.c), std::fabs(w * m.b + h * m.d));
    // New bounds lay the content out again, as the system does.
    view.LayoutSubviews();
}

void ShowSplashScreen(DeviceWindow* window)
{
    if (window == nullptr)
        return;
    static bool methodsAdded = false;
    if (!methodsAdded)
    {
        methodsAdded = true;
        DeviceControllerClasses::Declare(SplashScreenController::kClassName, "UIViewController");
        if (!IsSystemVersionAtLeast(kSystemVersion6_0))
            DeviceControllerClasses::AddMethod(SplashScreenController::kClassName,
                                               "shouldAutorotateToInterfaceOrientation:", AutorotateCallback, "c12@0:4i8");
        AddStatusBarMethods(SplashScreenController::kClassName);
    }
    delete s_Controller;
    (new SplashScreenController())->Create(*window);
    const SplashContentView* xib = s_Splash->XibView();
    const SplashContentView* image = s_Splash->ImageView();
    const std::string& shown = xib != nullptr ? xib->Path() : image != nullptr ? image->Path() : std::string();
    DeviceLog("Splash screen shown: %s", shown.empty() ? "no picture" : shown.c_str());
}

void HideSplashScreen()
{
    if (s_Splash != nullptr)
    {
        s_Splash->FreeSubviews();
        delete s_Splash;
        DeviceLog("Splash screen hidden");
    }
    delete s_Controller;
}

ActivityIndicator::ActivityIndicator(int style) : DeviceView(0, 0, 20, 20), m_Style(style) {}

ActivityIndicator::~ActivityIndicator()
{
    if (s_Indicator == this)
        s_Indicator = nullptr;
}

ActivityIndicator* ActivityIndicator::Instance() { return s_Indicator; }

void ActivityIndicator::Show(DeviceView& parent)
{
    m_Parent = &parent;
    SetSuperview(&parent);
    m_Animating = true;
    LayoutSubviews();
}

void ActivityIndicator::LayoutSubviews()
{
    DeviceView::LayoutSubviews();
    if (m_Parent != nullptr)
        SetFrame(m_Parent->BoundsWidth() / 2 - BoundsWidth() / 2, m_Parent->BoundsHeight() / 2 - BoundsHeight() / 2,
                 BoundsWidth(), BoundsHeight());
}

void ShowActivityIndicator(DeviceView* parent, int style)
{
    if (s_Indicator != nullptr || style < 0 || parent == nullptr)
        return;
    s_Indicator = new ActivityIndicator(style);
    s_Indicator->SetContentScaleFactor(DeviceScreen::Main().Scale());
    s_Indicator->Show(*parent);
}

void HideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->SetSuperview(nullptr);
    delete s_Indicator;
}

void RegisterSplashScreen()
{
    ShellServiceSlots& services = Registered<ShellServiceSlots>();
    services.ShowSplashScreen = ShowSplashScreen;
    services.HideSplashScreen = HideSplashScreen;
    services.ShowActivityIndicator = ShowLoadingIndicator;
    services.HideActivityIndicator = HideActivityIndicator;
    services.SplashScreenController = CurrentSplashController;
    ShellInterfaceSlots& engine = Registered<ShellInterfaceSlots>();
    engine.StartActivityIndicator = StartActivityIndicator;
    engine.StopActivityIndicator = StopActivityIndicator;
}
