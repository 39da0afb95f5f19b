// One reusable pop animation: a moving visual with two more tweens, handed
// back to its pool when its move ends.
using QortaEngine;

public class PopEffect : MonoBehaviour
{
    public PopEffectPool pool;
    public UIPositionTween moveTween;
    public UITweenBase tweenB;
    public UITweenBase tweenC;
    public UIWidget visual;

    bool playing;

    void Awake()
    {
        if (moveTween != null)
            moveTween.AddFinishedCallback(OnFinished);
    }

    public void Play(Vector3 from, Vector3 to)
    {
        playing = true;
        if (visual != null)
            visual.enabled = true;
        if (moveTween != null)
        {
            moveTween.from = from;
            moveTween.to = to;
        }
        Replay(moveTween);
        Replay(tweenB);
        Replay(tweenC);
    }

    static void Replay(UITweenBase tween)
    {
        if (tween == null)
            return;
        tween.TweenResetToStart();
        tween.PlayForward();
    }

    // Each of the effect's tweens may be wired here: only the first to end
    // after a play hands the effect back, so the pool never lists it twice.
    public void OnFinished()
    {
        if (!playing)
            return;
        playing = false;
        if (visual != null)
            visual.enabled = false;
        if (pool != null)
            pool.Return(this);
    }
}
