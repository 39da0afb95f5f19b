// The four interaction states a button shows.
public enum UiButtonState
{
    Idle = 0,
    Highlighted = 1,
    Pushed = 2,
    Inactive = 3,
}
