// The class library's stack under the engine's name.
using System.Collections;

namespace QortaEngine
{
    public class GenericStackCollection : Stack
    {
        public GenericStackCollection() {}
    }
}
