// How the lines of a text line up with each other.
namespace QortaEngine
{
    public enum TextLineAlignment { Left = 0, Center = 1, Right = 2 }
}
