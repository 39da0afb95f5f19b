// Plays a UI animation forward or backward by hand on real time, so it goes
// on while the game's time scale is zero, and announces the end of each
// playback once: to its handlers, to an older message receiver, and by
// switching its object off when the rule asks for it.
//
// Announcements never nest: a runner that ends while another's announcement
// runs (advanced from inside a handler) is queued and announced, in order,
// as soon as the running one is over, so no end (a screen closing) is lost.
using System.Collections.Generic;
using QortaEngine;

public enum PlayDirection
{
    Reverse = -1,
    Toggle = 0,
    Forward = 1,
}

public enum EnableRule
{
    DoNotActivate = 0,
    ActivateThenPlay = 1,
}

public enum DisableRule
{
    DisableAfterReverse = -1,
    DoNotDisable = 0,
    DisableAfterForward = 1,
}

public class AnimationRunner : MonoBehaviour
{
    public List<EventHandlerRef> finishedHandlers = new List<EventHandlerRef>();
    public GameObject legacyReceiver;
    public string legacyMessage;
    [System.NonSerialized] Animation animationComponent;
    [System.NonSerialized] Behaviour animatorComponent;
    [System.NonSerialized] string stateName = "";
    [System.NonSerialized] PlayDirection lastDirection;
    [System.NonSerialized] DisableRule disableRule;
    [System.NonSerialized] bool notifyPending;

    static AnimationRunner finishingInstance;
    static readonly List<AnimationRunner> queuedEnds = new List<AnimationRunner>();
    static bool animatorSeamReported;

    public static AnimationRunner PlayOn(Animation animation, PlayDirection direction)
    {
        return PlayOn(animation, null, direction, EnableRule.DoNotActivate, DisableRule.DoNotDisable);
    }

    public static AnimationRunner PlayOn(Animation animation, string clipName, PlayDirection direction)
    {
        return PlayOn(animation, clipName, direction, EnableRule.DoNotActivate, DisableRule.DoNotDisable);
    }

    public static AnimationRunner PlayOn(Animation animation, string clipName, PlayDirection direction,
                                         EnableRule enableRule, DisableRule disableRule)
    {
        if (animation == null)
            return null;
        AnimationRunner runner = Prepare(animation.gameObject, enableRule);
        if (runner == null)
            return null;
        runner.animationComponent = animation;
        runner.disableRule = disableRule;
        runner.finishedHandlers.Clear();
        runner.PlayClip(clipName, direction);
        animation.SampleNow();
        return runner;
    }

    public static AnimationRunner PlayOnAnimator(Behaviour animator, string stateName, PlayDirection direction,
                                                 EnableRule enableRule, DisableRule disableRule)
    {
        if (animator == null)
            return null;
        AnimationRunner runner = Prepare(animator.gameObject, enableRule);
        if (runner == null)
            return null;
        runner.animatorComponent = animator;
        runner.disableRule = disableRule;
        runner.finishedHandlers.Clear();
        runner.PlayClip(stateName, direction);
        UpdateAnimator(animator, 0f);
        return runner;
    }

    // An inactive object plays only when the rule switches it on; its panels
    // are refreshed so the first frame already shows their geometry.
    static AnimationRunner Prepare(GameObject go, EnableRule enableRule)
    {
        if (!UiTools.GameObjectIsActive(go))
        {
            if (enableRule != EnableRule.ActivateThenPlay)
                return null;
            UiTools.Switch(go, true);
            foreach (UIPanel panel in go.GetComponentsRecursive<UIPanel>())
                panel.RefreshPanel();
        }
        return UiTools.EnsureComponent<AnimationRunner>(go);
    }

    public void PlayClip(string clipName, PlayDirection direction)
    {
        if (direction == PlayDirection.Toggle)
            direction = lastDirection == PlayDirection.Forward ? PlayDirection.Reverse : PlayDirection.Forward;
        if (animationComponent != null)
        {
            enabled = true;
            animationComponent.enabled = false;
            bool anyClip = string.IsNullOrEmpty(clipName);
            if (anyClip)
            {
                if (!animationComponent.isPlaying)
                    animationComponent.PlayDefault();
            }
            else if (!animationComponent.IsPlaying(clipName))
            {
                animationComponent.PlayByName(clipName);
            }
            foreach (AnimationState state in animationComponent)
            {
                if (!anyClip && state.name != clipName)
                    continue;
                state.speed = Mathf.Abs(state.speed) * (float)direction;
                if (direction == PlayDirection.Reverse && state.time == 0f)
                    state.time = state.length;
                else if (direction == PlayDirection.Forward && state.time == state.length)
                    state.time = 0f;
            }
            lastDirection = direction;
            notifyPending = true;
            animationComponent.SampleNow();
        }
        else if (animatorComponent != null)
        {
            // The same state asked for again only turns the playback around.
            if (enabled && IsRunning && stateName == clipName)
            {
                lastDirection = direction;
                return;
            }
            enabled = true;
            notifyPending = true;
            lastDirection = direction;
            stateName = clipName;
            PlayAnimator(direction == PlayDirection.Reverse ? 1f : 0f);
        }
    }

    public void JumpToEnd()
    {
        if (animationComponent != null)
        {
            foreach (AnimationState state in animationComponent)
            {
                if (lastDirection == PlayDirection.Forward)
                    state.time = state.length;
                else if (lastDirection == PlayDirection.Reverse)
                    state.time = 0f;
            }
        }
        else if (animatorComponent != null)
        {
            PlayAnimator(lastDirection == PlayDirection.Forward ? 1f : 0f);
        }
    }

    public void Rewind()
    {
        if (animationComponent != null)
        {
            foreach (AnimationState state in animationComponent)
            {
                if (lastDirection == PlayDirection.Forward)
                    state.time = 0f;
                else if (lastDirection == PlayDirection.Reverse)
                    state.time = state.length;
            }
        }
        else if (animatorComponent != null)
        {
            PlayAnimator(lastDirection == PlayDirection.Reverse ? 1f : 0f);
        }
    }

    public bool IsRunning
    {
        get
        {
            if (animationComponent == null)
            {
                if (animatorComponent == null)
                    return false;
                float p = AnimatorProgress;
                return lastDirection == PlayDirection.Reverse ? p != 0f : p != 1f;
            }
            foreach (AnimationState state in animationComponent)
            {
                if (!animationComponent.IsPlaying(state.name))
                    continue;
                if (lastDirection == PlayDirection.Forward)
                {
                    if (state.time < state.length)
                        return true;
                }
                else if (lastDirection == PlayDirection.Reverse)
                {
                    if (state.time > 0f)
                        return true;
                }
                else
                {
                    return true;
                }
            }
            return false;
        }
    }

    // Without the animator's scripting an animator target reads as having
    // reached the end of its direction, so its playback ends at once.
    public float AnimatorProgress
    {
        get
        {
            if (animatorComponent == null)
                return 0f;
            if (!AnimationRunnerSlots.Filled)
                return lastDirection == PlayDirection.Reverse ? 0f : 1f;
            return Mathf.ClampZeroOne(AnimationRunnerSlots.currentNormalizedTime(animatorComponent, 0));
        }
    }

    void PlayAnimator(float normalizedTime)
    {
        if (ReportMissingAnimatorSeam())
            return;
        AnimationRunnerSlots.play(animatorComponent, stateName, 0, normalizedTime);
    }

    static void UpdateAnimator(Behaviour animator, float seconds)
    {
        if (ReportMissingAnimatorSeam())
            return;
        AnimationRunnerSlots.update(animator, seconds);
    }

    static bool ReportMissingAnimatorSeam()
    {
        if (AnimationRunnerSlots.Filled)
            return false;
        if (!animatorSeamReported)
        {
            animatorSeamReported = true;
            Debug.LogLevel1(UiLiterals.AnimatorNotAvailable);
        }
        return true;
    }

    public virtual void Start()
    {
        if (legacyReceiver != null && EventHandlerRef.AnyValid(finishedHandlers))
        {
            legacyReceiver = null;
            legacyMessage = null;
        }
    }

    public virtual void Update()
    {
        Advance();
    }

    void Advance()
    {
        float delta = UiRealTime.Delta();
        if (delta == 0f)
            return;
        if (animatorComponent != null && animationComponent == null)
        {
            UpdateAnimator(animatorComponent, lastDirection == PlayDirection.Reverse ? -delta : delta);
            if (IsRunning)
                return;
            animatorComponent.enabled = false;
            enabled = false;
        }
        else if (animationComponent != null)
        {
            bool playing = false;
            foreach (AnimationState state in animationComponent)
            {
                if (!animationComponent.IsPlaying(state.name))
                    continue;
                float movement = state.speed * delta;
                float time = state.time + movement;
                if (movement < 0f)
                {
                    if (time > 0f)
                        playing = true;
                    else
                        time = 0f;
                }
                else if (time < state.length)
                {
                    playing = true;
                }
                else
                {
                    time = state.length;
                }
                state.time = time;
            }
            animationComponent.SampleNow();
            if (playing)
                return;
            enabled = false;
        }
        else
        {
            enabled = false;
            return;
        }
        if (!notifyPending)
            return;
        notifyPending = false;
        AnnounceEnd();
    }

    void AnnounceEnd()
    {
        if (finishingInstance != null)
        {
            if (!queuedEnds.Contains(this))
                queuedEnds.Add(this);
            return;
        }
        // A failing handler still lets the ends queued behind it through.
        try
        {
            DeliverEnd();
        }
        finally
        {
            while (queuedEnds.Count > 0)
            {
                AnimationRunner next = queuedEnds[0];
                queuedEnds.RemoveAt(0);
                if (next)
                    next.DeliverEnd();
            }
        }
    }

    void DeliverEnd()
    {
        finishingInstance = this;
        try
        {
            EventHandlerRef.RunAll(finishedHandlers);
            if (legacyReceiver != null && !string.IsNullOrEmpty(legacyMessage))
                legacyReceiver.SendMessage(legacyMessage, null, SendMessageOptions.NoReceiverRequired);
        }
        finally
        {
            finishingInstance = null;
        }
        // A handler may have destroyed the runner with its object, or played it
        // again: the rule then waits for the new playback's end.
        if (!this || notifyPending)
            return;
        if (disableRule != DisableRule.DoNotDisable && (int)disableRule == (int)lastDirection)
            UiTools.Switch(gameObject, false);
    }
}
