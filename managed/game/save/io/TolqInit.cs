// The serializer's one-time set-up: the start-up prefab applies the configured
// defaults and registers the type handlers.
using QortaEngine;

public static partial class Tolq
{
    public const string kStartupPrefab = "Tolq_Prefab";

    public static bool initialised = false;

    // The flag goes up first: settings made by the prefab's own behaviours
    // while it is instantiated must not start a second set-up.
    public static void Init()
    {
        initialised = true;
        Object.CloneSingle(Resources.LoadDefaultType(kStartupPrefab));
    }
}
