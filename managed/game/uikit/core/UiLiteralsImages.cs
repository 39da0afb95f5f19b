// Texts of the image widgets, the flipbooks, the animation runner, the
// typewriter and the text log.
public static partial class UiLiterals
{
    public const string AnimatorNotAvailable =
        "AnimationRunner: animators cannot be driven in this build; the playback ends at once";
}
