// The player's bonus counter and the timed bonus mode. The counter is the
// saved record's bonus points, saved at every change. The mode spawns a burst,
// runs the spawner at the director's bonus interval with the catcher in fast
// mode and the bonus music, and ends by itself after the director's bonus
// duration.
using System;
using QortaEngine;

public class BonusModeController : MonoBehaviour
{
    const string kEndBonus = "EndBonus";
    const int kBurstSize = 3;
    const string kDuplicate = "BonusModeController: a second controller is removed.";
    const string kStarted = "BonusModeController: the bonus mode starts";
    const string kEnded = "BonusModeController: the bonus mode ends";

    static BonusModeController s_Instance;
    public static BonusModeController Instance { get { return s_Instance; } }

    public static event Action CounterChanged;
    public static event Action BonusStarted;
    public static event Action BonusEnded;

    public bool isActive { get; set; }

    static void Raise(Action handlers)
    {
        if (handlers != null)
            handlers();
    }

    // Only this behaviour goes: its game object may carry others.
    void Awake()
    {
        if (FindObjectsOfType(typeof(BonusModeController)).Length > 1)
        {
            Debug.LogLevel1(kDuplicate);
            DestroyImmediateDefault(this);
            return;
        }
        s_Instance = this;
    }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    public void StartBonus()
    {
        Debug.LogMessage(kStarted);
        CreatureSpawnController spawner = CreatureSpawnController.Instance;
        GameDirector director = GameDirector.Instance;
        RunCoroutine(spawner.SpawnBurst(kBurstSize));
        spawner.SetSpawnInterval(director.bonusSpawnInterval);
        CatchController.Instance.SetCatcherFast(true);
        ResetCounter();
        isActive = true;
        Raise(BonusStarted);
        ClipLibrary.PlaySecondMusic();
        // A start while the mode runs begins it anew: the earlier end would
        // cut the new one short.
        CancelInvoke(kEndBonus);
        Invoke(kEndBonus, director.bonusDuration);
    }

    public void EndBonus()
    {
        Debug.LogMessage(kEnded);
        CreatureSpawnController.Instance.SetSpawnInterval(GameDirector.Instance.normalSpawnInterval);
        CatchController.Instance.SetCatcherFast(false);
        isActive = false;
        Raise(BonusEnded);
        ClipLibrary.PlayFirstMusic();
    }

    // A damaged record's negative count counts as none, so that charging can
    // fill the gauge again; a count at the top of the range stays there.
    public static void AddToCounter(int n)
    {
        PlayerSaveData data = SaveDataController.Instance.data;
        long charged = Math.Max(0, data.bonusPoints) + (long)n;
        data.bonusPoints = (int)Math.Min(Math.Max(charged, 0L), int.MaxValue);
        SaveDataController.Instance.Save();
        Raise(CounterChanged);
    }

    public static void AddOne() { AddToCounter(1); }

    public static void ResetCounter()
    {
        SaveDataController.Instance.data.bonusPoints = 0;
        SaveDataController.Instance.Save();
    }

    // Online but unable to fetch (an ad on its way or on screen), the ad's own
    // events bring the gauge back; offline nothing would, so the player is
    // told and the gauge made ready again.
    public static void TryRewardedVideo()
    {
        AdController ads = AdController.Instance();
        if (ads != null && ads.CanFetch())
        {
            ads.FetchRewardedAfter(0f, true);
            return;
        }
        if (Application.internetReachability != 0)
            return;
        if (ads != null && !ads.IsIdle())
            return;
        GameDirector.Instance.ShowAdFailedNotice();
        BonusGaugeButton gauge = BonusGaugeButton.Instance;
        if (gauge != null)
            gauge.SetReadyTint(true);
    }
}
