// Lets the player drag an item from one container to another: the item
// follows the finger (along one axis, after a hold, or as a copy), floats
// under the drag overlay while it moves, and lands in the drop zone under the
// pointer or goes back where it came from.
using System;
using QortaEngine;
using Object = QortaEngine.Object;

public enum DragRestriction
{
    NoRestriction = 0,
    HorizontalDrag = 1,
    VerticalDrag = 2,
    HoldFirst = 3,
}

public class MovableItem : MonoBehaviour
{
    [NonSerialized] public Transform itemTransform;
    [NonSerialized] public Transform homeParent;
    [NonSerialized] public Collider itemCollider;
    [NonSerialized] public UiPushButton itemButton;
    [NonSerialized] public UIScreenRoot itemRoot;
    [NonSerialized] public GridLayout parentGrid;
    [NonSerialized] public TableLayout parentTable;
    [NonSerialized] public ScrollAreaRelay itemScrollRelay;
    public DragRestriction restriction = DragRestriction.NoRestriction;
    public bool cloneOnDrag;
    public float holdDelay = 1f;
    [NonSerialized] public int dragTouchId = NotDragging;
    [NonSerialized] public float pressTime;

    public const int NotDragging = int.MinValue;

    void Start() { StartItem(); }

    public virtual void StartItem()
    {
        itemTransform = transform;
        itemCollider = FindComponentTyped<Collider>();
        itemButton = FindComponentTyped<UiPushButton>();
        itemScrollRelay = FindComponentTyped<ScrollAreaRelay>();
    }

    void OnUiPress(bool pressed)
    {
        if (pressed)
            pressTime = UiRealTime.Now();
    }

    void OnUiDragBegin()
    {
        if (!enabled || dragTouchId != NotDragging)
            return;
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch == null)
            return;
        Vector2 moved = touch.accumDelta;
        float dx = Mathf.Abs(moved.x), dy = Mathf.Abs(moved.y);
        if (restriction == DragRestriction.HorizontalDrag && dx < dy)
            return;
        if (restriction == DragRestriction.VerticalDrag && dx > dy)
            return;
        if (restriction == DragRestriction.HoldFirst && pressTime + holdDelay > UiRealTime.Now())
            return;
        if (!cloneOnDrag)
        {
            BeginCarry();
            return;
        }
        Transform t = transform;
        GameObject copy = UiTools.NewChildFromTemplate(t.parent != null ? t.parent.gameObject : null, gameObject);
        if (copy == null)
            return;
        Transform ct = copy.transform;
        ct.localPosition = t.localPosition;
        ct.localRotation = t.localRotation;
        ct.localScale = t.localScale;
        UiStateTint copyTint = copy.GetComponent<UiStateTint>();
        UiStateTint ownTint = FindComponentTyped<UiStateTint>();
        if (copyTint && ownTint)
            copyTint.IdleColor = ownTint.IdleColor;
        touch.dragSource = copy;
        MovableItem item = copy.GetComponent<MovableItem>();
        if (item == null)
            return;
        item.StartItem();
        item.BeginCarry();
    }

    public virtual void BeginCarry()
    {
        if (itemTransform == null)
            StartItem();
        if (itemScrollRelay)
            itemScrollRelay.enabled = false;
        if (itemButton)
            itemButton.isEnabled = false;
        else if (itemCollider)
            itemCollider.enabled = false;
        dragTouchId = UICamera.activePointerId;
        homeParent = itemTransform.parent;
        FindContainers(homeParent);
        itemRoot = UiTools.ComponentUpward<UIScreenRoot>(homeParent);
        if (DragOverlayRoot.activeDragRoot != null)
        {
            itemTransform.parent = DragOverlayRoot.activeDragRoot;
            Vector3 p = itemTransform.localPosition;
            itemTransform.localPosition = new Vector3(p.x, p.y, 0f);
        }
        // A move still running would carry the item away from the finger.
        UIPositionTween tween = FindComponentTyped<UIPositionTween>();
        if (tween)
            tween.enabled = false;
        UISpringToTarget spring = FindComponentTyped<UISpringToTarget>();
        if (spring)
            spring.enabled = false;
        UiTools.NotifyParentChanged(gameObject);
        AskForLayout();
    }

    void OnUiDrag(Vector2 delta)
    {
        if (!enabled || dragTouchId != UICamera.activePointerId || dragTouchId == NotDragging)
            return;
        // Without a root above the home the drag moves in screen pixels.
        float adjust = itemRoot ? itemRoot.ScreenToVirtualFactor() : 1f;
        CarryBy(new Vector3(delta.x, delta.y, 0f) * adjust);
    }

    public virtual void CarryBy(Vector3 delta)
    {
        if (itemTransform)
            itemTransform.localPosition += delta;
    }

    void OnUiDragFinish()
    {
        if (!enabled || dragTouchId != UICamera.activePointerId || dragTouchId == NotDragging)
            return;
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        EndCarry(touch != null ? touch.target : null);
    }

    public virtual void EndCarry(GameObject surface)
    {
        if (cloneOnDrag)
        {
            UiTools.Dispose(gameObject);
            return;
        }
        dragTouchId = NotDragging;
        if (itemButton)
            itemButton.isEnabled = true;
        else if (itemCollider)
            itemCollider.enabled = true;
        DropZone container = surface != null ? surface.GetComponent<DropZone>() : null;
        Transform into = container ? (container.dropParent != null ? container.dropParent : container.transform) : null;
        // A zone on the item itself or below it would make the item its own
        // ancestor: that drop goes home like one on nothing.
        if (into != null && UiTools.IsDescendant(itemTransform, into))
            into = null;
        // A home destroyed while the item floated under the overlay (its
        // window closed mid-drag) would have taken the item with it: going
        // "home" would leave it orphaned at the scene's root.
        if (into == null && (object)homeParent != null && !homeParent)
        {
            UiTools.Dispose(gameObject);
            return;
        }
        if (into != null)
        {
            itemTransform.parent = into;
            Vector3 p = itemTransform.localPosition;
            itemTransform.localPosition = new Vector3(p.x, p.y, 0f);
        }
        else
        {
            itemTransform.parent = homeParent;
        }
        FindContainers(itemTransform.parent);
        if (itemScrollRelay)
            itemScrollRelay.enabled = true;
        UiTools.NotifyParentChanged(gameObject);
        AskForLayout();
    }

    void FindContainers(Transform from)
    {
        parentGrid = from != null ? UiTools.ComponentUpward<GridLayout>(from) : null;
        parentTable = from != null ? UiTools.ComponentUpward<TableLayout>(from) : null;
    }

    void AskForLayout()
    {
        if (parentTable)
            parentTable.SetLayoutPending(true);
        if (parentGrid)
            parentGrid.RequestReposition(true);
    }
}
