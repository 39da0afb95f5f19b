// Lets code react to the UI events of an object without a script of its own:
// fetch or add the relay and assign delegates; each is called with the
// relay's object first.
using QortaEngine;

public class UiEventRelay : MonoBehaviour
{
    public delegate void ObjectRelay(GameObject go);
    public delegate void BoolRelay(GameObject go, bool state);
    public delegate void FloatRelay(GameObject go, float delta);
    public delegate void VectorRelay(GameObject go, Vector2 delta);
    public delegate void ObjectArgRelay(GameObject go, GameObject obj);
    public delegate void KeyRelay(GameObject go, int key);

    public object relayTag;
    public ObjectRelay submitRelay;
    public ObjectRelay clickRelay;
    public ObjectRelay doubleClickRelay;
    public BoolRelay hoverRelay;
    public BoolRelay pressRelay;
    public BoolRelay selectRelay;
    public FloatRelay scrollRelay;
    public VectorRelay dragRelay;
    public ObjectRelay dragStartRelay;
    public ObjectRelay dragEndRelay;
    public ObjectArgRelay dropRelay;
    public KeyRelay keyRelay;

    void OnUiSubmit() { if (submitRelay != null) submitRelay(gameObject); }
    void OnUiClick() { if (clickRelay != null) clickRelay(gameObject); }
    void OnUiDoubleClick() { if (doubleClickRelay != null) doubleClickRelay(gameObject); }
    void OnUiHover(bool over) { if (hoverRelay != null) hoverRelay(gameObject, over); }
    void OnUiPress(bool down) { if (pressRelay != null) pressRelay(gameObject, down); }
    void OnUiSelect(bool selected) { if (selectRelay != null) selectRelay(gameObject, selected); }
    void OnUiScroll(float delta) { if (scrollRelay != null) scrollRelay(gameObject, delta); }
    void OnUiDrag(Vector2 delta) { if (dragRelay != null) dragRelay(gameObject, delta); }
    void OnUiDragBegin() { if (dragStartRelay != null) dragStartRelay(gameObject); }
    void OnUiDragFinish() { if (dragEndRelay != null) dragEndRelay(gameObject); }
    void OnUiDrop(GameObject dropped) { if (dropRelay != null) dropRelay(gameObject, dropped); }
    void OnUiKey(int key) { if (keyRelay != null) keyRelay(gameObject, key); }

    public static UiEventRelay UiEventRelayFor(GameObject go)
    {
        UiEventRelay relay = go.GetComponent<UiEventRelay>();
        if (relay == null)
            relay = go.AddComponent<UiEventRelay>();
        return relay;
    }
}
