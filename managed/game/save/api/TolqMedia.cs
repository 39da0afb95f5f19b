// Images and sounds as whole files: a texture saved as PNG bytes, a file of
// image bytes loaded into a new texture, and a sound file loaded into a clip
// through the engine's web loader. The warnings about unsuitable extensions
// and platforms never stop the operation.
using QortaEngine;

public static partial class Tolq
{
    const string kPngExtension = ".png";
    const string kMp3Extension = ".mp3";
    const string kOggExtension = ".ogg";
    const string kLocalFileScheme = "file://";
    const string kNotPng = "Tolq.SaveImage writes PNG bytes, but the file name does not end in .png: ";
    const string kNoImageFiles = "Tolq.LoadImage and Tolq.LoadAudio read files, which this platform does not give them.";
    const string kNotImage = "Tolq.LoadImage reads PNG or JPEG files, but the file name ends otherwise: ";
    const string kNoMp3 = "Tolq.LoadAudio: MP3 files do not play on this platform: ";
    const string kNoOgg = "Tolq.LoadAudio: Ogg Vorbis files do not play on this platform: ";

    public static void SaveImage(Texture2D texture, string identifier) { StoreImage(texture, ForIdentifier(identifier)); }
    public static void SaveImage(Texture2D texture, string identifier, TolqSettings settings)
    {
        StoreImage(texture, ForCopy(identifier, settings));
    }

    static void StoreImage(Texture2D texture, TolqSettings settings)
    {
        string extension = (settings.filenameData.extension ?? "").ToLower();
        if (extension != kPngExtension)
            Debug.LogLevel2(kNotPng + settings.filenameData.identifier);
        StoreRaw(texture.EncodeToPNG(), settings);
    }

    public static Texture2D LoadImage(string identifier) { return LoadImageFile(ForIdentifierOnFilePlatform(identifier)); }
    public static Texture2D LoadImage(string identifier, TolqSettings settings)
    {
        WarnWithoutFiles();
        return LoadImageFile(ForCopy(identifier, settings));
    }

    // A new texture holding the decoded image; the engine's image loading
    // decides what bytes it cannot decode leave in it.
    public static Texture2D LoadImage(byte[] bytes)
    {
        Texture2D texture = new Texture2D(1, 1);
        texture.LoadImage(bytes);
        return texture;
    }

    static Texture2D LoadImageFile(TolqSettings settings)
    {
        if (!settings.HasImageExtension())
            Debug.LogLevel2(kNotImage + settings.filenameData.identifier);
        return LoadImage(LoadRaw(settings));
    }

    // The clip of a local-file request for the save's absolute path, waited
    // for here: the call returns when the engine has read the file.
    public static AudioClip LoadAudio(string identifier) { return LoadAudioFile(ForIdentifierOnFilePlatform(identifier)); }
    public static AudioClip LoadAudio(string identifier, TolqSettings settings)
    {
        WarnWithoutFiles();
        return LoadAudioFile(ForCopy(identifier, settings));
    }

    static AudioClip LoadAudioFile(TolqSettings settings)
    {
        string extension = (settings.filenameData.extension ?? "").ToLower();
        int platform = Application.platform;
        if (extension == kMp3Extension && (platform == 2 || platform == 1))
            Debug.LogLevel2(kNoMp3 + settings.filenameData.identifier);
        else if (extension == kOggExtension && (platform == 8 || platform == 11))
            Debug.LogLevel2(kNoOgg + settings.filenameData.identifier);
        // The request goes once the clip holds the file: left to the collector,
        // its download would stay with the engine until a collection ran.
        using (WWW request = new WWW(kLocalFileScheme + settings.filenameData.absolutePath))
        {
            AudioClip clip = request.GetAudioClip(true, false, AudioType.UNKNOWN);
            while (!request.isDone)
            {
            }
            return clip;
        }
    }

    static TolqSettings ForIdentifierOnFilePlatform(string identifier)
    {
        WarnWithoutFiles();
        return ForIdentifier(identifier);
    }

    static void WarnWithoutFiles()
    {
        int platform = Application.platform;
        if (platform == 5 || platform == 3)
            Debug.LogLevel2(kNoImageFiles);
    }
}
