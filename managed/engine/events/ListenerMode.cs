// How a stored listener is called: with the event's own arguments, with none,
// or with the one argument stored beside it.
namespace QortaEngine.Events
{
    public enum ListenerMode
    {
        FromEvent = 0,
        NoArgument = 1,
        ObjectArgument = 2,
        IntArgument = 3,
        FloatArgument = 4,
        StringArgument = 5,
        BoolArgument = 6,
    }
}
