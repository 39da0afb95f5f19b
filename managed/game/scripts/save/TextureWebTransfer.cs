// Moves the main texture of this object's renderer through the save kit's web
// transfer: on start it uploads the texture to the server script, or
// downloads the stored one onto the material and then deletes it there. The
// server address, user name and password are deployment data: fields left
// empty take the active configuration's (empty by default). No log line holds
// the password.
using System.Collections;
using QortaEngine;

public class TextureWebTransfer : MonoBehaviour
{
    const string kNoTexture = "TextureWebTransfer: the renderer's material has no main texture to upload.";
    const string kNoMaterial = "TextureWebTransfer: the renderer has no material for the downloaded texture.";
    public const string Uploaded = "TextureWebTransfer: the texture was uploaded to the server script.";
    public const string Downloaded = "TextureWebTransfer: the texture was downloaded and removed from the server.";

    public string url = "";
    public string webFilename = "texture.tolq";
    // The tag of the texture inside the web file; it hides the component's object tag on this class.
    public new string tag = "mainTexture";
    public string webUsername = "";
    public string webPassword = "";
    public bool download = false;
    // Set once this start's transfer ended, whatever its outcome.
    [System.NonSerialized] public bool finished;

    void Start()
    {
        AppConfig config = AppConfigHolder.ActiveConfig();
        if (config != null)
        {
            if (string.IsNullOrEmpty(url))
                url = config.saveWebUrl ?? "";
            if (string.IsNullOrEmpty(webUsername))
                webUsername = config.saveWebUsername ?? "";
            if (string.IsNullOrEmpty(webPassword))
                webPassword = config.saveWebPassword ?? "";
        }
        if (download)
        {
            RunCoroutine(DownloadRoutine());
            return;
        }
        Texture2D texture = GetTexture();
        if (texture == null)
        {
            Debug.LogLevel2(kNoTexture);
            finished = true;
            return;
        }
        RunCoroutine(UploadRoutine(texture));
    }

    public TolqSettings BuildSettings()
    {
        TolqSettings settings = new TolqSettings();
        settings.webFilename = webFilename;
        settings.tag = tag;
        settings.webUsername = webUsername;
        settings.webPassword = webPassword;
        return settings;
    }

    public Texture2D GetTexture()
    {
        Material material = FindComponentTyped<Renderer>().material;
        if (material == null || material.fixedNameTexture == null)
            return null;
        return material.fixedNameTexture as Texture2D;
    }

    public void SetTexture(Texture2D texture)
    {
        Material material = FindComponentTyped<Renderer>().material;
        if (material == null)
        {
            Debug.LogLevel2(kNoMaterial);
            return;
        }
        material.fixedNameTexture = texture;
    }

    static void LogFailure(TolqWeb web) { Debug.LogLevel2(web.errorCode + ":" + web.errorMessage); }

    // A routine is done with its request once it read the outcome: its
    // connection goes back now rather than at collection.
    static void Release(TolqWeb web)
    {
        if (web.request != null)
            web.request.Dispose();
    }

    IEnumerator UploadRoutine(Texture2D texture)
    {
        TolqWeb web = new TolqWeb(url, BuildSettings());
        yield return RunCoroutine(web.Upload(texture));
        if (web.isError)
            LogFailure(web);
        else
            Debug.LogMessage(Uploaded);
        Release(web);
        finished = true;
    }

    IEnumerator DownloadRoutine()
    {
        TolqWeb web = new TolqWeb(url, BuildSettings());
        yield return RunCoroutine(web.Download());
        if (web.isError)
        {
            // Nothing stored under the name is no failure worth a line.
            if (web.errorCode != TolqWeb.NotFoundCode)
                LogFailure(web);
            Release(web);
            finished = true;
            yield break;
        }
        SetTexture(web.Load<Texture2D>(tag));
        Release(web);
        yield return RunCoroutine(DeleteRoutine());
        Debug.LogMessage(Downloaded);
        finished = true;
    }

    IEnumerator DeleteRoutine()
    {
        TolqWeb web = new TolqWeb(url, BuildSettings());
        yield return RunCoroutine(web.Delete());
        if (web.isError)
            LogFailure(web);
        Release(web);
    }
}
