// The fixed texts of the kit's toggles, lists, layouts and fits.
public static partial class UiLiterals
{
    // The message an older toggle sends its receiver when it changes.
    public const string ToggleChangedMessage = "OnToggleSwitched";
    // The object that holds an opened choice list, and the message an older
    // choice list sends its receiver when its value changes.
    public const string ChoiceListObjectName = "Choice List";
    public const string ChoiceMadeMessage = "OnChoiceMade";
    // Broadcast below a widget that has just been fitted to its content.
    public const string ContentFittedMessage = "OnContentFits";
    public const string FitContentIsSelf = ": the content to fit around must not be the fitted object itself";
    public const string FitInsideContent = ": the fitted object must not lie inside its own content";
}
