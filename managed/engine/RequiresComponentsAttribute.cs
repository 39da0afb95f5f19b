// Names up to three component types that a script needs on its game object;
// adding the script adds them first.
using System;

namespace QortaEngine
{
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiresComponentsAttribute : Attribute
    {
        public Type firstRequired;
        public Type secondRequired;
        public Type thirdRequired;

        public RequiresComponentsAttribute(Type requiredComponent) { firstRequired = requiredComponent; }

        public RequiresComponentsAttribute(Type requiredComponent, Type requiredComponent2)
        {
            firstRequired = requiredComponent;
            secondRequired = requiredComponent2;
        }

        public RequiresComponentsAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            firstRequired = requiredComponent;
            secondRequired = requiredComponent2;
            thirdRequired = requiredComponent3;
        }
    }
}
