// One creature of the play field: an animated kit sprite moved by a position
// tween. It picks its next action at random, faces where it walks, sorts in
// depth by its height on the field and takes the look of the player's stage.
// Role 0 is an ordinary creature the spawner pools; role 1 is the catcher,
// which walks to tapped creatures, dashes to caught ones and turns into a
// silhouette while a stage-up is celebrated.
using System;
using QortaEngine;

public class CreaturesResponseController : MonoBehaviour
{
    public const int StateIdle = 0;
    public const int StateWander = 1;
    public const int StateApproach = 2;
    public const int StateCaught = 3;
    public const int StateDash = 4;

    // Sprite names are prefix_look_state_ then the frame: "cat_2_walk_1".
    public const string Separator = "_";
    public const string FirstFrameSuffix = "1";
    public const string StillSuffix = "_still";
    static readonly string[] kStateSuffixes = { "idle", "walk", "run", "held", "pop" };
    static readonly int[] kBaseFrameRates = { 1, 3, 2, 5, 1 };
    static readonly bool[] kLoops = { true, true, false, false, false };

    const string kNoAlternateAtlas = "CreaturesResponseController: the stage asks for an alternate atlas the creature does not have.";
    const string kNoAtlas = "CreaturesResponseController: the stage asks for an atlas the creature does not have.";
    const string kNoStageLooks = "CreaturesResponseController: the creature has no stage looks.";

    // Seconds of the fixed waits.
    const float kBriefIdle = 1f;
    const float kStageIdle = 2f;
    const float kAfterApproach = 0.5f;
    const float kResumeAfterPress = 0.5f;
    const float kDashDuration = 0.05f;
    const float kFinishDashAfter = 0.75f;
    const float kWanderSecondsPerUnit = 0.05f;
    const float kDepthRange = 100f;

    public new UISpriteFlipbook animation;
    public UISpriteWidget sprite;
    public UIPositionTween moveTween;
    public CreatureStageLook[] stageLooks;
    public string spritePrefix;
    public UITweenBase revealTweenA;
    public UITweenBase revealTweenB;
    public UISpriteAtlas[] atlases;
    public UISpriteAtlas[] alternateAtlases;
    public int role;
    public int lookIndex;
    public int state;
    public Vector3 wanderMin;
    public Vector3 wanderMax;
    public bool canRoam;
    public float caughtTimeout = 30f;
    public float approachDuration = 0.25f;
    public bool busy;
    public bool fastMode;
    public int fastFactor = 5;
    public float fastDuration = 0.01f;
    public Color litColor = new Color(1f, 1f, 1f, 1f);
    public Color shadowColor = new Color(0f, 0f, 0f, 1f);
    // The variant's art direction, read once at wake-up (non-zero: the
    // pictures face right); a scene without a variant table sets it here.
    public int artFacesRight;

    public static event Action<CreaturesResponseController> Tapped;
    public static event Action<Vector3> PoppedAt;
    public static event Action Released;

    Transform cachedTransform;

    public int State { get { return state; } }
    public bool Busy { get { return busy; } }

    void Awake()
    {
        cachedTransform = transform;
        // Idempotent: a scene that already wired the tween keeps one handler.
        if (moveTween != null)
            moveTween.AddFinishedCallback(OnMoveFinished);
        ReadVariantSettings();
    }

    // Without variants the creature keeps what its scene gave it. The table
    // wakes in the start-up scene and goes with it; its index stays.
    void ReadVariantSettings()
    {
        if (VariantSettingsTable.settingsByIdentifier.Count == 0)
            return;
        AppConfig config = AppConfigHolder.ActiveConfig();
        string id = config != null ? config.identifier : "";
        string prefix = VariantSettingsTable.GetCreaturePrefix(id);
        if (role == 0)
        {
            string alternate = VariantSettingsTable.GetAltCreaturePrefix(id);
            if (!string.IsNullOrEmpty(alternate))
                prefix = alternate;
        }
        spritePrefix = prefix;
        canRoam = VariantSettingsTable.GetCanRoam(id);
        artFacesRight = VariantSettingsTable.GetArtFacesRight();
    }

    void OnEnable()
    {
        if (role == 1)
        {
            ApplyStageAtlas();
            Wander();
        }
        else
        {
            ApplyStageLook();
            ChooseNextAction();
        }
        GameDirector.StageChanged += OnStageChanged;
        BonusModeController.BonusEnded += OnFastModeEnded;
        SaveDataController.Loaded += OnSaveLoaded;
        if (role == 1)
            StageCelebration.Finished += OnCelebrationFinished;
    }

    // Delayed calls outlive deactivation: a creature put away in the middle of
    // being caught would become caught, be released (raising Released) and
    // pick actions while it waits in the pool.
    void OnDisable()
    {
        CancelInvoke("BecomeCaught");
        Stop();
        GameDirector.StageChanged -= OnStageChanged;
        BonusModeController.BonusEnded -= OnFastModeEnded;
        SaveDataController.Loaded -= OnSaveLoaded;
        StageCelebration.Finished -= OnCelebrationFinished;
    }

    void Update()
    {
        if ((object)sprite == null)
            return;
        sprite.depth = DepthAt(cachedTransform.localPosition.y);
    }

    // Lower on the field draws in front: 0 at y = 0, 100 at the bottom of the
    // box, -100 at its top; the catcher one in front of a creature at its
    // height. A box with no extent on one side of 0 sorts that side at 0
    // instead of dividing by zero.
    public int DepthAt(float y)
    {
        float d = 0f;
        if (y <= 0f)
        {
            float extent = Mathf.Abs(wanderMin.y);
            if (extent > 0f)
                d = Mathf.Abs(y) / extent * kDepthRange;
        }
        else if (wanderMax.y != 0f)
        {
            d = y / wanderMax.y * -kDepthRange;
        }
        return (int)Mathf.Floor(d) + (role == 1 ? 1 : 0);
    }

    static int SavedStage()
    {
        SaveDataController save = SaveDataController.Instance;
        return save != null && save.data != null ? save.data.stage : 1;
    }

    public void SyncLookIndex() { lookIndex = SavedStage(); }

    public void ApplyStageAtlas()
    {
        lookIndex = SavedStage();
        UseAtlas(atlases, kNoAtlas);
    }

    // A stage past the table takes its last look: the table need not grow
    // with every stage the director adds.
    public void ApplyStageLook()
    {
        if (stageLooks == null || stageLooks.Length == 0)
        {
            Debug.LogLevel1(kNoStageLooks);
            return;
        }
        int stage = Mathf.ClampInt(SavedStage(), 0, stageLooks.Length - 1);
        CreatureStageLook look = stageLooks[stage];
        if (look == null)
            return;
        lookIndex = look.atlasIndex;
        if (look.useAlternate)
            UseAtlas(alternateAtlases, kNoAlternateAtlas);
        else
            UseAtlas(atlases, kNoAtlas);
    }

    // An index outside the set keeps the atlas the sprite has.
    void UseAtlas(UISpriteAtlas[] set, string missing)
    {
        if (set == null || lookIndex < 0 || lookIndex >= set.Length)
        {
            Debug.LogLevel1(missing);
            return;
        }
        if (sprite != null)
            sprite.atlas = set[lookIndex];
    }

    public void OnStageChanged(int stage)
    {
        if (role == 0)
        {
            ApplyStageLook();
            Stop();
            ChooseNextAction();
            return;
        }
        Stop();
        ResetMoveTween();
        Idle(kStageIdle);
        cachedTransform.localPosition = Vector3.zero;
        if (sprite != null)
            sprite.color = shadowColor;
    }

    // A creature of the loaded scene wakes before the director loads the
    // save, while the stage still reads 1: the look the stage gives is
    // applied again once the record is in, by the same rule as on waking
    // (and, for the catcher, as after a stage-up's celebration).
    public void OnSaveLoaded()
    {
        if (role == 1)
            ApplyStageAtlas();
        else
            ApplyStageLook();
        NameSprites();
    }

    public void OnCelebrationFinished()
    {
        ApplyStageAtlas();
        Idle(kStageIdle);
        Replay(revealTweenA);
        Replay(revealTweenB);
    }

    static void Replay(UITweenBase tween)
    {
        if (tween == null)
            return;
        tween.TweenResetToStart();
        tween.PlayForward();
    }

    public void OnFastModeEnded()
    {
        if (animation != null && state >= 0 && state < kBaseFrameRates.Length)
            animation.frameRate = kBaseFrameRates[state];
    }

    public void SetState(int s)
    {
        if (animation != null)
            animation.Restart();
        state = s;
        if (s >= 0 && s < kStateSuffixes.Length)
        {
            if (animation != null)
            {
                animation.repeat = kLoops[s];
                animation.frameRate = fastMode ? kBaseFrameRates[s] * fastFactor : kBaseFrameRates[s];
            }
            if (s == StateDash)
                busy = true;
        }
        NameSprites();
    }

    // The state's first frame and the flipbook's prefix in the current look.
    void NameSprites()
    {
        string suffix = state >= 0 && state < kStateSuffixes.Length ? kStateSuffixes[state] : "";
        string name = spritePrefix + Separator + lookIndex + Separator + suffix + Separator;
        if (sprite != null)
        {
            sprite.spriteName = name + FirstFrameSuffix;
            sprite.SnapToPixels();
        }
        if (animation != null)
            animation.framePrefix = name;
    }

    public Vector3 RandomWanderPoint() { return RandomPointIn(wanderMin, wanderMax); }

    // Each coordinate uniform between the box's corners.
    public static Vector3 RandomPointIn(Vector3 min, Vector3 max)
    {
        return new Vector3(QortaEngine.Random.Range(min.x, max.x), QortaEngine.Random.Range(min.y, max.y),
                           QortaEngine.Random.Range(min.z, max.z));
    }

    public void Wander()
    {
        Vector3 target = RandomWanderPoint();
        float distance = Vector3.Distance(cachedTransform.localPosition, target);
        MoveTo(target, StateWander, kWanderSecondsPerUnit * distance);
    }

    public void ApproachPoint(Vector3 target)
    {
        Stop();
        MoveTo(target, StateApproach, approachDuration);
    }

    public void DashTo(Vector3 target)
    {
        Stop();
        MoveTo(target, StateDash, kDashDuration);
        Invoke("FinishDash", fastMode ? fastDuration : kFinishDashAfter);
    }

    // The creature faces its target before the tween plays: a move that ends
    // at once hands over to the next action, whose facing must stay.
    void MoveTo(Vector3 target, int moveState, float duration)
    {
        Vector3 position = cachedTransform.localPosition;
        SetState(moveState);
        Face(position.x < target.x);
        if (moveTween == null)
            return;
        moveTween.from = position;
        moveTween.to = target;
        moveTween.durationSeconds = fastMode ? fastDuration : duration;
        moveTween.TweenResetToStart();
        moveTween.PlayForward();
    }

    // Which way the picture's x scale points depends on the way the art
    // itself was drawn.
    void Face(bool right)
    {
        Vector3 scale = cachedTransform.localScale;
        float width = Mathf.Abs(scale.x);
        bool drawnRight = artFacesRight != 0;
        scale.x = right == drawnRight ? width : -width;
        cachedTransform.localScale = scale;
    }

    public void GetCaughtBy(Vector3 catcherPosition)
    {
        Stop();
        if (moveTween != null)
            moveTween.enabled = false;
        Face(canRoam && role == 0 && cachedTransform.localPosition.x < catcherPosition.x);
        Invoke("BecomeCaught", fastMode ? fastDuration : approachDuration);
    }

    public void BecomeCaught()
    {
        SetState(StateCaught);
        Invoke("ReleaseCaught", caughtTimeout);
    }

    public void ReleaseCaught()
    {
        Action released = Released;
        if (released != null)
            released();
        ChooseNextAction();
    }

    public void FinishDash()
    {
        busy = false;
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.AddPoints();
        Action<Vector3> popped = PoppedAt;
        if (popped != null)
            popped(cachedTransform.localPosition);
    }

    public void IdleBriefly() { Idle(kBriefIdle); }

    public void Idle(float delay)
    {
        SetState(StateIdle);
        if (canRoam || role != 0)
            Invoke("ChooseNextAction", delay);
    }

    public void ChooseNextAction()
    {
        CancelInvoke("ChooseNextAction");
        if (QortaEngine.Random.IntInRange(0, 2) == 1 && (canRoam || role != 0))
            Wander();
        else
            IdleBriefly();
    }

    public void OnMoveFinished()
    {
        if (state == StateWander)
        {
            if (canRoam && role == 1)
                ChooseNextAction();
            else
                IdleBriefly();
        }
        else if (state == StateApproach)
        {
            Invoke("ChooseNextAction", kAfterApproach);
        }
    }

    // The kit's press notification: the picture holds still under the finger.
    public void OnUiPress(bool pressed)
    {
        if (pressed)
        {
            if (animation != null)
                animation.enabled = false;
        }
        else
        {
            Invoke("ResumeAnimation", kResumeAfterPress);
        }
    }

    public void ResumeAnimation()
    {
        if (animation != null)
            animation.enabled = true;
    }

    // Waking up may already have set the creature walking from where it was
    // put away: it is stopped again, so that it stands where the spawner puts
    // it and idles there.
    public void Respawn()
    {
        Stop();
        gameObject.SetActiveRecursively(true);
        Stop();
        IdleBriefly();
    }

    public void Despawn()
    {
        Stop();
        gameObject.SetActiveRecursively(false);
        if (sprite != null)
            sprite.spriteName = spritePrefix + Separator + lookIndex + StillSuffix;
    }

    public void Stop()
    {
        CancelInvoke("ChooseNextAction");
        CancelInvoke("ReleaseCaught");
        if (moveTween != null)
            moveTween.enabled = false;
    }

    public void ResetMoveTween()
    {
        if (moveTween == null)
            return;
        moveTween.StopAllCoroutines();
        moveTween.enabled = false;
        moveTween.durationSeconds = 0f;
        moveTween.from = Vector3.zero;
        moveTween.to = Vector3.zero;
        moveTween.TweenResetToStart();
    }

    public static void RaiseTapped(CreaturesResponseController creature)
    {
        Action<CreaturesResponseController> tapped = Tapped;
        if (tapped != null)
            tapped(creature);
    }
}
