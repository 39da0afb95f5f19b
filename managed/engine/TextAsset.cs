// A text or a block of bytes among the assets.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class TextAsset : Object
    {
        // The content as UTF-8 text up to its first zero byte.
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Every byte of the content.
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public override string ToString() { return text; }
    }
}
