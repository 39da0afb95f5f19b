// The view controllers the application controller puts at the root of its
// window: the base that holds the engine view and follows the system's
// rotations, the autorotating default controller, the four controllers that
// allow one orientation each, and the rotation side of the video player's
// controller. Which one is used is the application controller's choice.
// Main thread only.
#pragma once

#include "platform/ios/DeviceMoviePlayer.h"
#include "platform/ios/DeviceScreen.h"

#include <string>

class DeviceView;

class QortaViewControllerBase : public DeviceViewController
{
public:
    static const char* const kClassName; // "QortaViewControllerBase"

    QortaViewControllerBase();

    // The engine view, not owned.
    void AssignQortaView(DeviceView* view) { _qortaView = view; }
    DeviceView* AssignedQortaView() const { return _qortaView; }

    // The engine view turns with the interface; view animations run during
    // the turn only when the game lets the system animate its rotation.
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;

    // Each posts its main-view notification ("kQortaMainViewWillAppear" ...)
    // with the application's root controller as object.
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

protected:
    // Subclasses name their own class.
    explicit QortaViewControllerBase(const char* className);

    DeviceView* _qortaView = nullptr;
};

// Follows the device within the orientations the engine allows; its rotation
// and status-bar methods are added by the application controller.
class QortaDefaultViewController : public QortaViewControllerBase
{
public:
    static const char* const kClassName; // "QortaDefaultViewController"
    QortaDefaultViewController();
};

// Each supports one interface orientation (its supportedInterfaceOrientations
// answers a constant mask), so the system turns the interface to it.
class QortaPortraitOnlyViewController : public QortaViewControllerBase
{
public:
    static const char* const kClassName;
    QortaPortraitOnlyViewController();
};

class QortaPortraitUpsideDownOnlyViewController : public QortaViewControllerBase
{
public:
    static const char* const kClassName;
    QortaPortraitUpsideDownOnlyViewController();
};

// UIKit's landscape right (mask 8) is the engine's landscape left (3).
class QortaLandscapeLeftOnlyViewController : public QortaViewControllerBase
{
public:
    static const char* const kClassName;
    QortaLandscapeLeftOnlyViewController();
};

// UIKit's landscape left (mask 16) is the engine's landscape right (4).
class QortaLandscapeRightOnlyViewController : public QortaViewControllerBase
{
public:
    static const char* const kClassName;
    QortaLandscapeRightOnlyViewController();
};

// The full-screen movie's controller: the engine view behind the movie turns
// with it, and the engine resumes once the movie's view has gone.
class QortaVideoViewController : public DeviceMoviePlayerViewController
{
public:
    static const char* const kClassName; // "QortaVideoViewController"

    explicit QortaVideoViewController(const std::string& contentURL = std::string());
    // Adds the class's rotation methods; the constructor calls it, as the
    // runtime calls a class's initialiser before its first use.
    static void Initialize();

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    void ViewDidDisappear(bool animated) override;
};

extern "C"
{
    // 1..4 unchanged, anything else portrait (1).
    int OrientationToScreenOrientation(int orientation);
    // The same orientation; mask (when not null) gets its engine bit 1, 2, 4
    // or 8 (1 for anything else).
    int OrientationToScreenOrientationAndMask(int orientation, int* mask);
    // The system's attempt to turn the root controller to the device, for the
    // engine's screen manager after the allowed orientations changed.
    void AttemptRotationToDeviceOrientation();
}

// The status-bar answers are read from the information dictionary once per
// process; tests forget them (ResetViewHandlingStateForTests calls it).
void ResetStatusBarAnswersForTests();
