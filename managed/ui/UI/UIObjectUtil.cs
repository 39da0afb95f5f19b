// Destroys the objects the UI system made. The player always plays: a game
// object is detached at once, so it stops counting as its parent's child
// before its deferred destruction at the end of the frame.
namespace QortaEngine.UI
{
    public static class UIObjectUtil
    {
        public static void Destroy(Object target)
        {
            if (target == null)
                return;
            if (Application.isPlaying)
            {
                GameObject gameObject = target as GameObject;
                if (gameObject != null && target.GetType() == typeof(GameObject))
                    gameObject.transform.parent = null;
                Object.DestroyNoDelay(target);
            }
            else
                Object.DestroyImmediateDefault(target);
        }

        public static void DestroyNow(Object target)
        {
            if (target == null)
                return;
            if (Application.isEditor)
                Object.DestroyImmediateDefault(target);
            else
                Object.DestroyNoDelay(target);
        }
    }
}
