// Passes the presses, drags and wheel turns an item of a list receives on to
// the scrollable area above it, so that dragging an item scrolls its list.
using System;
using QortaEngine;

public class ScrollAreaRelay : MonoBehaviour
{
    public ScrollableArea scrollArea;
    public ScrollableArea legacyScrollArea;
    [NonSerialized] public Transform relayTransform;
    [NonSerialized] public ScrollableArea knownArea;
    [NonSerialized] public bool areaWasFound;
    [NonSerialized] public bool hasStarted;

    void FindArea()
    {
        ScrollableArea found = UiTools.ComponentUpward<ScrollableArea>(relayTransform);
        if (scrollArea == null)
        {
            scrollArea = found;
            areaWasFound = true;
        }
        else if (scrollArea == found)
        {
            areaWasFound = true;
        }
        knownArea = scrollArea;
    }

    void OnEnable()
    {
        relayTransform = transform;
        if (scrollArea == null && legacyScrollArea != null)
        {
            scrollArea = legacyScrollArea;
            legacyScrollArea = null;
        }
        // Re-enabled after a move to another list, a found area is looked up
        // again; one given by the designer or by code stays.
        if (hasStarted && (areaWasFound || knownArea == null))
        {
            if (areaWasFound)
                scrollArea = null;
            FindArea();
        }
    }

    void Start()
    {
        hasStarted = true;
        FindArea();
    }

    bool Serving() { return scrollArea && UiTools.BehaviourIsActive(this); }

    void OnUiPress(bool pressed)
    {
        if (areaWasFound && knownArea != scrollArea)
        {
            knownArea = scrollArea;
            areaWasFound = false;
        }
        if (!Serving())
            return;
        scrollArea.ApplyPress(pressed);
        if (!pressed && areaWasFound)
        {
            scrollArea = UiTools.ComponentUpward<ScrollableArea>(relayTransform);
            knownArea = scrollArea;
        }
    }

    void OnUiDrag(Vector2 delta)
    {
        if (Serving())
            scrollArea.ApplyDrag();
    }

    void OnUiScroll(float delta)
    {
        if (Serving())
            scrollArea.ApplyWheel(delta);
    }
}
