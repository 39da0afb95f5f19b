// The base of the assets that animate: clips and the animator's motions.
namespace QortaEngine
{
    public class Motion : Object
    {
        protected Motion() {}
    }
}
