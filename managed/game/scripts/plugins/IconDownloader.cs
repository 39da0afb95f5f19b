// The promotion panel's helpers for promoted applications: cache keys of their
// icons, whether an application is installed, and launching it. Icon addresses
// come from server data: only https ones (loopback excepted) may be fetched,
// and a cache key is the prefix and the hex SHA-1 of the address, so no part
// of an address reaches the save kit's identifiers. A downloaded icon is
// cached in the save kit under its key and served from there afterwards.
using System;
using System.Collections;
using System.Security.Cryptography;
using System.Text;
using QortaEngine;

public class IconDownloader
{
    const string kSchemeSuffix = "://";

    const string kDownloadFailed = "IconDownloader: an icon could not be downloaded: ";
    const string kRefusedAddress = "IconDownloader: an icon address that is not https was not fetched.";
    const string kCacheFailed = "IconDownloader: an icon could not be cached: ";
    const string kCacheUnreadable = "IconDownloader: a cached icon could not be read and is downloaded again: ";

    public delegate void IconLoadedHandler(QVUnitData app, Texture2D texture, bool large);

    public string keyPrefix = "QVIcon_";

    public static event IconLoadedHandler OnIconLoaded;

    static IconDownloader s_Instance;

    public static IconDownloader Instance()
    {
        if (s_Instance == null)
            s_Instance = new IconDownloader();
        return s_Instance;
    }

    public string MakeIconKey(QVUnitData app, bool large)
    {
        string url = (large ? app.largeIconUrl : app.iconUrl) ?? "";
        using (SHA1 sha = SHA1.Create())
        {
            byte[] digest = sha.ComputeHash(Encoding.UTF8.GetBytes(url));
            return keyPrefix + BitConverter.ToString(digest).Replace("-", "").ToLowerInvariant();
        }
    }

    // The cached icon when there is one, otherwise the download, cached for
    // the next request. A readable copy goes to the listeners. A failed
    // download or a refused address raises no event and stores nothing, so
    // the next request tries again; a cached icon that cannot be read is
    // dropped and downloaded again.
    public IEnumerator DownloadIconRoutine(QVUnitData app, bool large)
    {
        string key = MakeIconKey(app, large);
        Texture2D cached = LoadCached(key);
        if (cached != null)
        {
            Raise(app, MakeReadableCopy(cached), large);
            yield break;
        }
        string url = large ? app.largeIconUrl : app.iconUrl;
        if (!IsAllowedIconUrl(url))
        {
            Debug.LogLevel1(kRefusedAddress);
            yield break;
        }
        using (WWW www = new WWW(url))
        {
            yield return www;
            if (!string.IsNullOrEmpty(www.error))
            {
                Debug.LogLevel1(kDownloadFailed + www.error);
                yield break;
            }
            Texture2D copy = MakeReadableCopy(www.texture);
            Raise(app, copy, large);
            try
            {
                Tolq.Save(copy, key, SaveHelper.settings);
            }
            catch (Exception error)
            {
                Debug.LogLevel1(kCacheFailed + error.Message);
            }
        }
    }

    static Texture2D LoadCached(string key)
    {
        try
        {
            if (Tolq.Exists(key, SaveHelper.settings))
                return Tolq.Load<Texture2D>(key, SaveHelper.settings);
        }
        catch (Exception error)
        {
            Debug.LogLevel1(kCacheUnreadable + error.Message);
            Tolq.Delete(key, SaveHelper.settings);
        }
        return null;
    }

    static void Raise(QVUnitData app, Texture2D texture, bool large)
    {
        IconLoadedHandler listeners = OnIconLoaded;
        if (listeners != null)
            listeners(app, texture, large);
    }

    // A copy in 32-bit colour with alpha, without mip-maps, whose pixels
    // scripts can read; the source is destroyed at once.
    public Texture2D MakeReadableCopy(Texture2D texture)
    {
        Texture2D copy = new Texture2D(texture.width, texture.height, TextureFormat.RGBA32, false);
        copy.SetPixelsMip0(texture.GetPixelsOfMip(0));
        copy.ApplyDefault();
        QortaEngine.Object.DestroyImmediateDefault(texture);
        return copy;
    }

    public static bool IsAllowedIconUrl(string url)
    {
        Uri uri;
        if (!Uri.TryCreate(url, UriKind.Absolute, out uri))
            return false;
        return uri.Scheme == Uri.UriSchemeHttps || (uri.Scheme == Uri.UriSchemeHttp && uri.IsLoopback);
    }

    const int kLargeScreenPixels = 768;

    // Large icons when the screen's width in either portrait orientation,
    // or its height in any other, exceeds 768 pixels.
    public static bool IsLargeScreen()
    {
        return IsLargeScreen(Screen.orientation, Screen.width, Screen.height);
    }

    public static bool IsLargeScreen(ScreenOrientation orientation, int width, int height)
    {
        bool portrait = orientation == ScreenOrientation.Portrait || orientation == ScreenOrientation.PortraitUpsideDown;
        return (portrait ? width : height) > kLargeScreenPixels;
    }

    public bool CanOpen(string scheme) { return UtilityPlugin.CanOpenUrl(scheme + kSchemeSuffix); }

    // False for the game's own scheme: the game does not launch itself.
    public bool Launch(string scheme)
    {
        AppConfig config = AppConfigHolder.ActiveConfig();
        if (config != null && scheme == config.ownUrlScheme)
            return false;
        Application.OpenURL(scheme + kSchemeSuffix);
        return true;
    }
}
