// Follows the pointer and selection events on its object, keeps one of four
// interaction states and tweens a target's colour (widget, renderer material
// or light) to the colour of that state.
using QortaEngine;

public class UiStateTint : InteractiveControlBase
{
    public GameObject tintTarget;
    public UIWidget tintWidget;
    public Color hoverColor = new Color(225f / 255f, 200f / 255f, 150f / 255f, 1f);
    public Color pushedColor = new Color(183f / 255f, 163f / 255f, 123f / 255f, 1f);
    public Color inactiveColor = new Color(0.5f, 0.5f, 0.5f, 1f);
    public float tweenDuration = 0.2f;
    public Color initialColor;
    public Color idleColor;
    public bool initDone;
    public UiButtonState state = UiButtonState.Idle;

    public UiButtonState State
    {
        get { return state; }
        set { SetState(value, false); }
    }

    public Color IdleColor
    {
        get { if (!initDone) Init(); return idleColor; }
        set
        {
            if (!initDone)
                Init();
            idleColor = value;
            UiButtonState s = state;
            state = UiButtonState.Inactive;
            SetState(s, false);
        }
    }

    public void ResetIdleColor() { IdleColor = initialColor; }

    public virtual bool isEnabled
    {
        get { return enabled; }
        set { enabled = value; }
    }

    protected virtual void Init()
    {
        initDone = true;
        if (!tintTarget)
            tintTarget = gameObject;
        tintWidget = tintTarget.GetComponent<UIWidget>();
        if (tintWidget)
        {
            idleColor = tintWidget.color;
            initialColor = idleColor;
            return;
        }
        Renderer r = tintTarget.GetComponent<Renderer>();
        if (r)
        {
            idleColor = Application.isPlaying ? r.material.fixedNameColor : r.sharedMaterial.fixedNameColor;
            initialColor = idleColor;
            return;
        }
        Light l = tintTarget.GetComponent<Light>();
        if (l)
        {
            idleColor = l.color;
            initialColor = idleColor;
            return;
        }
        tintTarget = null;
        initDone = false;
    }

    protected void Awake()
    {
        if (!initDone)
            Init();
    }

    protected virtual void Start()
    {
        if (!isEnabled)
            SetState(UiButtonState.Inactive, true);
    }

    public virtual void SetState(UiButtonState s, bool instant)
    {
        if (!initDone)
        {
            initDone = true;
            Init();
        }
        if (s == state)
            return;
        state = s;
        ApplyStateColor(instant);
    }

    void ApplyStateColor(bool instant)
    {
        if (!tintTarget)
            return;
        Color colour = state == UiButtonState.Highlighted ? hoverColor
            : state == UiButtonState.Pushed ? pushedColor
            : state == UiButtonState.Inactive ? inactiveColor
            : idleColor;
        UIColorTween tween = UIColorTween.Begin(tintTarget, tweenDuration, colour);
        if (instant && tween)
        {
            tween.Value = tween.to;
            tween.enabled = false;
        }
    }

    protected virtual void OnEnable()
    {
        if (initDone)
            OnUiHover(UICamera.IsPointedOrFocused(gameObject));
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch == null)
            return;
        if (touch.pressTarget == gameObject)
            OnUiPress(true);
        else if (touch.target == gameObject)
            OnUiHover(true);
    }

    protected virtual void OnDisable()
    {
        if (!initDone || !tintTarget)
            return;
        SetState(UiButtonState.Idle, true);
        UIColorTween tween = tintTarget.GetComponent<UIColorTween>();
        if (tween)
        {
            tween.Value = idleColor;
            tween.enabled = false;
        }
    }

    public virtual void OnUiHover(bool over)
    {
        if (!isEnabled)
            return;
        if (!initDone)
            Init();
        if (tintTarget)
            SetState(over ? UiButtonState.Highlighted : UiButtonState.Idle, false);
    }

    public virtual void OnUiPress(bool down)
    {
        if (!isEnabled || UICamera.activePointer == null)
            return;
        if (!initDone)
            Init();
        if (!tintTarget)
            return;
        if (down)
        {
            SetState(UiButtonState.Pushed, false);
            return;
        }
        if (UICamera.activePointer.target != gameObject)
            SetState(UiButtonState.Idle, false);
        else if (UICamera.inputMode == UIInputMode.PadInput)
            SetState(UiButtonState.Highlighted, false);
        else if (UICamera.inputMode == UIInputMode.MouseInput && UICamera.hoverTarget == gameObject)
            SetState(UiButtonState.Highlighted, false);
        else
            SetState(UiButtonState.Idle, false);
    }

    public virtual void OnUiDragEnter(GameObject source)
    {
        if (!isEnabled)
            return;
        if (!initDone)
            Init();
        if (tintTarget)
            SetState(UiButtonState.Pushed, false);
    }

    public virtual void OnUiDragLeave(GameObject source)
    {
        if (!isEnabled)
            return;
        if (!initDone)
            Init();
        if (tintTarget)
            SetState(UiButtonState.Idle, false);
    }

    public virtual void OnUiSelect(bool selected)
    {
        if (isEnabled && (!selected || UICamera.inputMode == UIInputMode.PadInput) && tintTarget)
            OnUiHover(selected);
    }
}
