// What a camera clears before it draws.
namespace QortaEngine
{
    public enum CameraClearFlags
    {
        Skybox = 1,
        SolidColour = 2,
        Depth = 3,
        Nothing = 4,
    }
}
