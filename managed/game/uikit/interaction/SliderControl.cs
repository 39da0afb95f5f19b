// A value bar the finger can drag: press and drag handlers on the track (the
// background's object, or the bar's own) and on the thumb, arrow-key steps,
// and the conversion of data stored by the older slider.
using QortaEngine;

public class SliderControl : ValueBar
{
    public Transform legacyThumbSource;
    public float legacyRawValue = 1f;
    public int legacyOrientation = 2;
    public bool legacyReversed;

    public const int KeyUp = 273;
    public const int KeyDown = 274;
    public const int KeyRight = 275;
    public const int KeyLeft = 276;
    const float ContinuousKeyStep = 0.125f;
    const int LegacyConverted = 2;

    public float GetLegacyValue() { return SteppedValueGetter(); }
    public void SetLegacyValue(float v) { ValueSetter(v); }
    public bool GetLegacyReversed() { return IsInverted(); }
    public void SetLegacyReversed(bool reversed) { }

    public override void UpgradeLegacyData()
    {
        if (legacyOrientation == LegacyConverted)
            return;
        rawValue = legacyRawValue;
        if (legacyThumbSource != null)
            foreground = legacyThumbSource.FindComponentTyped<UIWidget>();
        fillDirection = LegacyFill(legacyOrientation == 0, legacyReversed);
        legacyOrientation = LegacyConverted;
    }

    // An older bar's direction: inverted runs right to left, or top to bottom.
    protected static BarFillDirection LegacyFill(bool horizontal, bool inverted)
    {
        if (horizontal)
            return inverted ? BarFillDirection.RightToLeft : BarFillDirection.LeftToRight;
        return inverted ? BarFillDirection.TopToBottom : BarFillDirection.BottomToTop;
    }

    public override void HookInput()
    {
        GameObject track = background && HasCollider(background.gameObject) ? background.gameObject : gameObject;
        UiEventRelay trackRelay = UiEventRelay.UiEventRelayFor(track);
        trackRelay.pressRelay += OnTrackPress;
        trackRelay.dragRelay += OnTrackDrag;
        if (thumb && HasCollider(thumb.gameObject) && (!foreground || thumb != foreground.transform))
        {
            UiEventRelay thumbRelay = UiEventRelay.UiEventRelayFor(thumb.gameObject);
            thumbRelay.pressRelay += OnThumbPress;
            thumbRelay.dragRelay += OnThumbDrag;
        }
    }

    protected static bool HasCollider(GameObject go)
    {
        return go.GetComponent<Collider>() != null || go.GetComponent<Collider2D>() != null;
    }

    static bool PadDrives() { return UICamera.inputMode == UIInputMode.PadInput; }

    public void OnTrackPress(GameObject source, bool pressed)
    {
        if (PadDrives())
            return;
        eventCamera = UICamera.activeEngineCamera;
        ValueSetter(ScreenToValue(UICamera.lastPointerScreenPos));
        if (!pressed && dragEndedCallback != null)
            dragEndedCallback();
    }

    public void OnTrackDrag(GameObject source, Vector2 delta)
    {
        if (PadDrives())
            return;
        eventCamera = UICamera.activeEngineCamera;
        ValueSetter(ScreenToValue(UICamera.lastPointerScreenPos));
    }

    public void OnThumbPress(GameObject source, bool pressed)
    {
        if (PadDrives())
            return;
        if (pressed)
            thumbGrabOffset = foreground ? SteppedValueGetter() - ScreenToValue(UICamera.lastPointerScreenPos) : 0f;
        else if (dragEndedCallback != null)
            dragEndedCallback();
    }

    public void OnThumbDrag(GameObject source, Vector2 delta)
    {
        if (PadDrives())
            return;
        eventCamera = UICamera.activeEngineCamera;
        ValueSetter(thumbGrabOffset + ScreenToValue(UICamera.lastPointerScreenPos));
    }

    public void OnUiKey(int key)
    {
        if (!enabled)
            return;
        float step = stepCount > 1 ? 1f / (stepCount - 1) : ContinuousKeyStep;
        float v = SteppedValueGetter();
        if (IsHorizontal())
        {
            if (key == KeyLeft)
                ValueSetter(v - step);
            else if (key == KeyRight)
                ValueSetter(v + step);
        }
        else if (key == KeyDown)
        {
            ValueSetter(v - step);
        }
        else if (key == KeyUp)
        {
            ValueSetter(v + step);
        }
    }
}

// Shows the kit's sound volume on the bar of its object and stores the bar's
// value as the volume whenever it changes.
public class VolumeSliderBinding : MonoBehaviour
{
    public ValueBar bar;

    void Awake()
    {
        bar = FindComponentTyped<ValueBar>();
        if (bar == null)
            return;
        bar.ValueSetter(UiTools.volume);
        EventHandlerRef.AddCallback(bar.onChange, OnBarValueChanged);
    }

    public void OnBarValueChanged()
    {
        if (ValueBar.current != null)
            UiTools.volume = ValueBar.current.SteppedValueGetter();
    }
}
