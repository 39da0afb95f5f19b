// How a canvas is drawn: over the screen, on a camera's plane, or in the world.
namespace QortaEngine
{
    public enum CanvasRenderMode
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2
    }
}
