// What one save identifier names: a file, a folder or a web address, its
// folder, file name, extension and tag, and its paths below the save folder.
// Query parameters after a '?' change the settings of the operation.
using System;
using QortaEngine;

public struct TolqFilenameData
{
    public const char kSeparator = '/';
    // The extension a save among the built-in text assets carries.
    public const string kResourceExtension = ".bytes";
    // Parameter and value texts the web form shares.
    public const string kTagKey = "tag";
    public const string kPasswordKey = "pw";
    public const string kWebFilenameKey = "webfilename";
    public const string kFileLocationValue = "file";

    const string kTooManyQueries = "Tolq: an identifier may hold only one '?'; its parameters were ignored.";
    const string kOddParameters = "Tolq: a parameter of the identifier has no value; it was ignored.";
    // Messages name the key but never a value: values may be secrets.
    const string kNotBoolean = " must be 'true' or 'false'.";
    const string kBadEncryptionType = ": the encryption type must be 'cipher' or 'obfuscate'.";
    const string kBadLocation = " must be 'file', 'playerprefs', 'resources' or 'memory'.";
    // Not even the key is named: a value holding '=' or '&' shifts the pairs,
    // and a piece of a password would then be read as a key.
    const string kUnknownKey = "Tolq: the identifier has a parameter whose key is not known; it was ignored.";
    const string kLeavesSaveFolder = "Tolq: the identifier climbs out of the save folder; it was refused.";

    static string s_CachedDefaultFolder = "";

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
    // A relative identifier whose path climbs out of the save folder: every
    // operation on it does nothing.
    public bool refused;

    public TolqFilenameData(string identifier, TolqSettings settings) : this(identifier, settings, true) {}

    public TolqFilenameData(string identifier, TolqSettings settings, bool applyParameters)
    {
        this = Unparsed();
        Parse(identifier, settings, applyParameters);
    }

    // The record of a settings object made without an identifier.
    public static TolqFilenameData Empty()
    {
        TolqFilenameData data = new TolqFilenameData();
        data.identifier = data.baseFolder = data.folder = data.fileName = data.extension = "";
        data.tag = data.relativePath = data.absolutePath = "";
        data.kind = TolqPathKind.File;
        return data;
    }

    static TolqFilenameData Unparsed()
    {
        TolqFilenameData data = Empty();
        string defaultFolder = DefaultFolder;
        data.baseFolder = data.relativePath = data.absolutePath = defaultFolder;
        data.kind = TolqPathKind.Folder;
        return data;
    }

    public void Parse(string identifier, TolqSettings settings, bool applyParameters)
    {
        if (string.IsNullOrEmpty(identifier))
            return;
        this.identifier = identifier;
        string[] parts = identifier.Split('?');
        string path = parts[0];
        // "?tag=a" names the save folder itself, with its parameters.
        if (path.Length > 0)
            ParsePath(path);
        tag = settings != null && settings.tag != null ? settings.tag : "";
        if (parts.Length > 2)
        {
            Debug.LogLevel2(kTooManyQueries);
            return;
        }
        if (parts.Length == 2)
            ApplyQuery(parts[1], settings, applyParameters);
    }

    // A backslash separates folders whatever the platform: on one whose file
    // system takes it as a letter of a name, "saves\\slot" would otherwise
    // name one folder called so instead of a folder inside another. Every
    // path of the record is written with the one separator.
    void ParsePath(string path)
    {
        isAbsolute = IsAbsoluteText(path);
        baseFolder = isAbsolute ? "" : DefaultFolder;
        kind = GetKind(path);
        if (kind != TolqPathKind.Url)
            path = path.Replace('\\', kSeparator);
        int last = LastSeparator(path);
        folder = last < 0 ? "" : path.Substring(0, last);
        string name = path.Substring(last + 1);
        int dot = name.LastIndexOf('.');
        extension = dot >= 0 && dot < name.Length - 1 ? name.Substring(dot) : "";
        fileName = kind == TolqPathKind.Folder ? "" : name.Substring(0, name.Length - extension.Length);
        name = fileName + extension;
        if (kind != TolqPathKind.Url && IsNameOnlyPlatform(Application.platform))
            absolutePath = name;
        else if (isAbsolute || kind == TolqPathKind.Url)
            absolutePath = path;
        else if (folder.Length > 0)
            absolutePath = baseFolder + kSeparator + folder + kSeparator + name;
        else
            absolutePath = baseFolder + kSeparator + name;
        relativePath = folder.Length > 0 ? folder + kSeparator + name : name;
        if (!isAbsolute && kind != TolqPathKind.Url && ClimbsOut(path))
        {
            refused = true;
            Debug.LogLevel2(kLeavesSaveFolder);
        }
    }

    void ApplyQuery(string query, TolqSettings settings, bool applyParameters)
    {
        string[] tokens = query.Split('=', '&');
        if (tokens.Length % 2 != 0)
            Debug.LogLevel2(kOddParameters);
        if (!applyParameters)
            return;
        for (int i = 0; i + 1 < tokens.Length; i += 2)
            ApplyParameter(tokens[i].ToLowerInvariant(), tokens[i + 1], settings);
    }

    public void ApplyParameter(string key, string value, TolqSettings settings)
    {
        switch (key)
        {
            case kTagKey:
                tag = value;
                return;
            case "encrypt":
                SetBoolean(key, value, ref settings.encrypt);
                return;
            case "encryptiontype":
            case "encryption":
                if (value == "cipher" || value == "aes")
                    settings.encryptionType = TolqEncryptionType.Cipher;
                else if (value == "obfuscate" || value == "xor")
                    settings.encryptionType = TolqEncryptionType.Obfuscate;
                else
                    Debug.LogLevel2(key + kBadEncryptionType);
                return;
            case "location":
                ApplyLocation(key, value, settings);
                return;
            case kPasswordKey:
            case "password":
                settings.encryptionPassword = value;
                return;
            case "webusername":
            case "username":
                settings.webUsername = value;
                return;
            case "webpassword":
            case "webpw":
                settings.webPassword = value;
                return;
            case kWebFilenameKey:
            case "webfile":
            case "filename":
                settings.webFilename = value;
                return;
            case "savenormals":
                SetBoolean(key, value, ref settings.saveNormals);
                return;
            case "saveuv":
                SetBoolean(key, value, ref settings.saveUV);
                return;
            case "saveuv2":
                SetBoolean(key, value, ref settings.saveUV2);
                return;
            case "savetangents":
                SetBoolean(key, value, ref settings.saveTangents);
                return;
            case "id":
                return;
            default:
                Debug.LogLevel2(kUnknownKey);
                return;
        }
    }

    static void ApplyLocation(string key, string value, TolqSettings settings)
    {
        switch (value)
        {
            case "playerprefs":
            case "prefs":
            case "preferences":
                settings.saveLocation = TolqLocation.PlayerPrefs;
                return;
            case kFileLocationValue:
            case "disk":
                settings.saveLocation = TolqLocation.File;
                return;
            case "resources":
            case "resource":
                settings.saveLocation = TolqLocation.Resources;
                return;
            case "memory":
            case "ram":
                settings.saveLocation = TolqLocation.Memory;
                return;
            default:
                Debug.LogLevel2(key + kBadLocation);
                return;
        }
    }

    static void SetBoolean(string key, string value, ref bool field)
    {
        if (value == "true")
            field = true;
        else if (value == "false")
            field = false;
        else
            Debug.LogLevel2(key + kNotBoolean);
    }

    public static TolqPathKind GetKind(string path)
    {
        if (IsUrlText(path))
            return TolqPathKind.Url;
        return EndsWithSeparator(path) ? TolqPathKind.Folder : TolqPathKind.File;
    }

    // Letters compare without regard to case, one by one: no culture's rules.
    public static bool IsUrlText(string path)
    {
        if (path == null || path.Length <= 5 || !StartsWithHttp(path))
            return false;
        if (path[4] == ':')
            return true;
        return path.Length > 6 && (path[4] == 's' || path[4] == 'S') && path[5] == ':';
    }

    static bool StartsWithHttp(string path)
    {
        return (path[0] == 'h' || path[0] == 'H') && (path[1] == 't' || path[1] == 'T') &&
               (path[2] == 't' || path[2] == 'T') && (path[3] == 'p' || path[3] == 'P');
    }

    public static bool IsAbsoluteText(string path)
    {
        if (string.IsNullOrEmpty(path))
            return false;
        if (IsSeparator(path[0]))
            return true;
        return path.Length >= 3 && path[1] == ':' && IsSeparator(path[2]);
    }

    public static bool EndsWithSeparator(string path)
    {
        return !string.IsNullOrEmpty(path) && IsSeparator(path[path.Length - 1]);
    }

    static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

    // Either kind splits (a web address keeps its backslashes), so that
    // identifiers written for another platform name the same folder and file here.
    static int LastSeparator(string path) { return path.LastIndexOfAny(new[] { '/', '\\' }); }

    static bool ClimbsOut(string path)
    {
        foreach (string component in path.Split('/', '\\'))
        {
            if (component == "..")
                return true;
        }
        return false;
    }

    // Platforms without a save folder keep saves under the bare file name.
    static bool IsNameOnlyPlatform(int platform) { return platform >= 18 && platform <= 21; }

    public static string DefaultFolder
    {
        get
        {
            int platform = Application.platform;
            if (IsNameOnlyPlatform(platform))
                return "";
            if (TolqDefaults.defaultFirstPlatformFolder.Length > 0 && (platform == 2 || platform == 7))
                return TolqDefaults.defaultFirstPlatformFolder;
            if (TolqDefaults.defaultSecondPlatformFolder.Length > 0 && (platform == 1 || platform == 0))
                return TolqDefaults.defaultSecondPlatformFolder;
            if (s_CachedDefaultFolder.Length == 0)
                s_CachedDefaultFolder = Application.persistentDataPath ?? "";
            return s_CachedDefaultFolder;
        }
    }

    public bool HasTag() { return !string.IsNullOrEmpty(tag); }
    public bool IsUrl() { return kind == TolqPathKind.Url; }
    public bool IsFolder() { return kind == TolqPathKind.Folder; }
    public bool IsFile() { return kind == TolqPathKind.File; }

    public string GetPath(TolqLocation location)
    {
        if (kind == TolqPathKind.Url || location == TolqLocation.File)
            return absolutePath;
        if (location == TolqLocation.PlayerPrefs)
            return relativePath;
        return "";
    }

    public string FolderPath
    {
        get
        {
            if (isAbsolute)
                return folder;
            return folder.Length > 0 ? baseFolder + kSeparator + folder : baseFolder;
        }
    }

    public string ResourcesPath
    {
        get
        {
            string path = folder.Length > 0 ? folder + kSeparator + fileName : fileName;
            return path.TrimStart('/');
        }
    }
}
