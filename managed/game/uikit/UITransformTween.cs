// Moves, turns and scales its object from one transform toward another (or
// from where it stood when first sampled), optionally ending as the target's
// child.
using QortaEngine;

public class UITransformTween : UITweenBase
{
    public Transform from;
    public Transform to;
    public bool parentWhenFinished;
    protected Transform transformTarget;
    protected Vector3 startPosition;
    protected Quaternion startRotation;
    protected Vector3 startScale;

    public Transform cachedTransform
    {
        get
        {
            if (!transformTarget)
            {
                transformTarget = transform;
                startPosition = transformTarget.position;
                startRotation = transformTarget.rotation;
                startScale = transformTarget.localScale;
            }
            return transformTarget;
        }
    }

    protected override void ApplyValue(float f, bool finished)
    {
        if (!to)
            return;
        Transform t = cachedTransform;
        if (from)
        {
            t.position = from.position * (1f - f) + to.position * f;
            t.localScale = from.localScale * (1f - f) + to.localScale * f;
            t.rotation = Quaternion.Slerp(from.rotation, to.rotation, f);
        }
        else
        {
            t.position = startPosition * (1f - f) + to.position * f;
            t.localScale = startScale * (1f - f) + to.localScale * f;
            t.rotation = Quaternion.Slerp(startRotation, to.rotation, f);
        }
        if (parentWhenFinished && finished)
            t.parent = to;
    }

    public static UITransformTween Begin(GameObject go, float duration, Transform to) { return Begin(go, duration, null, to); }

    public static UITransformTween Begin(GameObject go, float duration, Transform from, Transform to)
    {
        UITransformTween tween = BeginOn<UITransformTween>(go, duration);
        tween.from = from;
        tween.to = to;
        tween.FinishBegin(duration);
        return tween;
    }
}
