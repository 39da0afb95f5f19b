// Whether a stored listener takes part: 0 is off, any other value is on;
// a new listener starts as AsCreated.
namespace QortaEngine.Events
{
    public enum CallState
    {
        Off = 0,
        On = 1,
        AsCreated = 2,
    }
}
