// Which mouse button a pointer record describes.
namespace QortaEngine.EventSystems
{
    public enum PointerButton
    {
        PrimaryButton = 0,
        SecondaryButton = 1,
        MiddleButton = 2
    }
}
