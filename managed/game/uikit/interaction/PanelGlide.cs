// Moves a clipped panel's object to a target local position on a spring and
// shifts the panel's clip by the opposite amount, so the clip window stays
// where it is while the content behind it slides. It disables itself on
// arrival and then runs onArrived once. It runs on real time: a paused game
// still scrolls.
using QortaEngine;

public class PanelGlide : MonoBehaviour
{
    public HandlerCallback onArrived;
    protected UIPanel glidePanel;
    protected Transform glideTransform;
    protected ScrollableArea glideScrollArea;
    public Vector3 glideTarget = Vector3.zero;
    public float glideStiffness = 10f;

    // The glide whose onArrived is running; null at all other times.
    public static PanelGlide activeGlide;

    const float ArrivedSquared = 0.01f;

    void Start()
    {
        glidePanel = FindComponentTyped<UIPanel>();
        glideScrollArea = FindComponentTyped<ScrollableArea>();
        glideTransform = transform;
    }

    void Update() { PanelGlideAdvance(); }

    public virtual void PanelGlideAdvance()
    {
        if (glideTransform == null)
            Start();
        float dt = UiRealTime.Delta();
        bool arrived = false;
        Vector3 before = glideTransform.localPosition;
        Vector3 next = UiMath.SpringTowards(before, glideTarget, glideStiffness, dt);
        if ((next - glideTarget).lengthSquared < ArrivedSquared)
        {
            next = glideTarget;
            enabled = false;
            arrived = true;
        }
        glideTransform.localPosition = next;
        Vector3 moved = next - before;
        if (glidePanel)
        {
            Vector2 shift = glidePanel.clipShift;
            glidePanel.clipShift = new Vector2(shift.x - moved.x, shift.y - moved.y);
        }
        if (glideScrollArea != null)
            glideScrollArea.RefreshBars(false);
        if (arrived && onArrived != null)
        {
            activeGlide = this;
            try
            {
                onArrived();
            }
            finally
            {
                activeGlide = null;
            }
        }
    }

    // Starts a glide of the object, or retargets the one running there; a
    // callback set for an earlier glide is dropped.
    public static PanelGlide PanelGlideBegin(GameObject go, Vector3 position, float stiffness)
    {
        PanelGlide glide = go.GetComponent<PanelGlide>();
        if (glide == null)
            glide = go.AddComponent<PanelGlide>();
        glide.glideTarget = position;
        glide.glideStiffness = stiffness;
        glide.onArrived = null;
        glide.enabled = true;
        return glide;
    }
}
