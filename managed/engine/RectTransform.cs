// The transform of user-interface objects. Its rectangle and anchors are not
// scripted yet: for now it is a Transform that scripts can tell apart.
namespace QortaEngine
{
    public sealed class RectTransform : Transform {}
}
