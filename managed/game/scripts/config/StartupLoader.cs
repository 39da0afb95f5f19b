// The start-up scene's last step: the back-end client gets the active
// configuration's credentials, the remote game-data check starts, and the
// variant's play scene loads in the background. The scene is resolved first,
// so a variant the build does not know stops start-up before anything starts.
using QortaEngine;

public class StartupLoader : MonoBehaviour
{
    const string kNoConfiguration = "StartupLoader: no active configuration; start-up stops.";
    const string kNoRemoteData = "StartupLoader: no remote data controller; the game data is not checked.";
    const string kLoading = "StartupLoader: loading ";

    void Start()
    {
        AppConfig config = AppConfigHolder.ActiveConfig();
        if (config == null)
            AppConfigHolder.Stop(kNoConfiguration);
        string scene = VariantSettingsTable.GetSceneName(config.identifier);

        ParseRestClient.Instance.SetCredentials(config.backendAppId, config.backendApiKey);
        RemoteDataController remote = RemoteDataController.Instance();
        if (remote != null)
            remote.StartCheck();
        else
            Debug.LogLevel1(kNoRemoteData);
        Debug.LogMessage(kLoading + scene);
        Application.LoadLevelInBackgroundByName(scene);
    }
}
