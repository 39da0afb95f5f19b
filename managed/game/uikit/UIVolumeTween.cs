// Tweens the volume of the audio source on its object (or below it); the
// source plays only while it can be heard.
using QortaEngine;

public class UIVolumeTween : UITweenBase
{
    protected AudioSource sourceTarget;
    public float from = 1f;
    public float to = 1f;
    protected bool sourceMissing;

    public AudioSource cachedSource
    {
        get
        {
            if (!sourceTarget && !sourceMissing)
            {
                sourceTarget = FindComponentTyped<AudioSource>();
                if (!sourceTarget)
                    sourceTarget = FindComponentBelowTyped<AudioSource>();
                if (!sourceTarget)
                {
                    // Once: the tween is off and asks no more.
                    sourceMissing = true;
                    Debug.LogLevel2WithContext("UIVolumeTween needs an AudioSource on its object or below it", this);
                    enabled = false;
                }
            }
            return sourceTarget;
        }
    }

    public float Value
    {
        get { AudioSource s = cachedSource; return s ? s.volume : 0f; }
        set { AudioSource s = cachedSource; if (s) s.volume = value; }
    }

    public float volume { get { return Value; } set { Value = value; } }

    protected override void ApplyValue(float f, bool finished)
    {
        Value = from * (1f - f) + to * f;
        AudioSource s = cachedSource;
        if (s)
            s.enabled = s.volume > 0.01f;
    }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }

    public static UIVolumeTween Begin(GameObject go, float duration, float volume)
    {
        UIVolumeTween tween = BeginOn<UIVolumeTween>(go, duration);
        tween.from = tween.Value;
        tween.to = volume;
        tween.FinishBegin(duration);
        return tween;
    }
}
