// The terrain asset as scripts see it. This part holds no members of its
// own yet: the prototype arrays and tree instances join here.
namespace QortaEngine
{
    public sealed partial class TerrainData : Object
    {
    }
}
