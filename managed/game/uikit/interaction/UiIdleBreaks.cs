// The example idle animator: mixes random breaks (clips whose names begin
// with the idle clip's) on layer 1 over the idle loop on layer 0, never the
// same break twice in a row.
using System.Collections.Generic;
using QortaEngine;

public class UiIdleBreaks : MonoBehaviour
{
    public Animation animationComponent;
    public AnimationClip idleClip;
    public List<AnimationClip> breakClips = new List<AnimationClip>();
    public float nextBreakTime = 0f;
    public int lastBreakIndex = 0;

    void Start()
    {
        animationComponent = FindComponentBelowTyped<Animation>();
        if (animationComponent == null)
        {
            Debug.LogLevel1(UiTools.HierarchyPath(gameObject) + UiLiterals.IdleNeedsAnimation);
            DestroyNoDelay(this);
            return;
        }
        foreach (AnimationState state in animationComponent)
        {
            AnimationClip clip = state.clip;
            if (clip == null)
                continue;
            if (clip.name == UiLiterals.IdleClipName)
            {
                state.layer = 0;
                idleClip = clip;
                animationComponent.PlayByName(clip.name);
            }
            else if (clip.name.StartsWith(UiLiterals.IdleClipName, System.StringComparison.Ordinal))
            {
                state.layer = 1;
                breakClips.Add(clip);
            }
        }
        if (breakClips.Count == 0)
            DestroyNoDelay(this);
    }

    void Update()
    {
        if (Time.time <= nextBreakTime || breakClips.Count == 0 || animationComponent == null)
            return;
        int index;
        float least, most;
        if (breakClips.Count == 1)
        {
            index = 0;
            least = 5f;
            most = 15f;
        }
        else
        {
            index = Random.IntInRange(0, breakClips.Count);
            if (index == lastBreakIndex)
                index = (index + 1) % breakClips.Count;
            least = 2f;
            most = 8f;
        }
        lastBreakIndex = index;
        AnimationClip clip = breakClips[index];
        nextBreakTime = Time.time + clip.length + Random.Range(least, most);
        animationComponent.CrossFadeDefault(clip.name);
    }
}
