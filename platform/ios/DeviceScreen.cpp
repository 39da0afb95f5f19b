// The headless device's screens, windows and controllers. Turning the
// interface is done here the way the system does it for the shell: the
// controller's orientation, the status bar and the root view's bounds change
// together, and the view lays itself out when its size changed.
#include "platform/ios/DeviceScreen.h"

#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceOrientationState.h"
#include "platform/ios/DeviceTouch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace
{
// One object for the whole process: Reset assigns to it in place, so windows that point to it stay
// valid.
DeviceScreen s_MainScreen;
// Held by pointer, so a screen keeps its address when the vector grows or another screen leaves.
std::vector<std::unique_ptr<DeviceScreen>> s_OtherScreens;
DeviceWindow* s_KeyWindow = nullptr;
// Live windows, so that a view moved to another window leaves the first one,
// and a destroyed controller stops being a window's root.
std::set<DeviceWindow*> s_Windows;

int s_StatusBarOrientation = 1;
bool s_AnimationsEnabled = true;
int s_AnimationDepth = 0;
float s_StatusBarHeight = 0.0f;
bool s_StatusBarHidden = false;
bool s_ReportsIdiom = true;
int s_InterfaceIdiom = kDeviceIdiomPhone;

struct ControllerMethod
{
    // May be null: the class then still responds to the selector, but Call gives 0.
    DeviceMethodImp imp;
    std::string types;
};

struct ControllerClass
{
    // A name, not a pointer, so a class can be declared before its superclass. Empty ends the
    // chain.
    std::string superclassName;
    std::map<std::string, ControllerMethod> methods;
};

std::map<std::string, ControllerClass> s_Classes;

// Starts at the class itself and climbs, so a subclass's method hides the one it inherits. The
// result points into s_Classes and is good until DeviceControllerClasses::Reset.
const ControllerMethod* FindControllerMethod(const std::string& className, const std::string& selector)
{
    std::string current = className;
    // A class may not name itself or a subclass as its superclass; the bound
    // keeps a mistaken declaration from looping.
    for (size_t depth = 0; depth <= s_Classes.size() && !current.empty(); ++depth)
    {
        auto found = s_Classes.find(current);
        // A superclass that was never declared ends the search like a root class.
        if (found == s_Classes.end())
            return nullptr;
        auto method = found->second.methods.find(selector);
        if (method != found->second.methods.end())
            return &method->second;
        // With only A and B declared, each naming the other, the loop looks at A, B and A again,
        // then gives up with null.
        current = found->second.superclassName;
    }
    return nullptr;
}

bool IsInterfaceOrientation(int orientation) { return orientation >= 1 && orientation <= 4; }

// UIKit's mask bit of an interface orientation: 1 << orientation.
unsigned MaskOf(int orientation) { return 1u << orientation; }

// A controller that does not say keeps the phone's default: every
// orientation but upside down.
constexpr unsigned kDefaultSupportedMask = 26;

bool ControllerSupports(DeviceViewController& controller, int orientation)
{
    // Before iOS 6 the system asked this one question instead of the mask.
    if (controller.RespondsTo("shouldAutorotateToInterfaceOrientation:"))
        return controller.Call("shouldAutorotateToInterfaceOrientation:", orientation) != 0;
    const unsigned mask = controller.RespondsTo("supportedInterfaceOrientations")
                              ? unsigned(controller.Call("supportedInterfaceOrientations"))
                              : kDefaultSupportedMask;
    // With the default 26 = 2 + 8 + 16, orientation 3 tests bit 8 and is supported, while
    // orientation 2 tests bit 4 and is not.
    return (mask & MaskOf(orientation)) != 0;
}

// Null for a controller that is no live window's root; FitViewToInterface then measures the main
// screen.
DeviceWindow* WindowOf(const DeviceViewController& controller)
{
    for (DeviceWindow* window : s_Windows)
        if (window->RootViewController() == &controller)
            return window;
    return nullptr;
}

// The controller's view takes the screen's bounds as its interface sees them
// and lays out when their size changed.
void FitViewToInterface(DeviceViewController& controller)
{
    DeviceView* view = controller.View();
    if (!view)
        return;
    DeviceWindow* window = WindowOf(controller);
    const DeviceScreen& screen = window ? window->Screen() : DeviceScreen::Main();
    const int orientation = controller.InterfaceOrientation();
    const bool landscape = orientation == 3 || orientation == 4;
    // A screen's width and height do not change with the interface, so landscape swaps them here:
    // a 320 x 480 screen gives a 480 x 320 view.
    const float width = landscape ? screen.Height() : screen.Width();
    const float height = landscape ? screen.Width() : screen.Height();
    // Must be worked out before SetFrame overwrites the old bounds. A turn from 1 to 2, or from 3
    // to 4, keeps the size and so causes no layout.
    const bool resized = view->BoundsWidth() != width || view->BoundsHeight() != height;
    view->SetFrame(0.0f, 0.0f, width, height);
    if (resized)
        view->LayoutSubviews();
}

// What a controller's rotation calls or its view's layout run may replace
// the window's root controller and free this one: the turn stops there. Only
// addresses are compared, so a freed controller is never touched.
bool StillRootOf(const DeviceWindow* window, const DeviceViewController& controller)
{
    // A controller that had no window at the start has no root place to lose, so it passes. The
    // set is searched first because the window itself may be gone, and only a live one may be
    // asked for its root.
    return window == nullptr || (s_Windows.count(const_cast<DeviceWindow*>(window)) != 0 &&
                                 window->RootViewController() == &controller);
}

void TurnInterface(DeviceViewController& controller, int orientation, bool withRotationCalls)
{
    // Kept for the closing call, since the controller's own value is overwritten on the way.
    const int from = controller.InterfaceOrientation();
    if (from == orientation)
        return;
    // Looked up before any callback, while the controller is known to exist; the later checks
    // compare against this window.
    const DeviceWindow* window = WindowOf(controller);
    if (withRotationCalls)
    {
        // Called while the controller still reports the old orientation. The duration is 0 because
        // the turn is done at once.
        controller.WillRotateToInterfaceOrientation(orientation, 0.0);
        if (!StillRootOf(window, controller))
            return;
    }
    // Must come before FitViewToInterface, which reads the orientation back from the controller to
    // choose the view's size.
    controller.SetInterfaceOrientation(orientation);
    DeviceInterface::SetStatusBarOrientation(orientation);
    FitViewToInterface(controller);
    // Checked again because the layout just run may have replaced the controller too.
    if (withRotationCalls && StillRootOf(window, controller))
        controller.DidRotateFromInterfaceOrientation(from);
}
} // namespace

// --- DeviceScreen

DeviceScreen& DeviceScreen::Main() { return s_MainScreen; }

std::vector<DeviceScreen*> DeviceScreen::Screens()
{
    // The main screen is first, then the others in the order they were connected. The pointers to
    // those last only until Disconnect or Reset.
    std::vector<DeviceScreen*> screens{&s_MainScreen};
    for (const std::unique_ptr<DeviceScreen>& screen : s_OtherScreens)
        screens.push_back(screen.get());
    return screens;
}

void DeviceScreen::SetBounds(float width, float height, float scale)
{
    m_Width = width;
    m_Height = height;
    m_Scale = scale;
    m_NativeScale = scale;
    // A mode is in pixels, the bounds in points: 320 x 480 at scale 2 gives one mode of 640 x 960.
    // The old list is replaced, so mode pointers taken earlier are no longer valid.
    m_Modes = {{width * scale, height * scale}};
    m_CurrentMode = 0;
}

void DeviceScreen::SetAvailableModes(std::vector<DeviceScreenMode> modes)
{
    m_Modes = std::move(modes);
    // -1 stands for no mode, which CurrentMode reports as null.
    m_CurrentMode = m_Modes.empty() ? -1 : 0;
}

const DeviceScreenMode* DeviceScreen::CurrentMode() const
{
    return m_CurrentMode >= 0 && size_t(m_CurrentMode) < m_Modes.size() ? &m_Modes[size_t(m_CurrentMode)] : nullptr;
}

void DeviceScreen::SetCurrentMode(const DeviceScreenMode* mode)
{
    // Modes are matched by address, so the pointer must come from this screen's present list.
    // Null, or a copy with equal values, leaves the current mode as it was.
    for (size_t i = 0; i < m_Modes.size(); ++i)
        if (&m_Modes[i] == mode)
            m_CurrentMode = int(i);
}

DeviceScreen* DeviceScreen::Connect(float width, float height, float scale)
{
    std::unique_ptr<DeviceScreen> screen = std::make_unique<DeviceScreen>();
    screen->SetBounds(width, height, scale);
    DeviceScreen* connected = screen.get();
    // Listed before the post, so an observer that asks for Screens() already finds it.
    s_OtherScreens.push_back(std::move(screen));
    DeviceNotification notification;
    notification.name = "UIScreenDidConnectNotification";
    notification.object = connected;
    DeviceNotificationCenter::Post(notification);
    return connected;
}

void DeviceScreen::Disconnect(DeviceScreen* screen)
{
    auto found = std::find_if(s_OtherScreens.begin(), s_OtherScreens.end(),
                              [screen](const std::unique_ptr<DeviceScreen>& s) { return s.get() == screen; });
    // The main screen is not in this list, so asking to disconnect it does nothing.
    if (found == s_OtherScreens.end())
        return;
    DeviceNotification notification;
    notification.name = "UIScreenDidDisconnectNotification";
    notification.object = screen;
    // Posted while the screen is still alive and listed, so observers can read it and move their
    // windows away.
    DeviceNotificationCenter::Post(notification);
    // The observers may have connected or disconnected screens meanwhile.
    found = std::find_if(s_OtherScreens.begin(), s_OtherScreens.end(),
                         [screen](const std::unique_ptr<DeviceScreen>& s) { return s.get() == screen; });
    // If an observer already disconnected this screen, there is nothing left to erase. The earlier
    // iterator cannot be reused, as changes to the vector may have invalidated it.
    if (found != s_OtherScreens.end())
        s_OtherScreens.erase(found);
}

void DeviceScreen::Reset()
{
    s_MainScreen = DeviceScreen();
    // Unlike Disconnect, this posts nothing.
    s_OtherScreens.clear();
}

// --- DeviceWindow

DeviceWindow::DeviceWindow(DeviceScreen& screen) : m_Screen(&screen) { s_Windows.insert(this); }

DeviceWindow::~DeviceWindow()
{
    // No other window becomes key in its place: KeyWindow() is null until the next
    // MakeKeyAndVisible.
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
    // The views outlive the window, so their link back to it is cleared. It is done directly
    // because RemoveSubview would change the list during the loop.
    for (DeviceView* view : m_Subviews)
        view->SetSuperview(nullptr);
    s_Windows.erase(this);
}

void DeviceWindow::MakeKeyAndVisible() { s_KeyWindow = this; }

bool DeviceWindow::IsKeyAndVisible() const { return s_KeyWindow == this; }

DeviceWindow* DeviceWindow::KeyWindow() { return s_KeyWindow; }

void DeviceWindow::SetRootViewController(DeviceViewController* controller)
{
    // Set before the view is fitted, because WindowOf finds the controller's screen through this
    // field.
    m_RootViewController = controller;
    if (!controller)
        return;
    int orientation = DeviceInterface::StatusBarOrientation();
    // The interface stays as it is if the new root supports that.
    if (!IsInterfaceOrientation(orientation) || !ControllerSupports(*controller, orientation))
    {
        // Otherwise the lowest supported number wins. With mask 24 = 8 + 16 and the status bar at
        // 1, orientations 1 and 2 fail and 3 is taken. If none is supported, the current value
        // stays.
        for (int candidate = 1; candidate <= 4; ++candidate)
            if (ControllerSupports(*controller, candidate))
            {
                orientation = candidate;
                break;
            }
    }
    if (IsInterfaceOrientation(orientation))
    {
        // Set directly and not through TurnInterface: a new root gets no rotation calls.
        controller->SetInterfaceOrientation(orientation);
        DeviceInterface::SetStatusBarOrientation(orientation);
    }
    FitViewToInterface(*controller);
}

void DeviceWindow::AddSubview(DeviceView* view)
{
    if (!view)
        return;
    // A view belongs to one window at a time. RemoveSubview clears its superview, so no later
    // window in the loop matches.
    if (view->Superview() != this)
        for (DeviceWindow* window : s_Windows)
            if (window != this && view->Superview() == window)
                window->RemoveSubview(view);
    // Adding a view the window already holds brings it to the front.
    m_Subviews.erase(std::remove(m_Subviews.begin(), m_Subviews.end(), view), m_Subviews.end());
    // The end of the list is the front, which HitTest asks first.
    m_Subviews.push_back(view);
    view->SetSuperview(this);
}

void DeviceWindow::RemoveSubview(DeviceView* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    // A view this window does not hold is left alone, so its link to another window survives.
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    view->SetSuperview(nullptr);
}

DeviceView* DeviceWindow::SubviewWithIdentity(uint64_t identity) const
{
    // If two views share an identity, the one further back is found.
    for (DeviceView* view : m_Subviews)
        if (view->Identity() == identity)
            return view;
    return nullptr;
}

DeviceView* DeviceWindow::HitTest(float x, float y) const
{
    // Goes from front to back, so where views overlap the topmost one gets the touch.
    for (auto view = m_Subviews.rbegin(); view != m_Subviews.rend(); ++view)
    {
        const DeviceView& v = **view;
        // The left and top edges belong to the view, the right and bottom ones do not: with origin
        // 0 and width 320, x = 319.5 hits and x = 320 misses. A view with interaction disabled
        // lets the touch through to those behind it.
        if (v.IsUserInteractionEnabled() && x >= v.OriginX() && x < v.OriginX() + v.BoundsWidth() &&
            y >= v.OriginY() && y < v.OriginY() + v.BoundsHeight())
            return *view;
    }
    return nullptr;
}

void DeviceWindow::BringSubviewToFront(DeviceView* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    // Unlike AddSubview, this never takes in a view the window does not already hold.
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

// --- DeviceView

// Windows do not own their views: one destroyed while in a window leaves it,
// so the window never reaches it again.
DeviceView::~DeviceView()
{
    if (m_Superview == nullptr)
        return;
    // The superview is only compared with the live windows, and the one found is used through the
    // set's own pointer.
    for (DeviceWindow* window : s_Windows)
        if (window == m_Superview)
        {
            window->RemoveSubview(this);
            // The search is over, since a view has a single superview.
            break;
        }
}

// --- DeviceControllerClasses

void DeviceControllerClasses::Declare(const std::string& className, const std::string& superclassName)
{
    // Declaring a class again changes only its superclass; methods already added stay.
    s_Classes[className].superclassName = superclassName;
}

bool DeviceControllerClasses::AddMethod(const std::string& className, const std::string& selector, DeviceMethodImp imp,
                                        const char* types)
{
    // Adding a method to an undeclared class creates it, with no superclass until Declare names
    // one.
    ControllerClass& entry = s_Classes[className];
    // False when this class itself already has the selector, and the first method then stays. A
    // method that is merely inherited does not count, so a subclass can override it.
    return entry.methods.emplace(selector, ControllerMethod{imp, types ? types : ""}).second;
}

DeviceMethodImp DeviceControllerClasses::FindMethod(const std::string& className, const std::string& selector)
{
    const ControllerMethod* method = FindControllerMethod(className, selector);
    return method ? method->imp : nullptr;
}

std::string DeviceControllerClasses::MethodTypes(const std::string& className, const std::string& selector)
{
    const ControllerMethod* method = FindControllerMethod(className, selector);
    // Empty both for a missing method and for one added without types.
    return method ? method->types : std::string();
}

void DeviceControllerClasses::Reset() { s_Classes.clear(); }

// --- DeviceViewController

// A controller not yet shown reports the interface's current orientation.
DeviceViewController::DeviceViewController(std::string className) : m_ClassName(std::move(className))
{
    if (IsInterfaceOrientation(s_StatusBarOrientation))
        m_InterfaceOrientation = s_StatusBarOrientation;
}

DeviceViewController::~DeviceViewController()
{
    // Clearing the root returns before anything is asked of a controller, so this half-destroyed
    // one is not called.
    for (DeviceWindow* window : s_Windows)
        if (window->RootViewController() == this)
            window->SetRootViewController(nullptr);
}

bool DeviceViewController::RespondsTo(const std::string& selector) const
{
    return FindControllerMethod(m_ClassName, selector) != nullptr;
}

intptr_t DeviceViewController::Call(const std::string& selector, intptr_t argument)
{
    const ControllerMethod* method = FindControllerMethod(m_ClassName, selector);
    // 0 may be the method's answer or mean there is no method, so a caller that must tell them
    // apart asks RespondsTo first.
    return method && method->imp ? method->imp(this, argument) : 0;
}

void DeviceViewController::AttemptRotationToDeviceOrientation()
{
    // Only the key window's root is turned; roots of other windows keep their orientation.
    DeviceWindow* window = DeviceWindow::KeyWindow();
    DeviceViewController* root = window ? window->RootViewController() : nullptr;
    if (!root)
        return;
    // Face up, face down and unknown leave the interface where it is.
    const int orientation = DeviceOrientationState::Orientation();
    if (!IsInterfaceOrientation(orientation) || !ControllerSupports(*root, orientation))
        return;
    // A controller without this method counts as willing. One that has it can refuse even an
    // orientation it supports.
    if (root->RespondsTo("shouldAutorotate") && root->Call("shouldAutorotate") == 0)
        return;
    // Does nothing, and makes no rotation calls, when the interface already has this orientation.
    TurnInterface(*root, orientation, true);
}

// --- DeviceInterface

int DeviceInterface::StatusBarOrientation() { return s_StatusBarOrientation; }
// Records the number only: controllers and views are turned by TurnInterface or
// SetRootViewController.
void DeviceInterface::SetStatusBarOrientation(int orientation) { s_StatusBarOrientation = orientation; }
float DeviceInterface::StatusBarHeight() { return s_StatusBarHeight; }
void DeviceInterface::SetStatusBarHeight(float height) { s_StatusBarHeight = height; }
bool DeviceInterface::IsStatusBarHidden() { return s_StatusBarHidden; }
void DeviceInterface::SetStatusBarHidden(bool hidden) { s_StatusBarHidden = hidden; }
bool DeviceInterface::AreAnimationsEnabled() { return s_AnimationsEnabled; }
void DeviceInterface::SetAnimationsEnabled(bool enabled) { s_AnimationsEnabled = enabled; }
// Blocks may nest: two begins and one commit leave a depth of 1.
void DeviceInterface::BeginAnimations() { ++s_AnimationDepth; }
// An unbalanced commit shows as a negative depth.
void DeviceInterface::CommitAnimations() { --s_AnimationDepth; }
int DeviceInterface::AnimationDepth() { return s_AnimationDepth; }

// Restores the interface's own settings only. Screens, windows and declared classes are not
// touched.
void DeviceInterface::Reset()
{
    s_StatusBarOrientation = 1;
    s_AnimationsEnabled = true;
    s_AnimationDepth = 0;
    s_StatusBarHeight = 0.0f;
    s_StatusBarHidden = false;
    s_ReportsIdiom = true;
    s_InterfaceIdiom = kDeviceIdiomPhone;
}

bool DeviceInterface::ReportsIdiom() { return s_ReportsIdiom; }
int DeviceInterface::InterfaceIdiom() { return s_InterfaceIdiom; }
void DeviceInterface::SetInterfaceIdiom(bool reports, int idiom)
{
    // The two values are independent: the idiom is stored even when the device is set not to
    // report one.
    s_ReportsIdiom = reports;
    s_InterfaceIdiom = idiom;
}
