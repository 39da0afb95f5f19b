// Marks a script's OnRenderImage to run right after opaque geometry instead
// of at the end of the frame.
using System;

namespace QortaEngine
{
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute {}
}
