// The kit's ordinary button: a state tint that runs its click handlers when
// clicked, swaps its widget's sprite per state and takes its enabled state
// from the object's collider.
using System.Collections.Generic;
using QortaEngine;

public class UiPushButton : UiStateTint
{
    public string hoverSprite;
    public string pushedSprite;
    public string inactiveSprite;
    public Sprite hoverSprite2D;
    public Sprite pushedSprite2D;
    public Sprite inactiveSprite2D;
    public List<EventHandlerRef> clickHandlers = new List<EventHandlerRef>();
    public UISpriteWidget spriteWidget;
    public IEngineSpriteWidget engineSpriteWidget;
    public string idleSprite;
    public Sprite idleSprite2D;
    public bool highlightOnDrag;
    public bool resizeToSprite;

    public static UiPushButton clickedInstance;

    // The collider's switch, 3D first, then 2D; without one the component's.
    public override bool isEnabled
    {
        get
        {
            if (!enabled)
                return false;
            Collider c = FindComponentTyped<Collider>();
            if (c)
                return c.enabled;
            Collider2D c2 = FindComponentTyped<Collider2D>();
            return c2 && c2.enabled;
        }
        set
        {
            if (isEnabled == value)
                return;
            Collider c = FindComponentTyped<Collider>();
            Collider2D c2 = FindComponentTyped<Collider2D>();
            if (c || c2)
            {
                if (c)
                    c.enabled = value;
                else
                    c2.enabled = value;
                SetState(value ? UiButtonState.Idle : UiButtonState.Inactive, false);
            }
            else
            {
                enabled = value;
            }
        }
    }

    public string IdleSprite
    {
        get { if (!initDone) Init(); return idleSprite; }
        set
        {
            if (spriteWidget && !string.IsNullOrEmpty(idleSprite) && spriteWidget.spriteName == idleSprite)
            {
                idleSprite = value;
                ShowSprite(value);
                return;
            }
            idleSprite = value;
            if (state == UiButtonState.Idle)
                ShowSprite(value);
        }
    }

    public Sprite IdleSprite2D
    {
        get { if (!initDone) Init(); return idleSprite2D; }
        set
        {
            if (engineSpriteWidget != null && idleSprite2D && engineSpriteWidget.engineSprite == idleSprite2D)
            {
                idleSprite2D = value;
                ShowSprite2D(value);
                return;
            }
            idleSprite2D = value;
            if (state == UiButtonState.Idle)
                ShowSprite2D(value);
        }
    }

    protected override void Init()
    {
        base.Init();
        spriteWidget = tintWidget as UISpriteWidget;
        engineSpriteWidget = tintWidget as IEngineSpriteWidget;
        if (spriteWidget)
            idleSprite = spriteWidget.spriteName;
        if (engineSpriteWidget != null)
            idleSprite2D = engineSpriteWidget.engineSprite;
    }

    protected override void OnEnable()
    {
        if (!isEnabled)
        {
            SetState(UiButtonState.Inactive, true);
            return;
        }
        if (!initDone)
            return;
        if (UICamera.inputMode == UIInputMode.PadInput)
            OnUiHover(UICamera.focusObject == gameObject);
        else if (UICamera.inputMode == UIInputMode.MouseInput)
            OnUiHover(UICamera.hoverTarget == gameObject);
        else
            SetState(UiButtonState.Idle, false);
    }

    bool DragCounts()
    {
        return isEnabled && (highlightOnDrag || (UICamera.activePointer != null && UICamera.activePointer.pressTarget == gameObject));
    }

    public override void OnUiDragEnter(GameObject source)
    {
        if (DragCounts())
            base.OnUiDragEnter(source);
    }

    public override void OnUiDragLeave(GameObject source)
    {
        if (DragCounts())
            base.OnUiDragLeave(source);
    }

    public virtual void OnUiClick()
    {
        if (clickedInstance != null || !isEnabled)
            return;
        clickedInstance = this;
        try
        {
            EventHandlerRef.RunAll(clickHandlers);
        }
        finally
        {
            clickedInstance = null;
        }
    }

    public override void SetState(UiButtonState s, bool instant)
    {
        base.SetState(s, instant);
        if (spriteWidget)
        {
            switch (s)
            {
            case UiButtonState.Idle: ShowSprite(idleSprite); break;
            case UiButtonState.Highlighted: ShowSprite(hoverSprite); break;
            case UiButtonState.Pushed: ShowSprite(pushedSprite); break;
            case UiButtonState.Inactive: ShowSprite(inactiveSprite); break;
            }
        }
        else if (engineSpriteWidget != null)
        {
            switch (s)
            {
            case UiButtonState.Idle: ShowSprite2D(idleSprite2D); break;
            case UiButtonState.Highlighted: ShowSprite2D(hoverSprite2D); break;
            case UiButtonState.Pushed: ShowSprite2D(pushedSprite2D); break;
            case UiButtonState.Inactive: ShowSprite2D(inactiveSprite2D); break;
            }
        }
    }

    protected void ShowSprite(string name)
    {
        if (!spriteWidget || string.IsNullOrEmpty(name) || spriteWidget.spriteName == name)
            return;
        spriteWidget.spriteName = name;
        if (resizeToSprite)
            spriteWidget.SnapToPixels();
    }

    protected void ShowSprite2D(Sprite sprite)
    {
        if (!sprite || engineSpriteWidget == null || engineSpriteWidget.engineSprite == sprite)
            return;
        engineSpriteWidget.engineSprite = sprite;
        if (resizeToSprite)
            engineSpriteWidget.SnapToPixels();
    }
}
