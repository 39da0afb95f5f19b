// One finger on the screen as the touch table copies it: 40 bytes in this
// order, read in place by scripts and the UI kit.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    // The platform's touch phases, numbered as it numbers them.
    public enum TouchStage
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Cancelled = 4,
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        int m_FingerId;
        Vector2 m_Position;
        Vector2 m_RawPosition;
        Vector2 m_PositionDelta;
        float m_TimeDelta;
        int m_TapCount;
        TouchStage m_Phase;

        // The touch slot, the same for the touch's whole life.
        public int id { get { return m_FingerId; } }
        // Screen pixels, origin bottom left.
        public Vector2 screenPosition { get { return m_Position; } }
        // The view's points as the platform reports them, origin top left.
        public Vector2 viewPosition { get { return m_RawPosition; } }
        public Vector2 moveDelta { get { return m_PositionDelta; } }
        public float timeDelta { get { return m_TimeDelta; } }
        public int taps { get { return m_TapCount; } }
        public TouchStage phase { get { return m_Phase; } }
    }
}
