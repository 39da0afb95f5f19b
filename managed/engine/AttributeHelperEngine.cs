// What the engine asks of a script class's attributes when a component of it
// is added: single inclusion, required components, edit-mode scripts. Each
// walk stops before MonoBehaviour: the engine's own classes carry none.
using System;
using System.Collections.Generic;

namespace QortaEngine
{
    internal static class AttributeHelperEngine
    {
        public static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Stack<Type> chain = new Stack<Type>();
            while (type != null && type != typeof(MonoBehaviour))
            {
                chain.Push(type);
                type = type.BaseType;
            }
            // The outermost ancestor first.
            while (chain.Count > 0)
            {
                Type candidate = chain.Pop();
                if (candidate.GetCustomAttributes(typeof(DisallowMultipleAttribute), false).Length != 0)
                    return candidate;
            }
            return null;
        }

        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiresComponentsAttribute), false);
                Type baseType = klass.BaseType;
                foreach (RequiresComponentsAttribute attribute in attributes)
                {
                    // The common case: one attribute on a direct script class
                    // answers its three slots as they are, empty ones included.
                    if (required == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.firstRequired, attribute.secondRequired, attribute.thirdRequired };
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.firstRequired != null)
                        required.Add(attribute.firstRequired);
                    if (attribute.secondRequired != null)
                        required.Add(attribute.secondRequired);
                    if (attribute.thirdRequired != null)
                        required.Add(attribute.thirdRequired);
                }
                klass = baseType;
            }
            return required != null ? required.ToArray() : null;
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(EditModeScriptAttribute), false).Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
