// Lets a component refuse pointer hits at a screen point.
namespace QortaEngine
{
    public interface IScreenPointRaycastFilter
    {
        bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera);
    }
}
