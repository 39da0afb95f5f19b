// The panel half's fixed texts: the panels' and the screen root's log messages.
public static partial class UiLiterals
{
    public const string NullBroadcastArgument = "A UI broadcast needs an argument; nothing was sent for ";
    public const string PanelAlphaNotANumber = "A panel's alpha must be a number: the old alpha stays";
    public const string PanelClipNotANumber = "A panel's clip rectangle must be finite numbers: the old rectangle stays";
    public const string PixelCameraBelowRootWarning =
        "A pixel camera below a screen root is switched off: the root scales the UI for an orthographic size of 1";
}
