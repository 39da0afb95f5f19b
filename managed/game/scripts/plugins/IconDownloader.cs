// The promotion panel's helpers for promoted applications: cache keys of their
// icons, whether an application is installed, and launching it. Icon addresses
// come from server data: only https ones (loopback excepted) may be fetched,
// and a cache key is the prefix and the hex SHA-1 of the address, so no part
// of an address reaches the save kit's identifiers.
// The icon download itself and its readable copy wait for the engine's
// texture reads.
using System;
using System.Security.Cryptography;
using System.Text;
using QortaEngine;

public class IconDownloader
{
    const string kSchemeSuffix = "://";

    public string keyPrefix = "QVIcon_";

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
