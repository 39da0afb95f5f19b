// The looping loading animation: configured once at start, stopped while the
// application is paused and restarted just after it resumes.
using QortaEngine;

public class LoopingAnimation : MonoBehaviour
{
    const string kPrefix = "loading_animation";
    const int kFramesPerSecond = 2;
    const string kRestart = "Restart";

    public new UISpriteFlipbook animation;
    public bool configured;
    public Object spinnerObject;

    void Start()
    {
        if (configured)
            return;
        configured = true;
        if (animation == null)
            animation = FindComponentTyped<UISpriteFlipbook>();
        if (animation == null)
            return;
        animation.repeat = true;
        animation.frameRate = kFramesPerSecond;
        animation.framePrefix = kPrefix;
    }

    // The spinner the scene adds beside the animation goes with it.
    public void Remove()
    {
        Debug.LogMessage("LoopingAnimation: removing the spinner");
        Spinner spinner = FindComponentTyped<Spinner>();
        if (spinner != null)
            DestroyImmediateDefault(spinner);
        spinnerObject = null;
        Debug.LogMessage("LoopingAnimation: animation " + (animation != null ? animation.name : "(none)"));
    }

    public void OnApplicationPause(bool paused)
    {
        if (paused)
        {
            Debug.LogMessage("LoopingAnimation: paused");
            if (animation != null)
                animation.enabled = false;
            return;
        }
        Debug.LogMessage("LoopingAnimation: resumed");
        Invoke(kRestart, 0.1f);
    }

    public void Restart()
    {
        if (animation == null)
            return;
        animation.Restart();
        animation.enabled = true;
    }
}
