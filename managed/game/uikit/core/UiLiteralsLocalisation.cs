// The text table's fixed texts: the escapes of its files, its preference key,
// the names it falls back on and its log lines.
public static partial class UiLiterals
{
    // Two characters in a key=value or CSV file that stand for one line break.
    public const string LineBreakEscape = "\\n";
    public const string LineBreak = "\n";
    // A key=value line that starts with this is a comment.
    public const string CommentMarker = "//";
    // The player-preference key of the chosen language.
    public const string LanguageKey = "Language";
    public const string DefaultLanguage = "English";
    // The row key under which a CSV table's header is kept.
    public const string KeyColumn = "KEY";
    // A row of this key followed by the suffix overrides the plain row.
    public const string VariantSuffix = "_Mobile";
    // Followed by the still empty name when the language is chosen on first use.
    public const string LanguageNotChosen = "The text table chooses its language on first use; the current name is: ";
    // Around the key of a repeated CSV row, before the failure's message.
    public const string DuplicateRowStart = "The text table keeps the first row of key \"";
    public const string DuplicateRowEnd = "\" and skips a later one: ";
    // A stored language name that is neither known nor a plain name is not a
    // resource path; the name is not repeated, it came from outside.
    public const string LanguageNameRefused = "The text table refuses a stored language name that is no plain language name; it loads no texts for it";
    // The formats of a label that shows another control's value.
    public const string ValueFormat = "0.00";
    public const string PercentSuffix = "%";
}

// The scrolling half's fixed texts.
public static partial class UiLiterals
{
    // Between the component's type and the scroll area's type when no scroll area is above it.
    public const string CentringNeedsAreaStart = " needs a ";
    public const string CentringNeedsAreaEnd = " on its object or above it; it switches itself off";
}
