// The orientations of the device's screen; Automatic lets the device turn
// to any allowed one.
namespace QortaEngine
{
    public enum ScreenOrientation
    {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
        Automatic = 5,
        Landscape = 3,
    }
}
