// Turns taps into the catcher's moves: a tap on a free creature sends the
// catcher to it and has it caught; a tap on a caught one queues it, and the
// catcher dashes to the queued creatures one after another. A quarter second
// into each dash the creature goes back to the spawner's pool; until then it
// is still caught on the field, but a tap on it is not another catch (the
// dash it already had scores it).
using System.Collections;
using System.Collections.Generic;
using QortaEngine;

public class CatchController : MonoBehaviour
{
    const string kDuplicate = "CatchController: a second catch controller in the scene is removed.";
    public const string TapSound = "tap";
    const float kReleaseAfter = 0.25f;

    public CreaturesResponseController catcher;
    public CreatureSpawnController spawner;
    public StageCelebration celebration;
    public List<CreaturesResponseController> queue = new List<CreaturesResponseController>();
    readonly HashSet<CreaturesResponseController> releasing = new HashSet<CreaturesResponseController>();

    static CatchController s_Instance;
    public static CatchController Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        CreaturesResponseController.Tapped += OnCreatureTapped;
        CreaturesResponseController.PoppedAt += OnPopped;
        GameDirector.StageChanged += OnStageChanged;
    }

    void OnDestroy()
    {
        CreaturesResponseController.Tapped -= OnCreatureTapped;
        CreaturesResponseController.PoppedAt -= OnPopped;
        GameDirector.StageChanged -= OnStageChanged;
    }

    void OnPopped(Vector3 position) { ProcessQueue(); }

    void OnStageChanged(int stage)
    {
        if (celebration != null)
            celebration.Play();
    }

    void Update()
    {
        if (queue.Count > 0 && catcher != null && !catcher.Busy)
            ProcessQueue();
    }

    // Nothing on the field reacts while a panel, the popup, a story or the
    // celebration is in front of it.
    public static bool CanAct()
    {
        StageInfoController info = StageInfoController.Instance;
        if (info != null && info.IsShown)
            return false;
        MessagePopup popup = MessagePopup.Instance;
        if (popup != null && popup.IsShown())
            return false;
        StageCelebration celebrating = StageCelebration.Instance;
        if (celebrating != null && celebrating.IsPlaying())
            return false;
        CrossPromoController promo = CrossPromoController.Instance;
        if (promo != null && !promo.IsNotExpanded)
            return false;
        StoryController story = StoryController.Instance;
        if (story != null && !story.IsIdle())
            return false;
        return true;
    }

    public void OnCreatureTapped(CreaturesResponseController creature)
    {
        if (creature == null || catcher == null || !CanAct())
            return;
        if (creature.State != CreaturesResponseController.StateCaught)
        {
            if (queue.Count != 0)
                return;
            ClipLibrary.PlaySound(TapSound);
            CatchCreature(creature);
            MoveCatcherTo(creature.transform.localPosition);
            return;
        }
        if (releasing.Contains(creature))
            return;
        if (!queue.Contains(creature))
            queue.Add(creature);
        ProcessQueue();
    }

    public void ProcessQueue()
    {
        if (catcher == null || catcher.Busy)
            return;
        if (queue.Count == 0)
        {
            catcher.IdleBriefly();
            return;
        }
        CreaturesResponseController next = queue[0];
        queue.RemoveAt(0);
        if (next == null)
            return;
        catcher.DashTo(next.transform.localPosition);
        releasing.Add(next);
        RunCoroutine(ReleaseAfterDash(next));
    }

    IEnumerator ReleaseAfterDash(CreaturesResponseController creature)
    {
        yield return new WaitForSeconds(kReleaseAfter);
        releasing.Remove(creature);
        if (creature == null)
            yield break;
        creature.Despawn();
        if (spawner != null)
            spawner.ReturnToPool(creature.gameObject);
    }

    public void MoveCatcherTo(Vector3 position)
    {
        catcher.Stop();
        catcher.ApproachPoint(position);
    }

    public void CatchCreature(CreaturesResponseController creature)
    {
        creature.GetCaughtBy(catcher.transform.localPosition);
    }

    public void SetCatcherFast(bool fast)
    {
        if (catcher != null)
            catcher.fastMode = fast;
    }
}
