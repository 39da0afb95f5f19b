// Makes widgets reachable with the arrow keys, tab and a pad's directions:
// every enabled instance is a candidate, and when its object holds the UI
// camera's focus an arrow key moves the focus to the explicit neighbour in
// that direction or to the nearest candidate roughly that way on screen.
using QortaEngine;

public enum NavConstraint
{
    Free = 0,
    VerticalOnly = 1,
    HorizontalOnly = 2,
    ExplicitOnly = 3,
}

public class KeyNavigation : MonoBehaviour
{
    public GameObject upTarget;
    public GameObject downTarget;
    public GameObject leftTarget;
    public GameObject rightTarget;
    public GameObject clickTarget;
    public NavConstraint constraint = NavConstraint.Free;
    public bool startsSelected;

    public static BetterList<KeyNavigation> enabledNavigations = new BetterList<KeyNavigation>();

    public const int KeyUp = 273, KeyDown = 274, KeyRight = 275, KeyLeft = 276, KeyTab = 9, KeyEscape = 27;
    const int KeyRightShift = 303, KeyLeftShift = 304;
    // Cosine of about 45 degrees: a candidate further off the direction is no neighbour.
    const float ConeCosine = 0.707f;

    protected virtual void OnEnable() { NavEnable(); }
    protected virtual void OnDisable() { NavDisable(); }

    protected virtual void NavEnable()
    {
        enabledNavigations.Add(this);
        GameObject focus = UICamera.FocusObject;
        if (startsSelected && (focus == null || !UiTools.GameObjectIsActive(focus)))
        {
            UICamera.inputMode = UIInputMode.PadInput;
            UICamera.RequestFocus(gameObject, UIInputMode.PadInput);
        }
    }

    protected virtual void NavDisable() { enabledNavigations.Remove(this); }

    public GameObject GetLeft() { return Neighbour(leftTarget, true, new Vector3(-1f, 0f, 0f)); }
    public GameObject GetRight() { return Neighbour(rightTarget, true, new Vector3(1f, 0f, 0f)); }
    public GameObject GetUp() { return Neighbour(upTarget, false, new Vector3(0f, 1f, 0f)); }
    public GameObject GetDown() { return Neighbour(downTarget, false, new Vector3(0f, -1f, 0f)); }

    GameObject Neighbour(GameObject explicitTarget, bool horizontal, Vector3 direction)
    {
        if (UiTools.GameObjectIsActive(explicitTarget))
            return explicitTarget;
        if (constraint == NavConstraint.ExplicitOnly)
            return null;
        if (horizontal ? constraint == NavConstraint.VerticalOnly : constraint == NavConstraint.HorizontalOnly)
            return null;
        return FindNeighbour(direction, horizontal);
    }

    public static Vector3 CenterOf(GameObject go)
    {
        UIWidget w = go.GetComponent<UIWidget>();
        if (w != null)
        {
            Vector3[] corners = w.WorldCornerPoints();
            return (corners[0] + corners[2]) * 0.5f;
        }
        return go.transform.position;
    }

    public GameObject FindNeighbour(Vector3 dir, bool horizontal)
    {
        Transform t = transform;
        Vector3 d = t.LocalDirectionToWorld(dir);
        Vector3 c = CenterOf(gameObject);
        float best = float.MaxValue;
        GameObject result = null;
        for (int i = 0; i < enabledNavigations.count; ++i)
        {
            KeyNavigation n = enabledNavigations.items[i];
            if (n == this || n == null)
                continue;
            UiPushButton button = n.FindComponentTyped<UiPushButton>();
            if (button != null && !button.isEnabled)
                continue;
            Vector3 v = CenterOf(n.gameObject) - c;
            if (Vector3.Dot(d, v.normalizedCopy) < ConeCosine)
                continue;
            v = t.WorldDirectionToLocal(v);
            // Candidates off to the side count double.
            if (horizontal)
                v.y *= 2f;
            else
                v.x *= 2f;
            float m = v.lengthSquared;
            if (m > best)
                continue;
            best = m;
            result = n.gameObject;
        }
        return result;
    }

    protected virtual void OnUiKey(int key)
    {
        if (!enabled || !UiTools.GameObjectIsActive(gameObject))
            return;
        GameObject next = null;
        switch (key)
        {
            case KeyUp: next = GetUp(); break;
            case KeyDown: next = GetDown(); break;
            case KeyRight: next = GetRight(); break;
            case KeyLeft: next = GetLeft(); break;
            case KeyTab:
                if (Input.KeyHeldByCode(KeyLeftShift) || Input.KeyHeldByCode(KeyRightShift))
                    next = First(GetLeft(), GetUp(), GetDown(), GetRight());
                else
                    next = First(GetRight(), GetDown(), GetUp(), GetLeft());
                break;
        }
        if (next != null)
            UICamera.FocusObject = next;
    }

    static GameObject First(GameObject a, GameObject b, GameObject c, GameObject d)
    {
        return a != null ? a : b != null ? b : c != null ? c : d;
    }

    protected virtual void OnUiClick()
    {
        if (UiTools.BehaviourIsActive(this) && UiTools.GameObjectIsActive(clickTarget))
            UICamera.FocusObject = clickTarget;
    }
}
