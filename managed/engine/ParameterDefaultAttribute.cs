// Names the default value of a parameter for the engine's tools.
using System;

namespace QortaEngine
{
    [AttributeUsage(AttributeTargets.Parameter)]
    public sealed class ParameterDefaultAttribute : Attribute
    {
        readonly object m_Value;

        public ParameterDefaultAttribute(object value) { m_Value = value; }

        public object value { get { return m_Value; } }

        public override bool Equals(object obj)
        {
            var other = obj as ParameterDefaultAttribute;
            if (other == null)
                return false;
            if (m_Value == null)
                return other.m_Value == null;
            return m_Value.Equals(other.m_Value);
        }

        public override int GetHashCode() { return m_Value == null ? base.GetHashCode() : m_Value.GetHashCode(); }
    }
}
