// Asks the back end at start-up for newer game data for this application and
// version (a record of the exact version, else the version-less fallback),
// takes it when it is newer, and announces the outcome, a failed query too.
using System;
using System.Collections.Generic;
using System.Globalization;
using QortaEngine;

public class RemoteDataController : MonoBehaviour
{
    public const string GameDataClass = "GameDatas";
    public const string AppField = "appId";
    public const string VersionField = "appVersion";
    public const string DataField = "xmlString";
    public const string DebugField = "debug";
    public const string GrantClass = "PendingGrant";
    public const string RecipientField = "receiver";
    public const string ClaimField = "claimedAtX";
    public const string AmountField = "amount";
    const string kDuplicate = "RemoteDataController: a second controller in the scene is removed.";

    public static RemoteDataController instance;
    public static bool grantsRequested;
    public static event Action<bool> OnDataChecked;
    public static event Action OnOffline;
    public static event Action<int> OnGrantReceived;

    public static RemoteDataController Instance() { return instance; }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        instance = this;
        DontDestroyOnLoad(gameObject);
    }

    public void StartCheck()
    {
        if (Application.internetReachability == 0)
        {
            Debug.LogLevel1("RemoteDataController: offline, the game data is not checked");
            if (OnOffline != null)
                OnOffline();
            return;
        }
        Debug.LogMessage("RemoteDataController: checking the game data");
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters[AppField] = AppConfigHolder.ActiveConfig().identifier;
        BackendRequestRunner.Instance().Query(GameDataClass, parameters, OnCheckResult);
    }

    void OnCheckResult(bool ok, ParseInstance[] results)
    {
        if (!ok)
            Debug.LogLevel1("RemoteDataController: the game data query failed");
        else if (results == null)
        {
            Debug.LogLevel1("RemoteDataController: the game data query gave nothing");
            ok = false;
        }
        else
            ok = Compare(results);
        if (OnDataChecked != null)
            OnDataChecked(ok);
    }

    bool Compare(ParseInstance[] results)
    {
        Debug.LogMessage("RemoteDataController: " + results.Length + " game data records");
        GameDataHolder holder = GameDataHolder.Instance();
        int current = holder.GetData().version;
        string wanted = AppConfigHolder.ActiveConfig().version;
        AppConfigHolder configs = AppConfigHolder.Instance();
        bool debug = configs != null && configs.debugOnly;
        GameData match = null, fallback = null;
        bool matched = false;
        foreach (ParseInstance record in results)
        {
            if (record == null)
                continue;
            object flag = record.data[DebugField];
            if ((flag is bool ? (bool)flag : false) != debug)
                continue;
            string version = record.data[VersionField] as string;
            string xml = record.data[DataField] as string;
            if (version == "")
                fallback = xml != null ? SaveHelper.DeserializeXml<GameData>(xml) : null;
            else if (version == wanted)
            {
                matched = true;
                match = xml != null ? SaveHelper.DeserializeXml<GameData>(xml) : null;
                break;
            }
        }
        if (matched)
        {
            if (match == null)
            {
                Debug.LogLevel1("RemoteDataController: the game data of version " + wanted + " cannot be read");
                return false;
            }
            Take(holder, current, match);
            return true;
        }
        if (fallback != null)
        {
            Take(holder, current, fallback);
            return true;
        }
        Debug.LogLevel1("RemoteDataController: no game data for this version");
        return false;
    }

    static void Take(GameDataHolder holder, int current, GameData data)
    {
        if (current < data.version)
        {
            Debug.LogMessage("RemoteDataController: newer game data " + data.version);
            holder.ApplyUpdate(data);
        }
        else
        {
            Debug.LogMessage("RemoteDataController: the game data is current");
        }
    }

    public void StartGrantRequests()
    {
        grantsRequested = true;
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters[RecipientField] = "";
        parameters[ClaimField] = "";
        BackendRequestRunner.Instance().Query(GrantClass, parameters, OnGrantsResult);
    }

    void OnGrantsResult(bool ok, ParseInstance[] results)
    {
        if (!ok)
            return;
        Debug.LogMessage("RemoteDataController: " + results.Length + " grants");
        foreach (ParseInstance grant in results)
        {
            if (grant == null)
                continue;
            Debug.LogMessage("RemoteDataController: grant claimed at " + grant.data[ClaimField]);
            Dictionary<string, string> claim = new Dictionary<string, string>();
            claim[ClaimField] = DateTime.UtcNow.ToString("G", CultureInfo.InvariantCulture);
            BackendRequestRunner.Instance().UpdateObject(grant, claim, OnGrantClaimed);
        }
    }

    void OnGrantClaimed(bool ok, ParseInstance grant)
    {
        if (!ok)
            return;
        int amount = Convert.ToInt32(grant.data[AmountField], CultureInfo.InvariantCulture);
        if (OnGrantReceived != null)
            OnGrantReceived(amount);
        Debug.LogMessage("RemoteDataController: granted " + amount);
    }
}
