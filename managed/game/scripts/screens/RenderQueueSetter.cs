// Puts this object's material in a chosen render queue, drawing it after (or
// before) what the queue of its shader would.
using QortaEngine;

public class RenderQueueSetter : MonoBehaviour
{
    public int renderQueue = 5000;

    void Start()
    {
        Renderer target = FindComponentTyped<Renderer>();
        if (target != null && target.material != null)
            target.material.renderQueue = renderQueue;
    }
}
