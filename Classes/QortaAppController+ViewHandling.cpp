// The application controller's view hierarchy and orientation: the window's
// root view and controller, and keeping the interface in step with the
// orientation the engine requests. A fixed request is forced by replacing
// the root controller with one that allows only that orientation; automatic
// rotation goes back to the autorotating controller and lets the system turn
// to the device.
#include "Classes/QortaAppController.h"
#include "Classes/QortaView.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/IPhoneScreenState.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace
{
const char kViewHandlingFile[] = "Classes/UI/QortaAppController+ViewHandling";
constexpr int kBadOrientationLine = 53;
constexpr int kQortaViewLine = 68;
constexpr int kWindowLine = 69;
constexpr int kRootViewLine = 72;
constexpr int kRootControllerLine = 73;

const char kActivityIndicatorStyleKey[] = "Qorta_LoadingActivityIndicatorStyle";
// UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight.
constexpr unsigned kFlexibleSize = 18;
constexpr int kAutorotation = 5;

// Launch counts as automatic rotation, so a first automatic request does not
// rebuild the controller that launch made.
bool s_LastRequestWasAutorotation = true;

// The style as the system reads a number from a text: its leading integer, 0
// when there is none; no indicator (-1) when the key is absent.
int LoadingActivityIndicatorStyle()
{
    std::string value;
    if (!DeviceBundle::InfoValue(kActivityIndicatorStyleKey, value))
        return -1;
    return int(std::strtol(value.c_str(), nullptr, 10));
}
} // namespace

void ResetViewHandlingStateForTests()
{
    s_LastRequestWasAutorotation = true;
    ResetStatusBarAnswersForTests();
}

void QortaAppController::CreateViewHierarchy()
{
    AddRotationAndStatusBarMethods(QortaDefaultViewController::kClassName);

    // A recording assertion handler returns: nothing is built then.
    if (_qortaView == nullptr)
        return DeviceAssertionFailure(kViewHandlingFile, kQortaViewLine, "_qortaView should be inited at this point");
    if (_window == nullptr)
        return DeviceAssertionFailure(kViewHandlingFile, kWindowLine, "_window should be inited at this point");

    CreateViewHierarchyImpl();
    if (_rootView == nullptr)
        return DeviceAssertionFailure(kViewHandlingFile, kRootViewLine, "createViewHierarchyImpl must assign _rootView");
    if (_rootController == nullptr)
        return DeviceAssertionFailure(kViewHandlingFile, kRootControllerLine,
                                      "createViewHierarchyImpl must assign _rootController");

    _rootView->SetContentScaleFactor(DeviceScreen::Main().Scale());
    _rootView->SetAutoresizingMask(kFlexibleSize);
    _rootController->SetWantsFullScreenLayout(true);
    _rootController->SetView(_rootView);
    if (auto* base = dynamic_cast<QortaViewControllerBase*>(_rootController.get()))
        base->AssignQortaView(_qortaView);

    _window->MakeKeyAndVisible();
    // Off until the game view shows, so the splash screen does not animate in.
    DeviceInterface::SetAnimationsEnabled(false);
    CallSlot(Registered<ShellServiceSlots>().ShowSplashScreen, _window);
    CallSlot(Registered<ShellServiceSlots>().ShowActivityIndicator, LoadingActivityIndicatorStyle());
}

void QortaAppController::CreateViewHierarchyImpl()
{
    _rootView = _qortaView;
    _rootController = CreateRootViewController();
}

void QortaAppController::ReleaseViewHierarchy()
{
    CallSlot(Registered<ShellServiceSlots>().HideActivityIndicator);
    CallSlot(Registered<ShellServiceSlots>().HideSplashScreen);
}

DeviceView* QortaAppController::InitQortaView()
{
    _qortaView = InitQortaViewImpl();
    return _qortaView;
}

DeviceView* QortaAppController::InitQortaViewImpl()
{
    // The engine view fills the main screen at its scale; the controller keeps it.
    if (m_OwnView == nullptr)
    {
        std::unique_ptr<::QortaView> view = ::QortaView::CreateFromMainScreen();
        SetAppQortaView(view.get());
        m_OwnView = std::move(view);
    }
    return m_OwnView.get();
}

std::unique_ptr<DeviceViewController> QortaAppController::CreateRootViewController()
{
    // Only the distinction before and from iOS 8 matters to the choice.
    const int systemMajorVersion = IsSystemVersionAtLeast(kSystemVersion8_0) ? 8 : 7;
    const int requested = GetRequestedOrientation();
    if (ChooseRootViewController(systemMajorVersion, requested) == kAutorotatingViewController)
        return CreateAutorotatingQortaViewController();
    return CreateQortaViewControllerForOrientation(requested);
}

std::unique_ptr<DeviceViewController> QortaAppController::CreateAutorotatingQortaViewController()
{
    auto controller = std::make_unique<QortaDefaultViewController>();
    controller->AssignQortaView(_qortaView);
    return controller;
}

std::unique_ptr<DeviceViewController> QortaAppController::CreateQortaViewControllerForOrientation(int orientation)
{
    std::unique_ptr<QortaViewControllerBase> controller;
    switch (orientation)
    {
        case 1: controller = std::make_unique<QortaPortraitOnlyViewController>(); break;
        case 2: controller = std::make_unique<QortaPortraitUpsideDownOnlyViewController>(); break;
        case 3: controller = std::make_unique<QortaLandscapeLeftOnlyViewController>(); break;
        case 4: controller = std::make_unique<QortaLandscapeRightOnlyViewController>(); break;
        default:
            DeviceAssertionFailure(kViewHandlingFile, kBadOrientationLine, "bad ScreenOrientation provided");
            return nullptr;
    }
    controller->AssignQortaView(_qortaView);
    return controller;
}

void QortaAppController::TransitionToViewController(std::unique_ptr<DeviceViewController> controller)
{
    // No controller (a refused orientation): the current one stays.
    if (controller == nullptr)
        return;
    if (_rootController != nullptr)
        _rootController->SetView(nullptr);
    controller->SetView(_rootView);
    // The old controller goes only after the window has let go of it, and
    // not before the next repaint: this may run inside its rotation calls.
    std::unique_ptr<DeviceViewController> previous = std::exchange(_rootController, std::move(controller));
    if (_window != nullptr)
        _window->SetRootViewController(_rootController.get());
    if (previous != nullptr)
        m_RetiredControllers.push_back(std::move(previous));
    if (_rootView != nullptr)
        _rootView->LayoutSubviews();
}

void QortaAppController::CheckOrientationRequest()
{
    const int requested = GetRequestedOrientation();
    const bool automatic = requested == kAutorotation;
    if (automatic)
    {
        if (!s_LastRequestWasAutorotation)
        {
            TransitionToViewController(CreateRootViewController());
            DeviceViewController::AttemptRotationToDeviceOrientation();
        }
    }
    // 0 (nothing requested yet) forces nothing.
    else if (requested >= 1 && requested <= 4 && requested != ContentOrientationOfApp())
    {
        OrientQorta(requested);
    }
    s_LastRequestWasAutorotation = automatic;
}

void QortaAppController::OnForcedOrientation(int orientation)
{
    CallSlot(Registered<EngineViewSlots>().WillRotateTo, orientation);
    TransitionToViewController(CreateRootViewController());
    CallSlot(Registered<EngineViewSlots>().DidRotate);
}

void QortaAppController::OrientQorta(int orientation)
{
    // The views the device draws into change size: let it finish first.
    if (IsShellStarted())
        WaitForGpuIdleEntry();

    DeviceInterface::BeginAnimations();
    CallSlot(Registered<ShellServiceSlots>().KeyboardStartReorientation);
    OnForcedOrientation(orientation);
    DeviceInterface::SetStatusBarOrientation(OrientationToScreenOrientation(orientation));
    DeviceInterface::CommitAnimations();

    DeviceInterface::BeginAnimations();
    CallSlot(Registered<ShellServiceSlots>().KeyboardFinishReorientation);
    DeviceInterface::CommitAnimations();
}

void QortaAppController::UpdateOrientationFromController(DeviceViewController* controller)
{
    // No controller to follow (no splash screen yet): nothing to force.
    if (controller == nullptr)
        return;
    int orientation = OrientationToScreenOrientationAndMask(controller->InterfaceOrientation(), nullptr);
    // The render delegate reads the orientation through the pointer during the call.
    CallRenderDelegateWithArg("onOrientationChange:", &orientation);
    OrientQorta(orientation);
}
