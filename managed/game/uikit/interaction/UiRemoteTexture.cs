// The example remote image: the texture widget on this object shows a picture
// downloaded from an address, at its pixel size. The address may come from
// server data: only https is fetched (http to loopback for local servers),
// bodies past 4 MiB and images past the texture size limit are refused before
// decoding, and a body that does not decode leaves the widget as it was.
using System;
using System.Collections;
using QortaEngine;
using Object = QortaEngine.Object;

public class UiRemoteTexture : MonoBehaviour
{
    public const int MaxBytes = 4 * 1024 * 1024;
    // The limit where the device reports none (no graphics device yet).
    const int FallbackTextureLimit = 4096;

    public string imageUrl = UiLiterals.RemoteTextureDefaultUrl;
    [NonSerialized] public Texture2D loadedTexture;
    // Set once the download was shown, refused or failed.
    [NonSerialized] public bool finished;
    // The download while it runs: an object that goes first cancels it.
    WWW m_Request;

    IEnumerator Start()
    {
        if (!IsFetchableUrl(imageUrl))
        {
            Debug.LogLevel1(UiLiterals.RemoteTextureRefusedAddress);
            finished = true;
            yield break;
        }
        WWW request = m_Request = new WWW(imageUrl);
        yield return request;
        try
        {
            loadedTexture = Decode(request.error == null ? request.bytes : null);
            if (loadedTexture)
            {
                UITextureWidget widget = FindComponentTyped<UITextureWidget>();
                if (widget != null)
                {
                    widget.texture = loadedTexture;
                    widget.SnapToPixels();
                }
            }
        }
        finally
        {
            m_Request = null;
            request.Dispose();
            finished = true;
        }
    }

    void OnDestroy()
    {
        // The coroutine ends with its object, before its own clean-up runs.
        if (m_Request != null)
        {
            m_Request.Dispose();
            m_Request = null;
        }
        if (loadedTexture)
            Object.DestroyImmediateDefault(loadedTexture);
    }

    public static bool IsFetchableUrl(string url)
    {
        Uri uri;
        if (string.IsNullOrEmpty(url) || !Uri.TryCreate(url, UriKind.Absolute, out uri))
            return false;
        return uri.Scheme == Uri.UriSchemeHttps || (uri.Scheme == Uri.UriSchemeHttp && uri.IsLoopback);
    }

    // A texture of the bytes, or null (logged) when they are too many, name
    // an image past the limit, or do not decode.
    public static Texture2D Decode(byte[] bytes)
    {
        if (bytes == null || bytes.Length == 0)
            return null;
        int width, height;
        int limit = SystemInfo.maxTextureSize > 0 ? SystemInfo.maxTextureSize : FallbackTextureLimit;
        if (bytes.Length > MaxBytes || !UiImageHeader.TryReadSize(bytes, out width, out height) || width <= 0 || height <= 0 ||
            width > limit || height > limit)
        {
            Debug.LogLevel1(UiLiterals.RemoteTextureRefusedImage);
            return null;
        }
        Texture2D texture = new Texture2D(2, 2);
        if (!texture.LoadImage(bytes) || texture.width != width || texture.height != height)
        {
            Object.DestroyImmediateDefault(texture);
            Debug.LogLevel1(UiLiterals.RemoteTextureRefusedImage);
            return null;
        }
        return texture;
    }
}
