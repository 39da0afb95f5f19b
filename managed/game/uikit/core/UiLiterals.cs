// The texts the kit fixes for itself (object names, preference keys, layer
// names, separators, log texts), written once here so that every user agrees.
// The drawing half keeps its own texts in a partial file of this class.
public static partial class UiLiterals
{
    // --- numbers as text
    // Upper-case hexadecimal: the text processor writes colour codes with it and reads them back.
    public const string HexFormat = "X2";
    public const string HexFormat6 = "X6";
    public const string HexFormat8 = "X8";
    // Groups the bytes of a bit string.
    public const string BitGroupSeparator = " ";

    // --- names of objects and types
    // Joins names in a hierarchy path.
    public const string PathSeparator = "/";
    // The short type name of a missing object.
    public const string NullObjectName = "Null";
    // Stripped from the front of a type's name: the kit's class prefix, then the engine namespace and its dot.
    public const string KitClassPrefix = "UI";
    public const string EngineNamespacePrefix = "QortaEngine.";

    // --- sound, storage and labels
    // The player-preference key of the kit's global sound volume.
    public const string SoundVolumeKey = "Sound";
    // Joins the persistent data path and a file name, and a type name and a method.
    public const string FileSeparator = "/";
    // The label of a method on a missing object.
    public const string NullLabel = "[null]";
    // Said when a file name is refused; the path is not repeated, it may be the player's.
    public const string RefusedFileName = "The kit refuses a file name that is empty, \".\", \"..\" or holds a path separator or NUL";
    // Appended to a file name while it is being written, before it replaces the old file.
    public const string TemporaryFileSuffix = ".writing";

    // --- engine messages the tools call by name
    public const string StartMessage = "Start";
    public const string UpdateMessage = "Update";
    public const string LateUpdateMessage = "LateUpdate";

    // --- geometry
    // Followed by the layer number when no camera draws a layer.
    public const string NoCameraForLayer = "No camera found for layer ";
}
