// The direction a navigation move points in.
namespace QortaEngine.EventSystems
{
    public enum NavigationMoveDirection
    {
        MoveLeft = 0,
        MoveUp = 1,
        MoveRight = 2,
        MoveDown = 3,
        MoveNone = 4
    }
}
