// The kinds of message the log console keeps.
namespace QorExtensions
{
    public enum ConsoleMessageType
    {
        Log = 0,
        Warning = 1,
        Error = 2,
        Exception = 3,
    }
}
