// Copies a value from one component's member to another's at a chosen moment
// of the frame, one way or both ways.
using QortaEngine;

public enum SyncDirection
{
    SourceToTarget = 0,
    TargetToSource = 1,
    TwoWay = 2,
}

public enum SyncMoment
{
    OnStartOnly = 0,
    OnUpdate = 1,
    OnLateUpdate = 2,
    OnFixedUpdate = 3,
}

public class MemberSync : MonoBehaviour
{
    public ComponentMember syncSource;
    public ComponentMember syncTarget;
    [System.NonSerialized] public object lastSynced;
    public SyncDirection syncDirection = SyncDirection.SourceToTarget;
    public SyncMoment syncMoment = SyncMoment.OnUpdate;

    void Start()
    {
        SyncNow();
        if (syncMoment == SyncMoment.OnStartOnly)
            enabled = false;
    }

    void Update() { if (syncMoment == SyncMoment.OnUpdate) SyncNow(); }
    void LateUpdate() { if (syncMoment == SyncMoment.OnLateUpdate) SyncNow(); }
    void FixedUpdate() { if (syncMoment == SyncMoment.OnFixedUpdate) SyncNow(); }

    void OnValidate()
    {
        if (syncSource != null)
            syncSource.ForgetResolution();
        if (syncTarget != null)
            syncTarget.ForgetResolution();
    }

    public void SyncNow()
    {
        if (syncSource == null || syncTarget == null || !syncSource.IsUsable || !syncTarget.IsUsable)
            return;
        if (syncDirection == SyncDirection.SourceToTarget)
        {
            syncTarget.WriteMember(syncSource.ReadMember());
            return;
        }
        if (syncDirection == SyncDirection.TargetToSource)
        {
            syncSource.WriteMember(syncTarget.ReadMember());
            return;
        }
        if (syncSource.MemberType != syncTarget.MemberType)
            return;
        object v = syncSource.ReadMember();
        if (lastSynced == null || !lastSynced.Equals(v))
        {
            lastSynced = v;
            syncTarget.WriteMember(v);
            return;
        }
        object w = syncTarget.ReadMember();
        if (!lastSynced.Equals(w))
        {
            lastSynced = w;
            syncSource.WriteMember(w);
        }
    }
}
