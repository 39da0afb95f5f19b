// Whether a script message that no script takes is an error; the engine
// takes the value without acting on it.
namespace QortaEngine
{
    public enum SendMessageOptions
    {
        ReceiverRequired = 0,
        NoReceiverRequired = 1,
    }
}
