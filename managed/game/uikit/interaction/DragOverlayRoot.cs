// The transform under which dragged items float above everything else.
using QortaEngine;

public class DragOverlayRoot : MonoBehaviour
{
    public static Transform activeDragRoot;

    void OnEnable() { activeDragRoot = transform; }

    void OnDisable()
    {
        if (activeDragRoot == transform)
            activeDragRoot = null;
    }
}
