// The fixed texts of the plug-in test scenes.
public static class PluginTestTexts
{
    public const string MenuTitle = "Plug-in tests";
    public const string Screen1Title = "Messages";
    public const string Screen2Title = "Schedules";
    public const string Screen3Title = "Values";
    public const string Screen4Button = "Store";
    public const string Screen4Title = "Store";
    public const string Screen5Title = "Sessions";
    public const string Unreachable = "The plug-in is not available here";
    public const string StoreUnreachable = "The store plug-in is not available here";
    public const string ReadyPrefix = "Plug-in ready: ";
    public const string MessagePrefix = "Plug-in message: ";
    public const string FailedPrefix = "Plug-in failed: ";
    public const string PurchasePrefix = "Plug-in purchase: ";
}
