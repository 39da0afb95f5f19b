// Trails its parent's turn, closing a share of the difference each frame.
using System;
using QortaEngine;

public class UiLagRotation : MonoBehaviour
{
    public float followRate = 10f;
    public bool useRealTime;
    [NonSerialized] public Quaternion localTurn;
    [NonSerialized] public Quaternion worldTurn;
    Transform own;

    void Start()
    {
        own = transform;
        localTurn = own.localRotation;
        worldTurn = own.rotation;
    }

    void LateUpdate()
    {
        Transform parent = own.parent;
        if (parent == null)
            return;
        float dt = useRealTime ? UiRealTime.Delta() : Time.deltaTime;
        worldTurn = Quaternion.Slerp(worldTurn, parent.rotation * localTurn, UiMath.FollowShare(dt, followRate));
        own.rotation = worldTurn;
    }
}
