// A size or stretch request a script passes to an auto-layout control; the
// value is boxed as the float or the int32 its kind reads.
namespace QortaEngine
{
    public sealed class GUILayoutHint
    {
        internal object value;
        internal GUILayoutHintKind kind;

        internal GUILayoutHint(GUILayoutHintKind kind, object value)
        {
            this.value = value;
            this.kind = kind;
        }
    }
}
