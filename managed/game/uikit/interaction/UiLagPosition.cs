// Trails its parent: each axis closes a share of the distance to where the
// parent would carry it, at its own rate.
using System;
using QortaEngine;

public class UiLagPosition : MonoBehaviour
{
    public Vector3 followRate = new Vector3(10f, 10f, 10f);
    public bool useRealTime;
    [NonSerialized] public Vector3 localOffset;
    [NonSerialized] public Vector3 worldPosition;
    Transform own;

    void Start()
    {
        own = transform;
        worldPosition = own.position;
        localOffset = own.localPosition;
    }

    void LateUpdate()
    {
        Transform parent = own.parent;
        if (parent == null)
            return;
        float dt = useRealTime ? UiRealTime.Delta() : Time.deltaTime;
        Vector3 goal = parent.position + parent.rotation * localOffset;
        worldPosition.x = Mathf.Lerp(worldPosition.x, goal.x, UiMath.FollowShare(dt, followRate.x));
        worldPosition.y = Mathf.Lerp(worldPosition.y, goal.y, UiMath.FollowShare(dt, followRate.y));
        worldPosition.z = Mathf.Lerp(worldPosition.z, goal.z, UiMath.FollowShare(dt, followRate.z));
        own.position = worldPosition;
    }
}
