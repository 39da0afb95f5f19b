// The fixed texts of the kit's member binding and drag scripts.
public static partial class UiLiterals
{
    // The member hash every bound member shares, the text of a null value
    // converted to a string, and the parts of a member's label.
    public const string MemberHashSeed = "ComponentMember";
    public const string NullValueText = "null";
    public const string MemberLabelSeparator = ".";
    public const string MemberLabelNoMember = ".[no member]";
    public const string MemberNotFound = ": no public field or property of that name: ";
    public const string MemberConvertFailed = ": cannot convert a value of type ";
    public const string MemberConvertTo = " to the member's type ";
    public const string MemberAccessFailed = ": the member's accessor failed: ";
    public const string MessageNotBindable = ": a stored message reaches only public methods returning nothing on the receiver's own scripts: ";
    public const string CameraNeedsBoundsRoot = ": a draggable camera needs the root of the widgets its view must stay within";
    // The colour names a drop-down list may report to a widget's colour.
    public static readonly string[] ChoiceColourNames = { "White", "Red", "Green", "Blue", "Yellow", "Cyan", "Magenta" };
    // The preference key of a saved option without a key of its own, before the object's name.
    public const string SavedOptionPrefix = "SavedOption:";
    public const string PreferenceNotStored = ": the player preferences cannot keep a value under its key, so the value is not kept";
    // The text entry's fixed texts: the hidden keyboard field's marker, the
    // masks of a secret (the second where the font lacks '*'), the overlay
    // objects' names and its warnings.
    public const string KeyboardMarker = "|";
    public const string EntryMask = "\u2022";
    public const string EntryMaskFallback = "*";
    public const string EntryCaretName = "Caret";
    public const string EntrySelectionName = "Selection";
    public const string EntryLabelJustified = ": a text entry cannot edit a justified label; it is left-aligned instead";
    public const string SecretEntryNotStored = ": a secret entry is never kept in the player preferences; its key is ignored";
    // The debug overlay's object name, the prefix of the hovered object's
    // path, the text taken out of that path and the separator of logged values.
    public const string DebugOverlayObjectName = "Debug Lines";
    public const string DebugOverlayHoverPrefix = "Hovering: ";
    public const string DebugOverlayRemovedText = "\"";
    public const string DebugOverlayValueSeparator = ", ";
    // The example inventory's texts: the separator of an item's grade and
    // template name, the warnings of an item without a slot or template, and
    // the stat kinds' descriptions in kind order.
    public const string InvItemNameSeparator = " ";
    public const string InvNoSlotBefore = "Item \"";
    public const string InvNoSlotAfter = "\" names no slot to be worn in";
    public const string InvNoTemplateFormat = "Item template {0} is in no catalog, so the item cannot be worn";
    public const string InvBadSlotFormat = "Item \"{0}\" names slot {1}, but a character has slots 1 to {2} only";
    public static readonly string[] InvStatDescriptions =
    {
        "Raises melee damage", "Raises health and resilience", "Raises dodge and attack speed",
        "Raises spell power", "Damage dealt per hit", "Chance of a critical hit", "Damage taken is reduced",
        "Maximum health", "Maximum mana",
    };
    // The example scripts' texts: the chat sample's prefixes, sentence and
    // suffix, the idle clip's name and its warning, the remote image's default
    // address and refusals, and the refused link.
    public const string ChatSampleEven = "[FFCC00]";
    public const string ChatSampleOdd = "[AAEEFF]";
    public const string ChatSampleSentence = "This is a sample line of the chat log, number ";
    public const string ChatSampleSuffix = "[-]";
    public const string IdleClipName = "idle";
    public const string IdleNeedsAnimation = ": an idle animator needs an Animation component on its object or below it";
    public const string RemoteTextureDefaultUrl = "https://example.com/images/sample.png";
    public const string RemoteTextureRefusedAddress = "UiRemoteTexture: an image address that is not https was not fetched";
    public const string RemoteTextureRefusedImage = "UiRemoteTexture: the downloaded image is too large or does not decode; the widget keeps its texture";
    public const string LinkRefused = "UiClickOpenLink: only http and https links are opened";
}
