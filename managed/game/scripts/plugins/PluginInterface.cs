// The interface of the device plug-in the test scenes exercise. The plug-in
// has no build for this platform: every operation does nothing and every
// query answers false, zero or null.
public static class PluginInterface
{
    public static void Initialise(string key) {}
    public static void ShowMessage(string title, string text) {}
    public static void Schedule(string name, int seconds) {}
    public static void Send(string[] values) {}
    public static bool IsAvailable() { return false; }
    public static int PendingCount() { return 0; }
    public static string LastResult() { return null; }
}

public static class PluginInterfaceStore
{
    public static void Purchase(string productId) {}
    public static void Restore() {}
    public static bool CanPurchase() { return false; }
    public static string[] ProductIds() { return null; }
}

// The plug-in's singleton, made on first use.
public sealed class PluginInterfaceSession
{
    static PluginInterfaceSession s_Instance;

    PluginInterfaceSession() {}

    public static PluginInterfaceSession Instance
    {
        get
        {
            if (s_Instance == null)
                s_Instance = new PluginInterfaceSession();
            return s_Instance;
        }
    }

    public void Begin(string name) {}
    public void End(string name) {}
    public bool IsRunning() { return false; }
    public float Elapsed() { return 0f; }
}

// Texts the plug-in hands back in one answer.
public sealed class PluginInterfaceTexts
{
    public string[] texts = new string[0];
}
