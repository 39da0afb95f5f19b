// A marker with no value of its own.
using System;

namespace QortaEngine
{
    public sealed class EmptyMarkerAttribute : Attribute
    {
        public EmptyMarkerAttribute() {}
    }
}
