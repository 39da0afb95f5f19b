// Hints a script puts on its serialized fields for editing tools: ranges,
// line counts, spacing. The player only carries them; nothing in it reads them.
using System;

namespace QortaEngine
{
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public abstract class FieldHintAttribute : Attribute
    {
        int m_Order;

        protected FieldHintAttribute() {}

        public int order
        {
            get { return m_Order; }
            set { m_Order = value; }
        }
    }

    public sealed class FieldHintIntPairAttribute : FieldHintAttribute
    {
        public readonly int first;
        public readonly int second;

        public FieldHintIntPairAttribute(int first, int second)
        {
            this.first = first;
            this.second = second;
        }
    }

    public sealed class FieldHintIntAttribute : FieldHintAttribute
    {
        public readonly int value;

        public FieldHintIntAttribute(int value) { this.value = value; }
    }

    public sealed class FieldHintValueAttribute : FieldHintAttribute
    {
        public readonly int value;

        public FieldHintValueAttribute(int value) { this.value = value; }
    }

    public sealed class FieldHintFloatAttribute : FieldHintAttribute
    {
        public readonly float value;

        public FieldHintFloatAttribute(float value) { this.value = value; }
    }

    public sealed class FieldHintFloatRangeAttribute : FieldHintAttribute
    {
        public readonly float min;
        public readonly float max;

        public FieldHintFloatRangeAttribute(float min, float max)
        {
            this.min = min;
            this.max = max;
        }
    }

    public sealed class FieldHintLinesAttribute : FieldHintAttribute
    {
        public readonly int lines;

        public FieldHintLinesAttribute() { lines = 3; }
        public FieldHintLinesAttribute(int lines) { this.lines = lines; }
    }

    public sealed class FieldHintLineRangeAttribute : FieldHintAttribute
    {
        public readonly int fewestLines;
        public readonly int mostLines;

        public FieldHintLineRangeAttribute()
        {
            fewestLines = 3;
            mostLines = 3;
        }

        public FieldHintLineRangeAttribute(int fewestLines, int mostLines)
        {
            this.fewestLines = fewestLines;
            this.mostLines = mostLines;
        }
    }
}
