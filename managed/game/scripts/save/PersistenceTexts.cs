// The fixed texts of the scene persistence: default file identifiers, the
// suffixes appended to them for each stored value, GUI captions and errors.
public static class PersistenceTexts
{
    public const string SceneFile = "sceneObject.qsv?tag=";
    public const string SpawnedFile = "spawnedObject.qsv?tag=";
    public const string SceneCount = "count_of_scene_object";
    public const string SpawnedCount = "count_of_spawned_object";
    public const string Id = "persistent_id";
    public const string PrefabName = "prefab_name_of_";
    public const string Active = "active_flag";
    public const string TransformValue = "transform_kept";
    public const string Parent = "parent_ref_id";
    public const string CopiesFile = "copies1.qsv?tag=";
    public const string CopyCount = "number_of_copies";
    public const string CopyTransform = "pose_";
    public const string SpawnCaption = "Spawn ";
    public const string DeleteCaption = "Delete all copies of ";
    public const string NoSuchPrefab = "PrefabRegistry: no prefab of that name can be spawned: ";
    public const string PrefabWithoutId = "PrefabRegistry: a spawned prefab needs a PersistentId: ";
    public const string MissingObject = "SceneSaver: the save names more objects than it holds; loading stopped at object ";
    public const string NotSpawned = "PrefabRegistry: the object was not spawned through the registry: ";
}
