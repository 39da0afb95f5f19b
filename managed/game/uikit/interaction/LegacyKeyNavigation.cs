// Key navigation of older scene data, whose neighbours were components: on
// every enable they move into the navigation's object fields, where an object
// already set wins.
using QortaEngine;

public class LegacyKeyNavigation : KeyNavigation
{
    public Component legacyClickTarget;
    public Component legacyUpTarget;
    public Component legacyDownTarget;
    public Component legacyLeftTarget;
    public Component legacyRightTarget;

    protected override void OnEnable()
    {
        UpgradeFields();
        NavEnable();
    }

    public void UpgradeFields()
    {
        Upgrade(ref clickTarget, ref legacyClickTarget);
        Upgrade(ref leftTarget, ref legacyLeftTarget);
        Upgrade(ref rightTarget, ref legacyRightTarget);
        Upgrade(ref upTarget, ref legacyUpTarget);
        Upgrade(ref downTarget, ref legacyDownTarget);
    }

    static void Upgrade(ref GameObject target, ref Component older)
    {
        if (target == null && older != null)
        {
            target = older.gameObject;
            older = null;
        }
    }
}
