// Marks a script's OnRenderImage as the one that turns high-dynamic-range
// frames into low-dynamic-range ones.
using System;

namespace QortaEngine
{
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute {}
}
