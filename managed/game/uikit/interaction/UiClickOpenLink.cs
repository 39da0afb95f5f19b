// The example link label: a click on a link of the text widget on this object
// opens its target in the system browser. Link targets may come from chat or
// server text, so only absolute http and https addresses are opened.
using System;
using QortaEngine;

public class UiClickOpenLink : MonoBehaviour
{
    void OnUiClick()
    {
        UITextWidget label = FindComponentTyped<UITextWidget>();
        if (label == null)
            return;
        string url = label.LinkAt(UICamera.lastHitWorldPos);
        if (string.IsNullOrEmpty(url))
            return;
        if (!IsOpenableLink(url))
        {
            Debug.LogLevel1(UiLiterals.LinkRefused);
            return;
        }
        Application.OpenURL(url);
    }

    public static bool IsOpenableLink(string url)
    {
        Uri uri;
        if (string.IsNullOrEmpty(url) || !Uri.TryCreate(url, UriKind.Absolute, out uri))
            return false;
        return uri.Scheme == Uri.UriSchemeHttp || uri.Scheme == Uri.UriSchemeHttps;
    }
}
