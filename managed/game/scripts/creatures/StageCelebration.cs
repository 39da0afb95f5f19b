// The stage-up celebration: the scene's particle effects play together for a
// fixed time, then the celebration says it has finished. A stage change
// during a celebration does not start it again.
using System;
using QortaEngine;

public class StageCelebration : MonoBehaviour
{
    const string kDuplicate = "StageCelebration: a second celebration in the scene is removed.";

    public Component[] particles;
    public float duration = 3.5f;
    public bool playing;

    public static event Action Finished;

    static StageCelebration s_Instance;
    public static StageCelebration Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
    }

    public void Play()
    {
        if (playing)
            return;
        if (particles != null)
            for (int i = 0; i < particles.Length; ++i)
            {
                ParticleSystem system = ParticleSystemOf(particles[i]);
                if (system != null)
                    system.Play(true);
            }
        playing = true;
        Invoke("Finish", duration);
    }

    public void Finish()
    {
        playing = false;
        Action finished = Finished;
        if (finished != null)
            finished();
    }

    public bool IsPlaying() { return playing; }

    // The effect a scene names: the particle system itself or the one on the
    // named component's game object; none for a missing one.
    public static ParticleSystem ParticleSystemOf(Component effect)
    {
        if (effect == null)
            return null;
        ParticleSystem system = effect as ParticleSystem;
        return system != null ? system : effect.FindComponentTyped<ParticleSystem>();
    }
}
