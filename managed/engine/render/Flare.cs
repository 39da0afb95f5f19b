// A lens flare asset: which images of one texture a flare draws, and where.
namespace QortaEngine
{
    public sealed class Flare : Object
    {
    }
}
