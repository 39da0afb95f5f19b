// Composite formatting for the API's own texts: the value types' text forms
// and messages. No format provider, so numbers follow the current culture.
namespace QortaEngine
{
    public sealed class EngineString
    {
        public static string Format(string format, params object[] arguments)
        {
            return string.Format(format, arguments);
        }
    }
}
