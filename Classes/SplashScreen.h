// The splash screen between launch and the first game frame (the bundle's
// "LaunchScreen" interface file, or the launch image named for the device,
// system version and orientation), its controller, the orientation transforms
// it uses, and the loading activity indicator. Main thread only.
#pragma once

#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceTouch.h"

#include <memory>
#include <string>

// Filled by the splash controller's create step from the bundle and device.
struct SplashFlags
{
    bool portraitSupported = false;
    bool portraitUpsideDownSupported = false;
    bool landscapeRightSupported = false;
    bool landscapeLeftSupported = false;
    bool padLike = false;
    bool useLaunchScreenFile = false;
    bool landscapeOnlyLaunchScreen = false;
};
const SplashFlags& CurrentSplashFlags();

// A 2 x 2 view transform (rotations only: the splash never moves).
struct SplashTransform
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
};
// Rotation by pi for 2, pi/2 for 3, -pi/2 for 4, the identity otherwise.
SplashTransform RotationTransform(int orientation);
// The inverse of RotationTransform(from), then RotationTransform(to).
SplashTransform RelativeRotationTransform(int from, int to);

// What the launch image's name depends on.
struct LaunchImageQuery
{
    bool reportsIdiom = true;
    int idiom = kDeviceIdiomPhone;
    bool system7 = false;
    float width = 320.0f, height = 480.0f, scale = 1.0f;
    bool padLike = false;
    int orientation = 1;
    bool portraitSupported = false, landscapeSupported = false;
};
// "LaunchImage-700-568h@2x" and its kin (without the ".png").
std::string LaunchImageName(const LaunchImageQuery& query);

// The view a picture or interface file is shown in: the resource's path,
// empty when it shows none.
class SplashContentView : public DeviceView
{
public:
    explicit SplashContentView(std::string path);
    const std::string& Path() const { return m_Path; }
    void SetPath(std::string path) { m_Path = std::move(path); }

private:
    std::string m_Path;
};

class SplashScreen : public DeviceView
{
public:
    SplashScreen(float width, float height);
    ~SplashScreen() override;
    // The one splash, or null.
    static SplashScreen* Instance();

    void UpdateOrientation(int orientation);
    void LayoutSubviews() override;
    void UnloadImage();
    void FreeSubviews();

    const SplashTransform& Transform() const { return m_Transform; }
    void SetTransform(const SplashTransform& transform) { m_Transform = transform; }
    SplashContentView* ImageView() const { return m_ImageView.get(); }
    SplashContentView* XibView() const { return m_XibView.get(); }

private:
    std::unique_ptr<SplashContentView> m_ImageView;
    std::unique_ptr<SplashContentView> m_XibView;
    SplashTransform m_Transform;
};

class SplashScreenController : public DeviceViewController
{
public:
    static const char* const kClassName; // "SplashScreenController"
    SplashScreenController();
    ~SplashScreenController() override;
    static SplashScreenController* Instance();

    void Create(DeviceWindow& window);
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    // UIKit's mask bits: 2 portrait, 4 upside down, 8 landscape right, 16 landscape left.
    int SupportedInterfaceOrientations() const;
};

// The flag of orientation 1..4; false for anything else.
bool SplashAutorotate(int orientation);
void ApplySplashOrientation(DeviceViewController& controller, SplashScreen& view, int orientation);

void ShowSplashScreen(DeviceWindow* window);
void HideSplashScreen();

// The one spinning indicator, centred in its parent.
class ActivityIndicator : public DeviceView
{
public:
    explicit ActivityIndicator(int style);
    ~ActivityIndicator() override;
    static ActivityIndicator* Instance();

    void Show(DeviceView& parent);
    void LayoutSubviews() override;
    int Style() const { return m_Style; }
    bool IsAnimating() const { return m_Animating; }
    void StopAnimating() { m_Animating = false; }
    DeviceView* Parent() const { return m_Parent; }

private:
    int m_Style;
    bool m_Animating = false;
    DeviceView* m_Parent = nullptr;
};

// Nothing when an indicator exists or the style is negative.
void ShowActivityIndicator(DeviceView* parent, int style);
void HideActivityIndicator();

// Fills the shell's splash and indicator slots and the engine's indicator entries.
void RegisterSplashScreen();
