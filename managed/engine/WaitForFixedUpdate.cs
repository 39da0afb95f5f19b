// Yielded from a coroutine: resume after the next fixed step's scripts.
namespace QortaEngine
{
    public sealed class WaitForFixedUpdate {}
}
