// Joins the engine view to the display manager: the view reads and rebuilds
// the main display's surface, and the display connections make their views
// and find their layers through the view classes.
#include "Classes/QortaViewDisplays.h"

#include "Classes/DisplayManager.h"
#include "Classes/GlesHelper.h"
#include "Classes/QortaView.h"

namespace
{
QortaDisplaySurfaceBase* MainSurface()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    return main != nullptr ? main->surface() : nullptr;
}

void RecreateMainSurface(const RenderingSurfaceParams& params)
{
    if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
        main->recreateSurface(params);
}

DeviceView* NewRenderingView(float width, float height) { return new QortaRenderingView(0.0f, 0.0f, width, height); }

bool IsQortaView(DeviceView* view) { return dynamic_cast<QortaView*>(view) != nullptr; }

EAGLLayer* LayerOfView(DeviceView* view)
{
    QortaRenderingView* rendering = dynamic_cast<QortaRenderingView*>(view);
    return rendering != nullptr ? rendering->GLESLayer() : nullptr;
}
} // namespace

void ConnectQortaViewToDisplays()
{
    Registered<QortaViewDisplaySlots>() = {&MainSurface, &RecreateMainSurface, &IsMultisamplingAvailable};
    Registered<DisplayViewSlots>() = {&NewRenderingView, &IsQortaView, &LayerOfView};
    RegisterQortaView();
}
