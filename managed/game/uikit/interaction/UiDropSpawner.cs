// The example spawning item: dropped on a drop surface, it leaves a copy of
// its prefab where it was released (upright on the surface when the surface
// asks) and goes away; dropped anywhere else it behaves as any carried item.
using QortaEngine;

public class UiDropSpawner : MovableItem
{
    public GameObject spawnPrefab;

    public override void EndCarry(GameObject surface)
    {
        UiDropSurface target = surface != null ? surface.GetComponent<UiDropSurface>() : null;
        // Without a prefab there is nothing to place: the item is carried as any other.
        if (target == null || spawnPrefab == null)
        {
            base.EndCarry(surface);
            return;
        }
        GameObject child = UiTools.NewChildFromTemplate(surface, spawnPrefab);
        if (child == null)
        {
            base.EndCarry(surface);
            return;
        }
        Transform t = child.transform;
        t.localScale = surface.transform.localScale;
        t.position = UICamera.lastHitWorldPos;
        if (target.alignToSurface)
            t.rotation = Quaternion.LookRotationUpY(UICamera.lastPhysicsHit.normal) * Quaternion.FromEulerDegrees(90f, 0f, 0f);
        UiTools.Dispose(gameObject);
    }
}
