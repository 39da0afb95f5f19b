// An identifier of the older save format, parsed into folder, file name,
// extension, tag and paths. The older format took no parameters: the text
// after a single '?' is ignored.
using System;
using QortaEngine;

public struct BrenwickOldFilenameData
{
    const char kSeparator = '/';
    const string kOneQuery = "Brenwick: the text after '?' in a save identifier is ignored.";
    const string kManyQueries = "Brenwick: a save identifier may hold at most one '?'.";

    public string relativePath;
    public string tag;
    public string absolutePath;
    public bool isAbsolute;
    public BrenwickOldPathKind kind;
    public string extension;
    public string baseFolder;
    public string identifier;
    public string fileName;
    public string directory;

    // Only the tag is taken from the settings.
    public BrenwickOldFilenameData(string identifier, BrenwickOldSettings settings)
    {
        this = new BrenwickOldFilenameData();
        string[] parts = (identifier ?? "").Split('?');
        if (parts.Length > 2)
            throw new ArgumentException(kManyQueries);
        string path = parts[0];
        if (path.Length == 0)
        {
            // The save folder itself; "?x" reads the same, with its text ignored.
            this.identifier = identifier ?? "";
            baseFolder = DefaultFolder();
            directory = fileName = extension = tag = "";
            relativePath = absolutePath = baseFolder;
            kind = BrenwickOldPathKind.Folder;
            isAbsolute = false;
        }
        else
        {
            ParsePath(identifier, path, settings);
        }
        if (parts.Length == 2)
            Debug.LogMessage(kOneQuery);
    }

    void ParsePath(string whole, string path, BrenwickOldSettings settings)
    {
        isAbsolute = IsAbsolutePath(whole);
        identifier = whole;
        baseFolder = isAbsolute ? "" : DefaultFolder();
        kind = KindOf(path);
        int last = path.LastIndexOfAny(new[] { '/', '\\' });
        directory = last < 0 ? "" : path.Substring(0, last);
        string name = path.Substring(last + 1);
        int dot = name.LastIndexOf('.');
        extension = dot >= 0 && dot < name.Length - 1 ? name.Substring(dot) : "";
        fileName = kind == BrenwickOldPathKind.Folder ? "" : name.Substring(0, name.Length - extension.Length);
        string leaf = fileName + extension;
        if (isAbsolute)
            absolutePath = path;
        else if (directory.Length > 0)
            absolutePath = baseFolder + kSeparator + directory + kSeparator + leaf;
        else
            absolutePath = baseFolder + kSeparator + leaf;
        relativePath = directory.Length > 0 ? directory + kSeparator + leaf : leaf;
        tag = settings != null && settings.filenameData.tag != null ? settings.filenameData.tag : "";
    }

    public static string DefaultFolder()
    {
        int platform = Application.platform;
        string folder = BrenwickOldDefaults.defaultFolderForPlatforms2And7;
        if (folder != "" && (platform == 2 || platform == 7))
            return folder;
        folder = BrenwickOldDefaults.defaultFolderForPlatform1;
        if (folder != "" && platform == 1)
        {
            Debug.LogMessage(folder);
            return folder;
        }
        return Application.persistentDataPath;
    }

    public static BrenwickOldPathKind KindOf(string path)
    {
        if (IsUrl(path))
            return BrenwickOldPathKind.Url;
        return EndsWithSeparator(path) ? BrenwickOldPathKind.Folder : BrenwickOldPathKind.File;
    }

    // The current format reads web addresses the same way.
    public static bool IsUrl(string path) { return TolqFilenameData.IsUrlText(path); }

    public static bool IsAbsolutePath(string path)
    {
        if (string.IsNullOrEmpty(path))
            return false;
        return path[0] == '/' || path[0] == '\\' || path.Contains(":\\") || path.Contains(":/");
    }

    public static bool EndsWithSeparator(string path) { return TolqFilenameData.EndsWithSeparator(path); }

    public bool HasTag { get { return tag != ""; } }
    public bool IsFileKind { get { return kind == BrenwickOldPathKind.File; } }
    public bool IsFolderKind { get { return kind == BrenwickOldPathKind.Folder; } }
    public bool IsUrlKind { get { return kind == BrenwickOldPathKind.Url; } }
    public bool IsAbsolute { get { return isAbsolute; } }

    public string GetPath(int which)
    {
        if (IsUrlKind)
            return identifier;
        if (which == 0)
            return relativePath;
        return which == 1 ? absolutePath : "";
    }

    public string FolderPath
    {
        get
        {
            if (isAbsolute)
                return directory;
            return directory.Length > 0 ? baseFolder + kSeparator + directory : baseFolder;
        }
    }
}
