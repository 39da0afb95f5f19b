// The tool class's operations on game objects and their hierarchies: new
// children, walks up and down the transform tree, components, destruction,
// activation, broadcasts, layers, rounding, type names and named calls by
// reflection. Messages go out with no receiver required.
using System;
using System.Reflection;
using QortaEngine;
using Object = QortaEngine.Object;

public static partial class UiTools
{
    // Instance methods, public and not: what a script's message handler may be.
    const BindingFlags InstanceMethods = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

    // The names from the root down to the object.
    public static string HierarchyPath(GameObject go)
    {
        if (go == null)
            return "";
        string path = go.name;
        Transform t = go.transform.parent;
        while (t != null)
        {
            path = t.gameObject.name + UiLiterals.PathSeparator + path;
            t = t.parent;
        }
        return path;
    }

    public static T[] FindAllOfType<T>() where T : Object
    {
        return Object.FindObjectsOfType(typeof(T)) as T[];
    }

    public static string ShortTypeName<T>() { return ShortTypeName(typeof(T)); }

    public static string ShortTypeName(Object obj)
    {
        if (obj == null)
            return UiLiterals.NullObjectName;
        return ShortTypeName(obj.GetType());
    }

    static string ShortTypeName(Type type)
    {
        string name = type.FullName;
        if (name.StartsWith(UiLiterals.KitClassPrefix, StringComparison.Ordinal))
            return name.Substring(UiLiterals.KitClassPrefix.Length);
        if (name.StartsWith(UiLiterals.EngineNamespacePrefix, StringComparison.Ordinal))
            return name.Substring(UiLiterals.EngineNamespacePrefix.Length);
        return name;
    }

    static void PlaceUnder(GameObject child, GameObject parent)
    {
        Transform t = child.transform;
        t.parent = parent.transform;
        t.localPosition = Vector3.zero;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
        child.layer = parent.layer;
    }

    public static GameObject NewChild(GameObject parent) { return NewChild(parent, true); }

    // The flag is kept for callers of an older form and ignored.
    public static GameObject NewChild(GameObject parent, bool undo)
    {
        var go = new GameObject();
        if (parent != null)
            PlaceUnder(go, parent);
        return go;
    }

    public static GameObject NewChildFromTemplate(GameObject parent, GameObject template)
    {
        GameObject go = Object.Instantiate(template) as GameObject;
        if (go != null && parent != null)
            PlaceUnder(go, parent);
        return go;
    }

    public static T NewChildWith<T>(GameObject parent) where T : Component { return NewChildWith<T>(parent, true); }

    public static T NewChildWith<T>(GameObject parent, bool undo) where T : Component
    {
        GameObject go = NewChild(parent, undo);
        go.name = ShortTypeName<T>();
        return go.AddComponent<T>();
    }

    // The transform's own object keeps its layer.
    public static void ApplyLayerBelow(Transform t, int layer)
    {
        for (int i = 0, n = t.childCount; i < n; ++i)
        {
            Transform child = t.GetChild(i);
            child.gameObject.layer = layer;
            ApplyLayerBelow(child, layer);
        }
    }

    public static void ApplyLayerTree(GameObject go, int layer)
    {
        go.layer = layer;
        Transform t = go.transform;
        for (int i = 0, n = t.childCount; i < n; ++i)
            ApplyLayerTree(t.GetChild(i).gameObject, layer);
    }

    public static GameObject TopmostObject(GameObject go)
    {
        Transform t = go.transform;
        while (t.parent != null)
            t = t.parent;
        return t.gameObject;
    }

    public static T EnsureComponent<T>(GameObject go) where T : Component
    {
        T found = go.GetComponent<T>();
        if (found == null)
            found = go.AddComponent<T>();
        return found;
    }

    // While playing, a game object leaves its parent at once, so a rebuild in
    // the same frame no longer sees it, though it goes at the end of the frame.
    public static void Dispose(Object obj)
    {
        if (obj == null)
            return;
        if (Application.isPlaying)
        {
            GameObject go = obj as GameObject;
            if (go != null)
                go.transform.parent = null;
            Object.DestroyNoDelay(obj);
        }
        else
            Object.DestroyImmediateDefault(obj);
    }

    public static void DisposeNow(Object obj)
    {
        if (obj == null)
            return;
        if (Application.isEditor)
            Object.DestroyImmediateDefault(obj);
        else
            Object.DestroyNoDelay(obj);
    }

    // A receiver may destroy objects that are still to come: those are passed over.
    public static void SendToAll(string method)
    {
        GameObject[] all = FindAllOfType<GameObject>();
        if (all != null)
            foreach (GameObject go in all)
                if (go)
                    go.SendMessageNoArg(method, SendMessageOptions.NoReceiverRequired);
    }

    public static void SendToAll(string method, object argument)
    {
        GameObject[] all = FindAllOfType<GameObject>();
        if (all != null)
            foreach (GameObject go in all)
                if (go)
                    go.SendMessage(method, argument, SendMessageOptions.NoReceiverRequired);
    }

    // A transform counts as its own descendant.
    public static bool IsDescendant(Transform parent, Transform child)
    {
        if (parent == null || child == null)
            return false;
        for (Transform t = child; t != null; t = t.parent)
            if (t == parent)
                return true;
        return false;
    }

    public static void SetSelfActive(GameObject go, bool state) { go.SetActive(state); }

    public static void TurnOn(Transform t) { TurnOn(t, false); }

    // In compatibility mode the children are switched on too, but only when
    // none of them is on already: a hierarchy saved with its own choice of
    // active children keeps it.
    public static void TurnOn(Transform t, bool compatibilityMode)
    {
        SetSelfActive(t.gameObject, true);
        if (!compatibilityMode)
            return;
        int n = t.childCount;
        for (int i = 0; i < n; ++i)
            if (t.GetChild(i).gameObject.activeSelf)
                return;
        for (int i = 0; i < n; ++i)
            TurnOn(t.GetChild(i), true);
    }

    public static void TurnOff(Transform t) { SetSelfActive(t.gameObject, false); }

    public static void Switch(GameObject go, bool state) { Switch(go, state, true); }

    public static void Switch(GameObject go, bool state, bool compatibilityMode)
    {
        if (go == null)
            return;
        if (state)
        {
            TurnOn(go.transform, compatibilityMode);
            AttachPanels(go.transform);
        }
        else
            TurnOff(go.transform);
    }

    public static void SwitchChildren(GameObject go, bool state)
    {
        Transform t = go.transform;
        for (int i = 0, n = t.childCount; i < n; ++i)
        {
            if (state)
                TurnOn(t.GetChild(i), false);
            else
                TurnOff(t.GetChild(i));
        }
    }

    public static bool BehaviourIsActive(Behaviour b)
    {
        return b != null && b.enabled && b.gameObject.activeInHierarchy;
    }

    public static bool BehaviourIsLive(Behaviour b) { return BehaviourIsActive(b); }

    public static bool GameObjectIsActive(GameObject go) { return go != null && go.activeInHierarchy; }

    // Halves go to the even neighbour.
    public static Vector3 RoundVector(Vector3 v)
    {
        return new Vector3(Mathf.Round(v.x), Mathf.Round(v.y), Mathf.Round(v.z));
    }

    // Calls the method by name on every T of the object, when its class has
    // one; what the method throws reaches the caller wrapped.
    public static void InvokeOn<T>(GameObject go, string method) where T : Component
    {
        foreach (T component in go.GetComponents<T>())
        {
            if (!component)
                continue;
            MethodInfo info = component.GetType().GetMethod(method, InstanceMethods);
            if (info != null)
                info.Invoke(component, null);
        }
    }

    // The called methods may take children away (a disposed object leaves its
    // parent at once, a destroyed one is gone): the child count is read afresh
    // each step, and an object destroyed by its own call is not walked into.
    public static void InvokeOnTree<T>(GameObject go, string method) where T : Component
    {
        InvokeOn<T>(go, method);
        if (!go)
            return;
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
            InvokeOnTree<T>(t.GetChild(i).gameObject, method);
    }

    // Editor bookkeeping: nothing to record in a player.
    public static void RecordChange(Object obj, string name) {}
    public static void FlagChanged(Object obj) {}
}
