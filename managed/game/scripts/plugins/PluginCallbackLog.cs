// Logs the plug-in's callbacks, each under a prefix of its own.
using QortaEngine;

public class PluginCallbackLog : MonoBehaviour
{
    public void OnPluginReady(string text) { Debug.LogMessage(PluginTestTexts.ReadyPrefix + text); }
    public void OnPluginMessage(string text) { Debug.LogMessage(PluginTestTexts.MessagePrefix + text); }
    public void OnPluginFailed(string text) { Debug.LogMessage(PluginTestTexts.FailedPrefix + text); }
}
