// The engine view: the base rendering view whose layer class is chosen once
// per rendering API, and QortaView, which reports its size to the engine,
// follows rotations, rebuilds the main display's surface when its size or the
// player's surface settings changed, and forwards touches. Beside it: the
// main view's observers and the capture-authorization queries. Main thread
// only, except the capture-access answer.
#pragma once

#include "runtime/core/utility/Registration.h"

#include "platform/ios/DeviceTouch.h"

#include <memory>
#include <string>

class EAGLLayer;
struct QortaDisplaySurfaceBase;
struct RenderingSurfaceParams;

class QortaRenderingView : public DeviceView
{
public:
    // The layer class views made from now on get: "CAEAGLLayer" for OpenGL ES
    // 2 and 3, the run-time class "CAMetalLayer" for Metal when the system has
    // it, none (empty) otherwise. Called once before the first view.
    static void InitializeForAPI(int api);
    static const std::string& LayerClass();
    // Forgets the layer class; for tests.
    static void ResetLayerClassForTests();

    QortaRenderingView(float x, float y, float width, float height);
    ~QortaRenderingView() override;

    // The OpenGL ES layer; null when the view's class has another. Its bounds
    // and contents scale are the view's own, read when it is asked for.
    EAGLLayer* GLESLayer();

private:
    std::unique_ptr<EAGLLayer> m_GLESLayer;
};

class QortaView : public QortaRenderingView
{
public:
    QortaView(float x, float y, float width, float height, float scaleFactor = 1.0f);
    // The main screen's bounds at its scale (the native one where the screen has it).
    static std::unique_ptr<QortaView> CreateFromMainScreen();

    void OnUpdateSurfaceSize(float width, float height);
    void LayoutSubviews() override;

    void WillRotateTo(int orientation);
    void DidRotate();
    int ContentOrientation() const { return _curOrientation; }

    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();

    void TouchesBegan(const DeviceTouchSet& touches, const DeviceTouchEvent& event) override;
    void TouchesMoved(const DeviceTouchSet& touches, const DeviceTouchEvent& event) override;
    void TouchesEnded(const DeviceTouchSet& touches, const DeviceTouchEvent& event) override;
    void TouchesCancelled(const DeviceTouchSet& touches, const DeviceTouchEvent& event) override;

    float SurfaceWidth() const { return _surfaceSize[0]; }
    float SurfaceHeight() const { return _surfaceSize[1]; }
    bool NeedsRecreation() const { return _recreateView; }

private:
    void InitImpl(float width, float height, float scaleFactor);

    float _surfaceSize[2] = {0.0f, 0.0f};
    int _curOrientation = 0;
    bool _recreateView = false;
};

// What the engine view needs of the main display. Filled by whoever joins the
// view to the display manager; while empty there is no surface to test or
// rebuild, and the recreation only hands null buffers to the engine.
struct QortaViewDisplaySlots
{
    QortaDisplaySurfaceBase* (*MainDisplaySurface)();
    void (*RecreateMainDisplaySurface)(const RenderingSurfaceParams& params);
    bool (*MultisamplingAvailable)();
};

// The application's engine view (null before it is made), and the shell's
// engine-view slots filled with it.
void SetAppQortaView(QortaView* view);
QortaView* AppQortaView();
void RegisterQortaView();

// Main view notifications: "kQortaMainViewWillAppear" and its three siblings.
class MainViewObserver
{
public:
    virtual ~MainViewObserver() = default;
    // Which of "viewWillAppear:", "viewDidAppear:", "viewWillDisappear:",
    // "viewDidDisappear:" the object implements.
    virtual bool Answers(const std::string& selector) const = 0;
    virtual void ViewWillAppear(const void* controller) { (void)controller; }
    virtual void ViewDidAppear(const void* controller) { (void)controller; }
    virtual void ViewWillDisappear(const void* controller) { (void)controller; }
    virtual void ViewDidDisappear(const void* controller) { (void)controller; }
};
void RegisterMainViewObserver(MainViewObserver* observer);
void UnregisterMainViewObserver(MainViewObserver* observer);

// Media kind 1 video, 2 audio. 0 not determined, 1 authorized, 2 denied.
extern "C" int QueryCaptureAuthorization(int kind);
extern "C" void RequestCaptureAuthorization(int kind);
