// Yielded from a coroutine: resume once the given seconds of game time have
// passed, at the first update pass of a later frame.
namespace QortaEngine
{
    public sealed class WaitForSeconds
    {
        // The engine reads the field by name.
        internal float m_Seconds;

        public WaitForSeconds(float seconds) { m_Seconds = seconds; }
    }
}
