// Logs the plug-in's purchase callback under a prefix of its own.
using QortaEngine;

public class PluginCallbackLog2 : MonoBehaviour
{
    public void OnPluginPurchase(string text) { Debug.LogMessage(PluginTestTexts.PurchasePrefix + text); }
}
