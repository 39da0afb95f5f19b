// The one argument a stored listener may carry: an engine object (with the
// name of its type, kept so the call binds to that type), a string, an int,
// a float or a bool.
using System;

namespace QortaEngine.Events
{
    [Serializable]
    public class ListenerArguments
    {
        [SerializeField] Object m_ObjectArgument;
        [SerializeField] string m_ObjectArgumentAssemblyTypeName = "";
        [SerializeField] string m_StringArgument = "";
        [SerializeField] int m_IntArgument;
        [SerializeField] float m_FloatArgument;
        [SerializeField] bool m_BoolArgument;

        public Object objectArgument
        {
            get { return m_ObjectArgument; }
            set
            {
                m_ObjectArgument = value;
                m_ObjectArgumentAssemblyTypeName = value != null ? value.GetType().AssemblyQualifiedName : "";
            }
        }

        public string objectArgumentTypeName { get { return m_ObjectArgumentAssemblyTypeName; } }
        public string stringArgument { get { return m_StringArgument; } set { m_StringArgument = value; } }
        public int intArgument { get { return m_IntArgument; } set { m_IntArgument = value; } }
        public float floatArgument { get { return m_FloatArgument; } set { m_FloatArgument = value; } }
        public bool boolArgument { get { return m_BoolArgument; } set { m_BoolArgument = value; } }

        // The stored type, or the engine object type when the name is empty or unknown.
        internal static Type ArgumentType(string typeName)
        {
            Type type = typeof(Object);
            if (!string.IsNullOrEmpty(typeName))
            {
                Type found = Type.GetType(typeName, false);
                if (found != null)
                    type = found;
            }
            return type;
        }
    }
}
