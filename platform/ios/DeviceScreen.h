// Screens, windows and view controllers of the headless device, as far as the
// shell arranges them: the main screen's size and scale, the key window with
// its root view controller and subviews, controllers with an interface
// orientation, the status bar's orientation, the animation switch, and the
// methods that code adds to controller classes at run time. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DeviceView;

// UIKit's interface orientations: 1 portrait, 2 portrait upside down,
// 3 landscape right (home button left), 4 landscape left.
// A screen mode: its size in pixels.
struct DeviceScreenMode
{
    float width = 0.0f;
    float height = 0.0f;
};

class DeviceScreen
{
public:
    static DeviceScreen& Main();
    // Every connected screen, the main one first, then in connection order.
    static std::vector<DeviceScreen*> Screens();

    // Bounds in points (portrait) and pixels per point; 320x568 at 2 by default.
    // The main screen's one mode (also its preferred and current one) follows.
    float Width() const { return m_Width; }
    float Height() const { return m_Height; }
    float Scale() const { return m_Scale; }
    void SetBounds(float width, float height, float scale);

    // Optional answers, as screens of older systems lack them: the native
    // scale (from iOS 8), the preferred mode and the overscan compensation.
    bool AnswersNativeScale() const { return m_AnswersNativeScale; }
    float NativeScale() const { return m_NativeScale; }
    void SetNativeScale(bool answers, float scale) { m_AnswersNativeScale = answers, m_NativeScale = scale; }
    bool AnswersPreferredMode() const { return m_AnswersPreferredMode; }
    void SetAnswersPreferredMode(bool answers) { m_AnswersPreferredMode = answers; }
    bool AnswersOverscanCompensation() const { return m_AnswersOverscan; }
    void SetAnswersOverscanCompensation(bool answers) { m_AnswersOverscan = answers; }
    int OverscanCompensation() const { return m_OverscanCompensation; }
    void SetOverscanCompensation(int value) { m_OverscanCompensation = value; }

    // Modes: the preferred one is the first; none when the list is empty.
    const std::vector<DeviceScreenMode>& AvailableModes() const { return m_Modes; }
    void SetAvailableModes(std::vector<DeviceScreenMode> modes);
    const DeviceScreenMode* PreferredMode() const { return m_Modes.empty() ? nullptr : &m_Modes[0]; }
    // Null when the screen has no mode.
    const DeviceScreenMode* CurrentMode() const;
    // The mode must be one of AvailableModes (else nothing changes).
    void SetCurrentMode(const DeviceScreenMode* mode);

    // A screen plugged in: listed after the others, then
    // "UIScreenDidConnectNotification" is posted with it as object. The
    // screen has bounds in points at that scale and one mode of its pixels,
    // current until a connection picks the preferred one.
    static DeviceScreen* Connect(float width, float height, float scale);
    // "UIScreenDidDisconnectNotification" is posted, then the screen leaves
    // the list and is destroyed. The main screen cannot be disconnected.
    static void Disconnect(DeviceScreen* screen);

    // Back to the default main screen, no other screens; for tests.
    static void Reset();

private:
    float m_Width = 320.0f;
    float m_Height = 568.0f;
    float m_Scale = 2.0f;
    bool m_AnswersNativeScale = true;
    float m_NativeScale = 2.0f;
    bool m_AnswersPreferredMode = true;
    bool m_AnswersOverscan = true;
    int m_OverscanCompensation = 0;
    std::vector<DeviceScreenMode> m_Modes{{640.0f, 1136.0f}};
    int m_CurrentMode = 0; // -1 none
};

class DeviceViewController;

class DeviceWindow
{
public:
    explicit DeviceWindow(DeviceScreen& screen);
    ~DeviceWindow();

    DeviceWindow(const DeviceWindow&) = delete;
    DeviceWindow& operator=(const DeviceWindow&) = delete;

    DeviceScreen& Screen() const { return *m_Screen; }
    // The window's screen; null when it shows on none.
    DeviceScreen* ScreenPointer() const { return m_Screen; }
    void SetScreen(DeviceScreen* screen) { m_Screen = screen; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    void MakeKeyAndVisible();
    bool IsKeyAndVisible() const;
    // The key window; null when none is.
    static DeviceWindow* KeyWindow();

    // The window does not own its controller or views. A new root controller
    // takes the status bar's orientation when it supports it, else the first
    // one it supports, without the rotation calls (nothing turns on screen).
    void SetRootViewController(DeviceViewController* controller);
    DeviceViewController* RootViewController() const { return m_RootViewController; }
    void AddSubview(DeviceView* view);
    void RemoveSubview(DeviceView* view);
    void BringSubviewToFront(DeviceView* view);
    // Back to front.
    const std::vector<DeviceView*>& Subviews() const { return m_Subviews; }
    // The subview of the identity (DeviceView::Identity); null when none is.
    DeviceView* SubviewWithIdentity(uint64_t identity) const;
    // The frontmost subview that takes touches (IsUserInteractionEnabled)
    // whose frame holds the window point; null when none does.
    DeviceView* HitTest(float x, float y) const;

private:
    DeviceScreen* m_Screen;
    bool m_Hidden = false;
    DeviceViewController* m_RootViewController = nullptr;
    std::vector<DeviceView*> m_Subviews;
};

// A method of a controller class: takes the controller and one argument, or 0.
typedef intptr_t (*DeviceMethodImp)(class DeviceViewController* self, intptr_t argument);

// Controller classes by name, with their superclass and the methods added at
// run time. Adding a method the class (not its superclasses) already has
// changes nothing and answers false, as class_addMethod does.
class DeviceControllerClasses
{
public:
    static void Declare(const std::string& className, const std::string& superclassName);
    static bool AddMethod(const std::string& className, const std::string& selector, DeviceMethodImp imp, const char* types);
    // Found on the class or a superclass; null when none has it.
    static DeviceMethodImp FindMethod(const std::string& className, const std::string& selector);
    // The type encoding the method was added with; empty when not found.
    static std::string MethodTypes(const std::string& className, const std::string& selector);
    // Forgets every added method and declared class; for tests.
    static void Reset();
};

class DeviceViewController
{
public:
    // Every controller names its class; "UIViewController" is the root.
    explicit DeviceViewController(std::string className = "UIViewController");
    virtual ~DeviceViewController();

    DeviceViewController(const DeviceViewController&) = delete;
    DeviceViewController& operator=(const DeviceViewController&) = delete;

    const std::string& ClassName() const { return m_ClassName; }
    DeviceView* View() const { return m_View; }
    void SetView(DeviceView* view) { m_View = view; }
    bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

    // Starts as the status bar's orientation.
    int InterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }

    // The class's run-time methods (Selector names as the system's:
    // "supportedInterfaceOrientations", "shouldAutorotate", ...).
    bool RespondsTo(const std::string& selector) const;
    // 0 when the class does not respond.
    intptr_t Call(const std::string& selector, intptr_t argument = 0);

    // What the system calls around turning the interface (the controller's
    // interface orientation changes between the two, and its view takes the
    // turned bounds); subclasses add their work, as overriding the system's
    // methods does.
    virtual void WillRotateToInterfaceOrientation(int orientation, double duration) { (void)orientation, (void)duration; }
    virtual void DidRotateFromInterfaceOrientation(int fromOrientation) { (void)fromOrientation; }
    // Around the controller's view entering and leaving the window.
    virtual void ViewWillAppear(bool animated) { (void)animated; }
    virtual void ViewDidAppear(bool animated) { (void)animated; }
    virtual void ViewWillDisappear(bool animated) { (void)animated; }
    virtual void ViewDidDisappear(bool animated) { (void)animated; }

    // Asks the key window's root controller which orientations it supports
    // and turns its interface to the device's orientation when allowed. The
    // device and the interface number their orientations alike (the device
    // turned to landscape left shows the interface in landscape right, both 3).
    static void AttemptRotationToDeviceOrientation();

private:
    std::string m_ClassName;
    DeviceView* m_View = nullptr;
    bool m_WantsFullScreenLayout = false;
    int m_InterfaceOrientation = 1;
};

// The device's user-interface idioms.
enum
{
    kDeviceIdiomPhone = 0,
    kDeviceIdiomPad = 1,
};

// The status bar, view animations and the interface idiom.
class DeviceInterface
{
public:
    // Systems before 3.2 report no idiom; a phone by default.
    static bool ReportsIdiom();
    static int InterfaceIdiom();
    static void SetInterfaceIdiom(bool reports, int idiom);
    static int StatusBarOrientation();
    static void SetStatusBarOrientation(int orientation);
    // The status bar frame's height in points; 0 (hidden) by default.
    static float StatusBarHeight();
    static void SetStatusBarHeight(float height);
    // Whether the status bar is hidden (shown by default).
    static bool IsStatusBarHidden();
    static void SetStatusBarHidden(bool hidden);
    static bool AreAnimationsEnabled();
    static void SetAnimationsEnabled(bool enabled);
    // Animation transactions: nested begins and commits; the depth is kept so
    // that tests can see the shell's transactions balance.
    static void BeginAnimations();
    static void CommitAnimations();
    static int AnimationDepth();
    static void Reset();
};
