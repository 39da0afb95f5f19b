// Yielded from a coroutine: resume at the end of this frame, after rendering.
namespace QortaEngine
{
    public sealed class WaitForEndOfFrame {}
}
