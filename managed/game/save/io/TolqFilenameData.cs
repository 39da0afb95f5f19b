// The parts of a save identifier that a settings object carries: folder, file
// name, extension, tag and paths. A settings object made without an identifier
// holds the empty record (texts empty, kind File, not absolute).
public struct TolqFilenameData
{
    public string identifier;
    public string baseFolder;
    public string folder;
    public string fileName;
    public string extension;
    public string tag;
    public string relativePath;
    public string absolutePath;
    public TolqPathKind kind;
    public bool isAbsolute;

    public static TolqFilenameData Empty()
    {
        TolqFilenameData data = new TolqFilenameData();
        data.identifier = data.baseFolder = data.folder = data.fileName = data.extension = "";
        data.tag = data.relativePath = data.absolutePath = "";
        data.kind = TolqPathKind.File;
        return data;
    }

    public bool HasTag() { return !string.IsNullOrEmpty(tag); }
    public bool IsUrl() { return kind == TolqPathKind.Url; }
}
