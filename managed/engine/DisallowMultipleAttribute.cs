// Marks a script class of which a game object may carry one component only.
using System;

namespace QortaEngine
{
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class DisallowMultipleAttribute : Attribute {}
}
