// Whether a stored listener takes part: 0 is off, any other value is on.
namespace QortaEngine.Events
{
    public enum CallState
    {
        Off = 0,
        EditorAndRuntime = 1,
        RuntimeOnly = 2,
    }
}
