// Stand-ins for two activation tools until the hierarchy tools land: switching
// a batch's object on and off, and destroying an object.
using QortaEngine;

public static partial class UiTools
{
    public static void Switch(GameObject go, bool state)
    {
        if (go)
            go.SetActive(state);
    }

    public static void DisposeNow(Object obj)
    {
        if (obj)
        {
            if (Application.isEditor)
                Object.DestroyImmediate(obj);
            else
                Object.Destroy(obj);
        }
    }
}
