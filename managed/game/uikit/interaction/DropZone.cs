// Marks a container that takes items dropped on it.
using QortaEngine;

public class DropZone : MonoBehaviour
{
    // Receives the dropped items; the container's own transform when unset.
    public Transform dropParent;
}
