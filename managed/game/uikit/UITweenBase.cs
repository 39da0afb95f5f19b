// The base of every kit tween: a progress value that runs from 0 to 1 (or
// back) over a duration after an optional delay, in real or game time, shaped
// by an easing formula and a curve and handed to the subclass, which writes
// one property. Play once, loop or ping-pong; a play-once pass that ends runs
// its finished handlers and sends its finish message.
//
// Finished notifications never nest: a tween that ends while another one's
// notification runs (advanced from inside a handler) is queued and notified,
// in order, as soon as the running one is over.
using System.Collections.Generic;
using QortaEngine;

public enum UITweenEasing
{
    LinearEase = 0,
    SineInEase = 1,
    SineOutEase = 2,
    SineInOutEase = 3,
    BounceInEase = 4,
    BounceOutEase = 5,
}

public enum UITweenRepeat
{
    PlayOnce = 0,
    LoopForward = 1,
    PingPongLoop = 2,
}

public enum UITweenDirection
{
    Backward = -1,
    Forward = 1,
}

public abstract class UITweenBase : MonoBehaviour
{
    public AnimationCurve easeCurve = DefaultCurve();
    public List<EventHandlerRef> finishedHandlers = new List<EventHandlerRef>();
    public GameObject finishTarget;
    public string finishMessage;
    protected List<EventHandlerRef> runningHandlers;
    public UITweenEasing easing = UITweenEasing.LinearEase;
    public UITweenRepeat repeatMode = UITweenRepeat.PlayOnce;
    public bool useRealTime = true;
    public float startDelay;
    public float durationSeconds = 1f;
    public bool steeperEase;
    public int groupId;
    protected bool started;
    protected float startAt;
    protected bool delayOver;
    protected float cachedDuration;
    protected float stepPerSecond = 1000f;
    protected float progress;

    static UITweenBase finishing;
    static readonly List<UITweenBase> queuedFinishes = new List<UITweenBase>();
    static readonly List<UITweenBase> toldThisRound = new List<UITweenBase>();

    // The tween whose finished notification is running; handlers read it.
    public static UITweenBase finishingTween { get { return finishing; } }

    public static AnimationCurve DefaultCurve()
    {
        return new AnimationCurve(new Keyframe(0f, 0f, 0f, 1f), new Keyframe(1f, 1f, 1f, 0f));
    }

    public virtual void CaptureEndValue() { }
    public virtual void CaptureStartValue() { }
    protected abstract void ApplyValue(float value, bool finished);

    protected virtual void Start() { Update(); }

    public float StepPerSecond()
    {
        if (cachedDuration != durationSeconds)
        {
            cachedDuration = durationSeconds;
            float magnitude = durationSeconds > 0f ? Mathf.Abs(1f / durationSeconds) : 1000f;
            stepPerSecond = stepPerSecond < 0f ? -magnitude : magnitude;
        }
        return stepPerSecond;
    }

    public float Progress
    {
        get { return progress; }
        // A NaN would pass the clamp and end a play-once tween every frame
        // without ever disabling it: it starts the pass instead.
        set { progress = float.IsNaN(value) ? 0f : Mathf.ClampZeroOne(value); }
    }

    public UITweenDirection Direction() { return StepPerSecond() < 0f ? UITweenDirection.Backward : UITweenDirection.Forward; }

    public void TweenPlayDirection(bool forward)
    {
        stepPerSecond = Mathf.Abs(StepPerSecond());
        if (!forward)
            stepPerSecond = -stepPerSecond;
        enabled = true;
        Update();
    }

    public void TweenPlayForwardOnly() { TweenPlayDirection(true); }
    public void PlayForward() { TweenPlayDirection(true); }
    public void PlayBackward() { TweenPlayDirection(false); }

    public void TweenResetToStart()
    {
        started = false;
        progress = StepPerSecond() < 0f ? 1f : 0f;
        Sample(progress, false);
    }

    public void ToggleDirection()
    {
        if (progress > 0f)
            stepPerSecond = -StepPerSecond();
        else
            stepPerSecond = Mathf.Abs(StepPerSecond());
        enabled = true;
    }

    public void CaptureBothEnds()
    {
        if (started)
            return;
        CaptureStartValue();
        CaptureEndValue();
    }

    protected void Update()
    {
        float dt = useRealTime ? UiRealTime.Delta() : Time.deltaTime;
        // The clock only moves on: once the delay is over it is not read
        // again until the next start (each read is an engine call).
        if (!started)
        {
            started = true;
            delayOver = false;
            startAt = ClockNow() + startDelay;
        }
        if (!delayOver)
        {
            if (ClockNow() < startAt)
                return;
            delayOver = true;
        }
        // The step is recomputed only when the duration changed (the test
        // spares a call on every frame).
        progress += (cachedDuration == durationSeconds ? stepPerSecond : StepPerSecond()) * dt;
        if (repeatMode == UITweenRepeat.LoopForward)
        {
            if (progress > 1f)
                progress -= Mathf.Floor(progress);
        }
        else if (repeatMode == UITweenRepeat.PingPongLoop)
        {
            if (progress > 1f)
            {
                progress = 1f - (progress - Mathf.Floor(progress));
                stepPerSecond = -stepPerSecond;
            }
            else if (progress < 0f)
            {
                progress = -progress - Mathf.Floor(-progress);
                stepPerSecond = -stepPerSecond;
            }
        }
        if (repeatMode != UITweenRepeat.PlayOnce || (durationSeconds != 0f && progress <= 1f && progress >= 0f))
        {
            Sample(progress, false);
            return;
        }
        progress = Mathf.ClampZeroOne(progress);
        Sample(progress, true);
        if (durationSeconds == 0f || (progress == 1f && stepPerSecond > 0f) || (progress == 0f && stepPerSecond < 0f))
            enabled = false;
        AnnounceFinished();
    }

    // One round (a notification and those queued while it runs) tells each
    // tween once: a tween replayed at its end from a handler ends again at
    // once, and tweens that replay each other would otherwise take turns for
    // ever inside one frame.
    void AnnounceFinished()
    {
        if (finishing != null)
        {
            if (!toldThisRound.Contains(this) && !queuedFinishes.Contains(this))
                queuedFinishes.Add(this);
            return;
        }
        try
        {
            toldThisRound.Add(this);
            DeliverFinished();
            while (queuedFinishes.Count > 0)
            {
                UITweenBase next = queuedFinishes[0];
                queuedFinishes.RemoveAt(0);
                toldThisRound.Add(next);
                if (next)
                    next.DeliverFinished();
            }
        }
        finally
        {
            toldThisRound.Clear();
        }
    }

    void DeliverFinished()
    {
        finishing = this;
        try
        {
            if (finishedHandlers != null)
            {
                runningHandlers = finishedHandlers;
                finishedHandlers = new List<EventHandlerRef>();
                EventHandlerRef.RunAll(runningHandlers);
                for (int i = 0; i < runningHandlers.Count; ++i)
                {
                    EventHandlerRef handler = runningHandlers[i];
                    if (handler != null)
                        EventHandlerRef.AddHandler(finishedHandlers, handler, handler.oneShot);
                }
                runningHandlers = null;
            }
            if (finishTarget && !string.IsNullOrEmpty(finishMessage))
                finishTarget.SendMessage(finishMessage, this, SendMessageOptions.NoReceiverRequired);
        }
        finally
        {
            runningHandlers = null;
            finishing = null;
        }
    }

    public void Sample(float factor, bool finished)
    {
        float v = Mathf.ClampZeroOne(factor);
        switch (easing)
        {
        case UITweenEasing.SineInEase:
            v = 1f - Mathf.Sin(1.5707964f * (1f - v));
            if (steeperEase)
                v = v * v;
            break;
        case UITweenEasing.SineOutEase:
            v = Mathf.Sin(1.5707964f * v);
            if (steeperEase)
            {
                float r = 1f - v;
                v = 1f - r * r;
            }
            break;
        case UITweenEasing.SineInOutEase:
            if (steeperEase)
            {
                float w = 2f * v - 1f;
                float s = w < 0f ? -1f : 1f;
                float u = 1f - Mathf.Abs(w);
                v = s * (1f - u * u) * 0.5f + 0.5f;
            }
            else
            {
                v = v - Mathf.Sin(6.2831855f * v) / 6.2831855f;
            }
            break;
        case UITweenEasing.BounceInEase:
            v = BounceEase(v);
            break;
        case UITweenEasing.BounceOutEase:
            v = 1f - BounceEase(1f - v);
            break;
        }
        if (easeCurve != null)
            v = easeCurve.Evaluate(v);
        ApplyValue(v, finished);
    }

    public static float BounceEase(float t)
    {
        if (t < 0.363636f)
            return 7.5625f * t * t;
        if (t < 0.727272f)
        {
            t -= 0.545454f;
            return 7.5625f * t * t + 0.75f;
        }
        if (t < 0.90909f)
        {
            t -= 0.818181f;
            return 7.5625f * t * t + 0.9375f;
        }
        t -= 0.9545454f;
        return 7.5625f * t * t + 0.984375f;
    }

    public void SetFinishedCallback(HandlerCallback callback) { EventHandlerRef.ReplaceAll(finishedHandlers, callback); }
    public void SetFinishedHandler(EventHandlerRef handler) { EventHandlerRef.ReplaceAll(finishedHandlers, handler); }
    public void AddFinishedCallback(HandlerCallback callback) { EventHandlerRef.AddCallback(finishedHandlers, callback); }
    public void AddFinishedHandler(EventHandlerRef handler) { EventHandlerRef.AddHandler(finishedHandlers, handler); }

    public void RemoveFinishedHandler(EventHandlerRef handler)
    {
        EventHandlerRef.RemoveHandler(finishedHandlers, handler);
        if (runningHandlers != null)
            EventHandlerRef.RemoveHandler(runningHandlers, handler);
    }

    protected void OnDisable() { started = false; }

    float ClockNow() { return useRealTime ? UiRealTime.Now() : Time.time; }

    public static T BeginOn<T>(GameObject go, float duration) where T : UITweenBase
    {
        T tween = go.GetComponent<T>();
        if (tween != null && tween.groupId != 0)
        {
            tween = null;
            T[] all = go.GetComponents<T>();
            for (int i = 0; i < all.Length; ++i)
            {
                if (all[i] != null && all[i].groupId == 0)
                {
                    tween = all[i];
                    break;
                }
            }
        }
        if (tween == null)
            tween = go.AddComponent<T>();
        tween.started = false;
        tween.durationSeconds = duration;
        tween.progress = 0f;
        tween.stepPerSecond = Mathf.Abs(tween.StepPerSecond());
        tween.repeatMode = UITweenRepeat.PlayOnce;
        tween.easeCurve = DefaultCurve();
        tween.finishTarget = null;
        tween.finishMessage = null;
        tween.enabled = true;
        if (duration <= 0f)
        {
            tween.Sample(1f, true);
            tween.enabled = false;
        }
        return tween;
    }

    // The common tail of the subclasses' creation operations, after they set
    // their end values.
    protected void FinishBegin(float duration)
    {
        if (duration > 0f)
            return;
        Sample(1f, true);
        enabled = false;
    }
}
