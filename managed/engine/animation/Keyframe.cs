// One key of a float curve: time, value and the slopes on either side. Its
// four floats lie as the engine's keys do, so key arrays cross by plain copies.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        float m_Time;
        float m_Value;
        float m_InTangent;
        float m_OutTangent;

        public Keyframe(float time, float value)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = 0;
            m_OutTangent = 0;
        }

        public Keyframe(float time, float value, float inSlope, float outSlope)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = inSlope;
            m_OutTangent = outSlope;
        }

        public float time { get { return m_Time; } set { m_Time = value; } }
        public float value { get { return m_Value; } set { m_Value = value; } }
        public float inSlope { get { return m_InTangent; } set { m_InTangent = value; } }
        public float outSlope { get { return m_OutTangent; } set { m_OutTangent = value; } }
        // Kept for scripts that set it; the engine has no tangent modes.
        public int tangentMode { get { return 0; } set {} }
    }
}
