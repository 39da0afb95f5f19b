// The first scene's bent strip under a script: the Animator's "Bend"
// parameter follows 0.5 + 0.5·sin(t), and frame 20 fires "Straighten",
// which takes the strip back to its straight state once the bend has begun.
using QortaEngine;

public class DemoAnimatorDriver : MonoBehaviour
{
    public const int StraightenFrame = 20;

    Animator m_Animator;

    void Start()
    {
        m_Animator = FindComponentTyped<Animator>();
    }

    void Update()
    {
        if (m_Animator == null)
            return;
        m_Animator.WriteFloatParameter("Bend", 0.5f + 0.5f * Mathf.Sin(Time.time));
        if (Time.frameCount == StraightenFrame)
            m_Animator.SetTriggerByName("Straighten");
    }
}
