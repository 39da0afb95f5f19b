// The title scene's web-cam quad: the first camera on a WebCamTexture shown
// by the quad's material, from the first frame a camera is there (the
// device may list it only after start-up). Until then the quad stays white.
using QortaEngine;

public class DemoWebCamQuad : MonoBehaviour
{
    WebCamTexture m_Camera;

    void Update()
    {
        if (m_Camera != null)
            return;
        WebCamDevice[] devices = WebCamTexture.devices;
        if (devices.Length == 0)
            return;
        m_Camera = new WebCamTexture(devices[0].name, 64, 48, 30);
        FindComponentTyped<Renderer>().material.fixedNameTexture = m_Camera;
        m_Camera.Play();
        Debug.LogMessage("DemoWebCamQuad plays " + m_Camera.deviceName + ": " + m_Camera.isPlaying);
    }

    void OnDestroy()
    {
        if (m_Camera != null)
            m_Camera.Stop();
    }
}
