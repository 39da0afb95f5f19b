// How a canvas is drawn: over the screen, on a camera's plane, or in the world.
namespace QortaEngine
{
    public enum CanvasRenderMode
    {
        ScreenOverlay = 0,
        CameraPlane = 1,
        WorldSpace = 2
    }
}
