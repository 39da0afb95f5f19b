// Where a worn item's model sits on a character (a bone of its model): the
// slot it serves and the model attached there now.
using QortaEngine;
using Object = QortaEngine.Object;

public class InvMountPoint : MonoBehaviour
{
    public InvSlot slot = InvSlot.None;

    GameObject currentPrefab;
    GameObject currentModel;

    // Attaches a copy of the prefab (none for null) in place of the current
    // model and returns it; the same prefab again keeps the model there.
    public GameObject Attach(GameObject prefab)
    {
        if (prefab == currentPrefab)
            return currentModel;
        currentPrefab = prefab;
        if (currentModel != null)
            Object.DestroyNoDelay(currentModel);
        currentModel = null;
        if (prefab != null)
        {
            Transform mount = transform;
            currentModel = Object.InstantiateAt(prefab, mount.position, mount.rotation) as GameObject;
            if (currentModel != null)
            {
                Transform t = currentModel.transform;
                t.parent = mount;
                t.localPosition = Vector3.zero;
                t.localRotation = Quaternion.identity;
                t.localScale = new Vector3(1f, 1f, 1f);
            }
        }
        return currentModel;
    }
}
