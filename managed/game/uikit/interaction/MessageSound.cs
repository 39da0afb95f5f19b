// Plays a sound on one kind of UI event of its object; a disabled push
// button on the object silences it.
using QortaEngine;

public enum SoundTrigger
{
    OnClick = 0,
    OnHoverIn = 1,
    OnHoverOut = 2,
    OnPressDown = 3,
    OnPressUp = 4,
}

public class MessageSound : MonoBehaviour
{
    public AudioClip clip;
    public SoundTrigger trigger = SoundTrigger.OnClick;
    public bool lastState;
    public float volume = 1f;
    public float pitch = 1f;

    bool CanPlay()
    {
        if (!enabled)
            return false;
        UiPushButton button = FindComponentTyped<UiPushButton>();
        return button == null || button.isEnabled;
    }

    void OnUiHover(bool over)
    {
        if (trigger == SoundTrigger.OnHoverIn)
        {
            if (over == lastState)
                return;
            lastState = over;
        }
        if (CanPlay() && ((over && trigger == SoundTrigger.OnHoverIn) || (!over && trigger == SoundTrigger.OnHoverOut)))
            PlayNow();
    }

    void OnUiPress(bool down)
    {
        if (trigger == SoundTrigger.OnPressDown)
        {
            if (down == lastState)
                return;
            lastState = down;
        }
        if (CanPlay() && ((down && trigger == SoundTrigger.OnPressDown) || (!down && trigger == SoundTrigger.OnPressUp)))
            PlayNow();
    }

    void OnUiClick()
    {
        if (CanPlay() && trigger == SoundTrigger.OnClick)
            PlayNow();
    }

    // A pad's selection counts as hovering; a mouse or touch selection plays nothing.
    void OnUiSelect(bool selected)
    {
        if (CanPlay() && (!selected || UICamera.inputMode == UIInputMode.PadInput))
            OnUiHover(selected);
    }

    public void PlayNow() { UiTools.PlaySound(clip, volume, pitch); }
}
