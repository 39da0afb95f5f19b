// The shell's view controllers. Their classes and the methods the classes
// define themselves are entered in the device's class table when a controller
// is made, so that the system's questions (supportedInterfaceOrientations ...)
// reach them as they reach methods added at run time.
#include "Classes/QortaViewControllers.h"
#include "runtime/core/utility/Registration.h"

#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/EngineSettingsEntries.h"

namespace
{
// Passes the system's rotation and appearance events on to the engine and declares the controller
// classes in the device's class table. A rotation comes in two halves: the first announces the new
// orientation to the engine view, the second lays the views out and then lets the engine view
// rebuild its surface. Orientations are brought into the range 1 to 4 before the engine sees them.
// Constructors run from base to derived, so a superclass is declared before its subclasses.
const char kUIViewController[] = "UIViewController";
const char kMoviePlayerViewController[] = "MPMoviePlayerViewController";
const char kSupportedOrientationsTypes[] = "I8@0:4";

// Each mask yields its own plain function, because the class table takes a bare function pointer
// with no place for a value.
template<intptr_t kMask>
intptr_t AnswerConstantMask(DeviceViewController*, intptr_t)
{
    return kMask;
}

void DeclareBaseClass()
{
    DeviceControllerClasses::Declare(QortaViewControllerBase::kClassName, kUIViewController);
}

// Runs for each controller made, so the same declarations are repeated and have to be harmless
// when the class is already there.
void DeclareFixedOrientationClass(const char* className, DeviceMethodImp supportedOrientations)
{
    DeclareBaseClass();
    DeviceControllerClasses::Declare(className, QortaViewControllerBase::kClassName);
    DeviceControllerClasses::AddMethod(className, "supportedInterfaceOrientations", supportedOrientations,
                                       kSupportedOrientationsTypes);
}
} // namespace

const char* const QortaViewControllerBase::kClassName = "QortaViewControllerBase";
const char* const QortaDefaultViewController::kClassName = "QortaDefaultViewController";
const char* const QortaPortraitOnlyViewController::kClassName = "QortaPortraitOnlyViewController";
const char* const QortaPortraitUpsideDownOnlyViewController::kClassName = "QortaPortraitUpsideDownOnlyViewController";
const char* const QortaLandscapeLeftOnlyViewController::kClassName = "QortaLandscapeLeftOnlyViewController";
const char* const QortaLandscapeRightOnlyViewController::kClassName = "QortaLandscapeRightOnlyViewController";
const char* const QortaVideoViewController::kClassName = "QortaVideoViewController";

extern "C" int OrientationToScreenOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

extern "C" int OrientationToScreenOrientationAndMask(int orientation, int* mask)
{
    const int screenOrientation = OrientationToScreenOrientation(orientation);
    // Orientation 3 gives 1 << 2 = 4; an unknown 0 becomes portrait and gives 1. The rotation
    // handlers pass null because they need only the orientation.
    if (mask != nullptr)
        *mask = 1 << (screenOrientation - 1);
    return screenOrientation;
}

extern "C" void AttemptRotationToDeviceOrientation()
{
    DeviceViewController::AttemptRotationToDeviceOrientation();
}

// --- QortaViewControllerBase

QortaViewControllerBase::QortaViewControllerBase() : QortaViewControllerBase(kClassName) {}

// The status-bar methods go to the base class, not to className: the subclasses are declared
// beneath it and share them.
QortaViewControllerBase::QortaViewControllerBase(const char* className) : DeviceViewController(className)
{
    DeclareBaseClass();
    AddStatusBarMethods(kClassName);
}

void QortaViewControllerBase::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // Switched off here when the game does not use the system's autorotation;
    // DidRotateFromInterfaceOrientation switches animations on again in either case.
    DeviceInterface::SetAnimationsEnabled(GetUseOSAutorotation());
    if (_qortaView != nullptr)
        CallSlot(Registered<EngineViewSlots>().WillRotateTo, OrientationToScreenOrientationAndMask(orientation, nullptr));
    CallSlot(Registered<ShellServiceSlots>().KeyboardStartReorientation);
    DeviceViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void QortaViewControllerBase::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    // Layout comes first because it is where the engine view notices its changed size and marks
    // its surface. With the DidRotate slot called earlier, the view would find no mark and skip
    // the rebuild.
    if (View() != nullptr)
        View()->LayoutSubviews();
    if (_qortaView != nullptr)
        CallSlot(Registered<EngineViewSlots>().DidRotate);
    DeviceInterface::SetAnimationsEnabled(true);
    CallSlot(Registered<ShellServiceSlots>().KeyboardFinishReorientation);
    DeviceViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

// This and the three methods below let the superclass act first, then post. The names must match
// the event table that main view observers are registered from, or their callbacks stay silent.
void QortaViewControllerBase::ViewWillAppear(bool animated)
{
    DeviceViewController::ViewWillAppear(animated);
    PostShellNotification("kQortaMainViewWillAppear");
}

void QortaViewControllerBase::ViewDidAppear(bool animated)
{
    DeviceViewController::ViewDidAppear(animated);
    PostShellNotification("kQortaMainViewDidAppear");
}

void QortaViewControllerBase::ViewWillDisappear(bool animated)
{
    DeviceViewController::ViewWillDisappear(animated);
    PostShellNotification("kQortaMainViewWillDisappear");
}

void QortaViewControllerBase::ViewDidDisappear(bool animated)
{
    DeviceViewController::ViewDidDisappear(animated);
    PostShellNotification("kQortaMainViewDidDisappear");
}

// --- the default and the fixed-orientation controllers

QortaDefaultViewController::QortaDefaultViewController() : QortaViewControllerBase(kClassName)
{
    // Adds no orientation methods of its own, unlike the fixed controllers below.
    DeviceControllerClasses::Declare(kClassName, QortaViewControllerBase::kClassName);
}

QortaPortraitOnlyViewController::QortaPortraitOnlyViewController() : QortaViewControllerBase(kClassName)
{
    // UIKit's mask for orientation n is 1 << n: portrait (1) gives 2, upside down (2) gives 4, and
    // the two landscapes (3 and 4) give 8 and 16 in the constructors below.
    DeclareFixedOrientationClass(kClassName, AnswerConstantMask<2>);
}

QortaPortraitUpsideDownOnlyViewController::QortaPortraitUpsideDownOnlyViewController()
    : QortaViewControllerBase(kClassName)
{
    DeclareFixedOrientationClass(kClassName, AnswerConstantMask<4>);
}

QortaLandscapeLeftOnlyViewController::QortaLandscapeLeftOnlyViewController() : QortaViewControllerBase(kClassName)
{
    DeclareFixedOrientationClass(kClassName, AnswerConstantMask<8>);
}

QortaLandscapeRightOnlyViewController::QortaLandscapeRightOnlyViewController() : QortaViewControllerBase(kClassName)
{
    DeclareFixedOrientationClass(kClassName, AnswerConstantMask<16>);
}

// --- QortaVideoViewController

QortaVideoViewController::QortaVideoViewController(const std::string& contentURL)
    : DeviceMoviePlayerViewController(kClassName, contentURL)
{
    Initialize();
}

void QortaVideoViewController::Initialize()
{
    DeviceControllerClasses::Declare(kMoviePlayerViewController, kUIViewController);
    DeviceControllerClasses::Declare(kClassName, kMoviePlayerViewController);
    // Adding a method the class has changes nothing, so repeating is harmless.
    AddVideoControllerRotationMethods();
}

void QortaVideoViewController::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // The movie's controller holds no engine view, so there is no pointer to test; the slot finds
    // the application's view itself.
    CallSlot(Registered<EngineViewSlots>().WillRotateTo, OrientationToScreenOrientationAndMask(orientation, nullptr));
    DeviceViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void QortaVideoViewController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    // Lays out the application's root view, not the movie's, since the engine view's size change
    // has to be noticed before DidRotate. If the engine is paused, the surface is still rebuilt
    // but no frame runs.
    if (QortaAppController* app = GetAppController(); app != nullptr && app->RootView() != nullptr)
        app->RootView()->LayoutSubviews();
    CallSlot(Registered<EngineViewSlots>().DidRotate);
    DeviceViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

void QortaVideoViewController::ViewDidDisappear(bool animated)
{
    DeviceMoviePlayerViewController::ViewDidDisappear(animated);
    // Comes after the superclass has handled the disappearance; from here on DidRotate can run
    // frames again.
    EngineSetPaused(false);
}
