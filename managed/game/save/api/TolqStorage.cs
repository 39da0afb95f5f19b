// Existence, deletion, renaming and listings of saves, for each storage
// location, on the tag, file or folder that a settings object names. The
// file system is reached only through TolqFile and TolqDirectory.
using System;
using System.IO;
using QortaEngine;

public static class TolqStorage
{
    const string kMatchAll = "*";

    const string kDeleteFromResources = "Tolq: saves among the built-in resources cannot be deleted.";
    const string kDeletePrefsFolder = "Tolq: the preference store holds no folders to delete.";
    const string kRenameInResources = "Tolq: saves among the built-in resources cannot be renamed.";
    const string kRenamePrefsFolder = "Tolq: the preference store holds no folders to rename.";
    const string kFilesOutsideDisk = "Tolq: only saves on disk can be listed as files.";
    const string kFilesOfNonFolder = "Tolq: files can only be listed in a folder (an identifier ending with '/').";
    const string kFoldersOutsideDisk = "Tolq: only saves on disk can be listed as folders.";
    const string kFoldersOfNonFolder = "Tolq: folders can only be listed in a folder (an identifier ending with '/').";
    const string kWrongResourceExtension = "Tolq: a save among the built-in resources must end with '" +
                                           TolqFilenameData.kResourceExtension + "'.";
    const string kProtectedFolder = "Tolq: the file system root and the folders that hold the save folder are never deleted.";
    const string kProtectedFolderMove = "Tolq: the file system root and the folders that hold the save folder are never moved.";

    // ---- existence

    public static bool Exists(TolqSettings settings)
    {
        TolqFilenameData data = settings.filenameData;
        if (data.refused)
            return false;
        switch (settings.saveLocation)
        {
            case TolqLocation.Resources:
                return ExistsInResources(data);
            case TolqLocation.PlayerPrefs:
                if (!PlayerPrefs.HasKey(data.relativePath))
                    return false;
                return !data.HasTag() || TagExists(settings);
            default:
                if (data.IsUrl())
                    return false;
                // A tag in a missing file: no reader is opened.
                if (data.HasTag())
                    return TolqFile.Exists(data.absolutePath) && TagExists(settings);
                if (data.IsFolder())
                    return TolqDirectory.Exists(data.FolderPath);
                return TolqFile.Exists(data.absolutePath);
        }
    }

    static bool ExistsInResources(TolqFilenameData data)
    {
        if (data.extension != TolqFilenameData.kResourceExtension)
            Debug.LogLevel2(kWrongResourceExtension);
        TextAsset asset = Resources.LoadDefaultType(data.ResourcesPath) as TextAsset;
        if (asset == null)
            return false;
        return !data.HasTag() || TagExistsInBytes(data.tag, asset.bytes);
    }

    static bool TagExists(TolqSettings settings)
    {
        using (TolqReader reader = TolqReader.Create(settings))
            return reader.TagExists(settings.tag);
    }

    public static bool TagExistsInBytes(string tag, byte[] bytes)
    {
        using (TolqReader reader = TolqReader.Create(bytes, new TolqSettings(TolqLocation.Memory)))
            return reader.TagExists(tag);
    }

    // ---- deletion

    public static void Delete(string identifier) { Delete(new TolqSettings(identifier)); }

    public static void Delete(TolqSettings settings)
    {
        TolqFilenameData data = settings.filenameData;
        if (data.refused)
            return;
        if (settings.saveLocation == TolqLocation.Resources)
            Debug.LogLevel2(kDeleteFromResources);
        if (data.HasTag())
        {
            DeleteTag(settings);
            return;
        }
        // The cached positions would describe a file that is gone.
        TolqTagCache.Remove(data.absolutePath);
        switch (settings.saveLocation)
        {
            case TolqLocation.PlayerPrefs:
                if (data.IsFile())
                    PlayerPrefs.DeleteKey(data.relativePath);
                else if (data.IsFolder())
                    Debug.LogLevel2(kDeletePrefsFolder);
                return;
            case TolqLocation.File:
                DeletePath(settings);
                return;
        }
    }

    // Every other entry is copied byte for byte; the writer's save drops the
    // file's tag index. A save that does not exist is left alone rather than
    // created empty.
    static void DeleteTag(TolqSettings settings)
    {
        if (!StoredSaveExists(settings))
            return;
        using (TolqWriter writer = TolqWriter.Create(settings))
        {
            writer.Delete(settings.tag);
            writer.Save();
        }
    }

    // Whether the location the storage streams pick holds a save, asked
    // before a writer is opened, so that nothing is created for an absent one.
    // Memory and the built-in resources never change.
    static bool StoredSaveExists(TolqSettings settings)
    {
        TolqFilenameData data = settings.filenameData;
        if (data.IsUrl())
            return false;
        switch (settings.saveLocation)
        {
            case TolqLocation.File:
                if (TolqDefaults.IsWebPlayerLike(Application.platform))
                    return PlayerPrefs.HasKey(data.relativePath);
                return TolqFile.Exists(data.absolutePath);
            case TolqLocation.PlayerPrefs:
                return PlayerPrefs.HasKey(data.relativePath);
            default:
                return false;
        }
    }

    public static void DeletePath(TolqSettings settings)
    {
        TolqFilenameData data = settings.filenameData;
        if (data.IsFile())
        {
            if (TolqFile.Exists(data.absolutePath))
                TolqFile.Delete(data.absolutePath);
        }
        else if (data.IsFolder())
        {
            if (!TolqDirectory.Exists(data.absolutePath))
                return;
            if (IsProtectedFolder(data.absolutePath))
            {
                Debug.LogLevel2(kProtectedFolder);
                return;
            }
            TolqTagCache.RemoveUnder(data.absolutePath);
            TolqDirectory.Delete(data.absolutePath, true);
        }
    }

    // The root, and every folder that holds the save folder: an absolute
    // identifier or a platform without a save folder could name them.
    static bool IsProtectedFolder(string path)
    {
        string target = FullFolder(path);
        if (target.Length == 0 || target == "/")
            return true;
        string saveFolder = TolqFilenameData.DefaultFolder;
        if (string.IsNullOrEmpty(saveFolder))
            return false;
        return FullFolder(saveFolder).StartsWith(target + "/", StringComparison.Ordinal);
    }

    static string FullFolder(string path)
    {
        if (string.IsNullOrEmpty(path))
            return "";
        string full = Path.GetFullPath(path).Replace('\\', '/');
        while (full.Length > 1 && full[full.Length - 1] == '/')
            full = full.Substring(0, full.Length - 1);
        return full;
    }

    // ---- renaming

    public static void Rename(TolqSettings oldSettings, TolqSettings newSettings)
    {
        TolqFilenameData from = oldSettings.filenameData;
        TolqFilenameData to = newSettings.filenameData;
        if (from.refused || to.refused)
            return;
        if (oldSettings.saveLocation == TolqLocation.Resources)
            Debug.LogLevel2(kRenameInResources);
        if (from.HasTag())
        {
            RenameTag(oldSettings, newSettings.tag);
            return;
        }
        switch (oldSettings.saveLocation)
        {
            case TolqLocation.PlayerPrefs:
                if (from.IsFile())
                    MovePreference(from, to);
                else if (from.IsFolder())
                    Debug.LogLevel2(kRenamePrefsFolder);
                return;
            case TolqLocation.File:
                MovePath(oldSettings, newSettings);
                return;
        }
    }

    // An absent tag leaves the save as it was: nothing is stored.
    static void RenameTag(TolqSettings settings, string newTag)
    {
        if (!StoredSaveExists(settings) || !TagExists(settings))
            return;
        using (TolqWriter writer = TolqWriter.Create(settings))
        {
            if (writer.Rename(settings.tag, newTag))
                writer.Save(false);
        }
    }

    static void MovePreference(TolqFilenameData from, TolqFilenameData to)
    {
        if (!PlayerPrefs.HasKey(from.relativePath))
            return;
        string text = PlayerPrefs.GetString(from.relativePath, "");
        PlayerPrefs.DeleteKey(from.relativePath);
        PlayerPrefs.SetStringOrThrow(to.relativePath, text);
        TolqTagCache.Remove(from.absolutePath);
        TolqTagCache.Remove(to.absolutePath);
    }

    // Both paths' tag indexes go: the old one names nothing any more, and a
    // file moved over the new path has another layout.
    public static void MovePath(TolqSettings oldSettings, TolqSettings newSettings)
    {
        TolqFilenameData from = oldSettings.filenameData;
        TolqFilenameData to = newSettings.filenameData;
        if (from.IsFile())
        {
            if (!TolqFile.Exists(from.absolutePath))
                return;
            if (!TolqDirectory.Exists(to.FolderPath))
                TolqDirectory.CreateDirectory(to.FolderPath);
            TolqFile.Move(from.absolutePath, to.absolutePath);
            TolqTagCache.Remove(from.absolutePath);
            TolqTagCache.Remove(to.absolutePath);
        }
        else if (from.IsFolder())
        {
            if (!TolqDirectory.Exists(from.absolutePath))
                return;
            // Moving a folder that holds the save folder takes the save folder
            // away as surely as deleting it.
            if (IsProtectedFolder(from.FolderPath))
            {
                Debug.LogLevel2(kProtectedFolderMove);
                return;
            }
            TolqDirectory.Move(from.FolderPath, to.FolderPath);
            TolqTagCache.RemoveUnder(from.FolderPath);
            TolqTagCache.RemoveUnder(to.FolderPath);
        }
    }

    // ---- listings

    public static string[] GetFiles(TolqSettings settings) { return GetFiles(settings, kMatchAll); }

    public static string[] GetFiles(TolqSettings settings, string searchPattern)
    {
        if (settings.filenameData.refused)
            return new string[0];
        CheckListing(settings, kFilesOutsideDisk, kFilesOfNonFolder);
        return BareNames(TolqDirectory.GetFiles(settings.filenameData.FolderPath, searchPattern));
    }

    public static string[] GetFolders(TolqSettings settings)
    {
        if (settings.filenameData.refused)
            return new string[0];
        CheckListing(settings, kFoldersOutsideDisk, kFoldersOfNonFolder);
        return BareNames(TolqDirectory.GetDirectories(settings.filenameData.FolderPath));
    }

    static void CheckListing(TolqSettings settings, string outsideDisk, string notFolder)
    {
        if (settings.saveLocation == TolqLocation.Resources || settings.saveLocation == TolqLocation.PlayerPrefs)
            Debug.LogLevel2(outsideDisk);
        if (!settings.filenameData.IsFolder())
            Debug.LogLevel2(notFolder);
    }

    // Cut after the last separator of either kind, in the platform's order.
    static string[] BareNames(string[] paths)
    {
        string[] names = new string[paths.Length];
        for (int i = 0; i < paths.Length; i++)
        {
            string path = paths[i];
            names[i] = path.Substring(path.LastIndexOfAny(new[] { '/', '\\' }) + 1);
        }
        return names;
    }

    public static string[] GetTags(TolqSettings settings)
    {
        if (settings.filenameData.refused)
            return new string[0];
        using (TolqReader reader = TolqReader.Create(settings))
            return reader.GetTags();
    }

    public static void CreateFolder(string path) { TolqDirectory.CreateDirectory(path); }
}
