// Saves and restores the object it sits on without code: its position,
// rotation and scale, its mesh and up to four collider kinds, each a tagged
// entry of one file (tagged with the object key and the part's suffix), at
// chosen moments and at an interval. Start builds the settings and so runs
// before the other handlers; quit is the last save (pause no longer saves
// after it); a scene loaded under the object and the return from a pause
// are the two further moments to load.
using System.Collections;
using QortaEngine;
using Object = QortaEngine.Object;

public class TolqAutoSave : MonoBehaviour
{
    public const string DefaultFile = "autosave.tolq.sav";
    public const string PositionSuffix = "_position";
    public const string RotationSuffix = "_rotation";
    public const string ScaleSuffix = "_scale";
    public const string MeshSuffix = "_mesh";
    public const string SphereColliderSuffix = "_sphereCollider";
    public const string BoxColliderSuffix = "_boxCollider";
    public const string CapsuleColliderSuffix = "_capsuleCollider";
    public const string MeshColliderSuffix = "_meshCollider";

    public string objectKey = "";
    public string fileIdentifier = DefaultFile;
    public string encryptionPassword = TolqDefaults.defaultEncryptionPassword;
    public string webUsername = TolqDefaults.defaultWebUsername;
    public string webPassword = TolqDefaults.defaultWebPassword;
    [System.NonSerialized] public TolqSettings settings;
    public bool saveOnLeave = true;
    public bool saveAtInterval = true;
    public float interval = 20f;
    public bool loadOnFirstEvent = true;
    public bool loadAtStart = false;
    public bool loadOnSecondEvent = false;
    public bool suspended = false;
    public bool savePosition, saveRotation, saveScale, saveMesh;
    public bool saveSphereCollider, saveBoxCollider, saveCapsuleCollider, saveMeshCollider;
    public int saveLocation = (int)TolqLocation.File;
    public bool encrypt = false;
    public bool finalSaveDone = false;

    void Start()
    {
        settings = BuildSettings();
        if (suspended)
            return;
        if (saveAtInterval)
            RunCoroutine(SaveAtInterval());
        if (loadAtStart)
            LoadAll();
    }

    void OnApplicationQuit()
    {
        if (suspended)
            return;
        finalSaveDone = true;
        SaveAll();
    }

    void OnApplicationPause(bool paused)
    {
        if (suspended)
            return;
        if (paused)
        {
            if (saveOnLeave && !finalSaveDone)
                SaveAll();
        }
        else if (loadOnSecondEvent)
            LoadAll();
    }

    void OnLevelWasLoaded(int level)
    {
        if (!suspended && loadOnFirstEvent)
            LoadAll();
    }

    IEnumerator SaveAtInterval()
    {
        while (!finalSaveDone)
        {
            yield return new WaitForSeconds(interval);
            // The quit save may have come while this one waited: it was the
            // last, and a save now would write over it with later state.
            if (finalSaveDone)
                yield break;
            SaveAll();
        }
    }

    public TolqSettings BuildSettings()
    {
        TolqSettings built = new TolqSettings(fileIdentifier);
        built.saveLocation = saveLocation == (int)TolqLocation.File ? TolqDefaults.defaultLocation : (TolqLocation)saveLocation;
        built.encrypt = encrypt;
        built.encryptionPassword = encryptionPassword;
        built.webUsername = webUsername;
        built.webPassword = webPassword;
        return built;
    }

    public string GetIdentifier(string suffix)
    {
        if (string.IsNullOrEmpty(objectKey))
            objectKey = gameObject.name;
        return fileIdentifier + "?" + TolqFilenameData.kTagKey + "=" + objectKey + suffix;
    }

    // Before the start handler ran (a script calling early), the settings are made here.
    TolqSettings Settings { get { return settings ?? (settings = BuildSettings()); } }

    public void SaveAll()
    {
        if (savePosition) SavePosition();
        if (saveRotation) SaveRotation();
        if (saveScale) SaveScale();
        if (saveMesh) SaveMesh();
        if (saveSphereCollider) SaveCollider<SphereCollider>(SphereColliderSuffix);
        if (saveBoxCollider) SaveCollider<BoxCollider>(BoxColliderSuffix);
        if (saveCapsuleCollider) SaveCollider<CapsuleCollider>(CapsuleColliderSuffix);
        if (saveMeshCollider) SaveCollider<MeshCollider>(MeshColliderSuffix);
    }

    public void LoadAll()
    {
        if (savePosition) LoadPosition();
        if (saveRotation) LoadRotation();
        if (saveScale) LoadScale();
        if (saveMesh) LoadMesh();
        if (saveSphereCollider) LoadCollider<SphereCollider>(SphereColliderSuffix);
        if (saveBoxCollider) LoadCollider<BoxCollider>(BoxColliderSuffix);
        if (saveCapsuleCollider) LoadCollider<CapsuleCollider>(CapsuleColliderSuffix);
        if (saveMeshCollider) LoadCollider<MeshCollider>(MeshColliderSuffix);
    }

    public void SavePosition() { Tolq.Save(transform.position, GetIdentifier(PositionSuffix), Settings); }
    public void SaveRotation() { Tolq.Save(transform.rotation, GetIdentifier(RotationSuffix), Settings); }
    public void SaveScale() { Tolq.Save(transform.localScale, GetIdentifier(ScaleSuffix), Settings); }

    public void LoadPosition()
    {
        string id = GetIdentifier(PositionSuffix);
        if (Tolq.Exists(id, Settings))
            transform.position = Tolq.Load<Vector3>(id, Settings);
    }

    public void LoadRotation()
    {
        string id = GetIdentifier(RotationSuffix);
        if (Tolq.Exists(id, Settings))
            transform.rotation = Tolq.Load<Quaternion>(id, Settings);
    }

    public void LoadScale()
    {
        string id = GetIdentifier(ScaleSuffix);
        if (Tolq.Exists(id, Settings))
            transform.localScale = Tolq.Load<Vector3>(id, Settings);
    }

    public void SaveMesh()
    {
        MeshFilter filter = FindComponentTyped<MeshFilter>();
        if (filter == null || filter.sharedMesh == null)
            return;
        Tolq.Save(filter.sharedMesh, GetIdentifier(MeshSuffix), Settings);
    }

    public void LoadMesh()
    {
        string id = GetIdentifier(MeshSuffix);
        if (!Tolq.Exists(id, Settings))
            return;
        MeshFilter filter = FindComponentTyped<MeshFilter>();
        if (filter == null)
            filter = gameObject.AddComponent<MeshFilter>();
        // The object's own copy goes, never a mesh other objects share.
        if (filter.sharedMesh != null)
            Object.DestroyImmediateDefault(filter.mesh);
        filter.mesh = Tolq.Load<Mesh>(id, Settings);
    }

    void SaveCollider<T>(string suffix) where T : Collider
    {
        T collider = FindComponentTyped<T>();
        if (collider != null)
            Tolq.Save(collider, GetIdentifier(suffix), Settings);
    }

    void LoadCollider<T>(string suffix) where T : Collider
    {
        string id = GetIdentifier(suffix);
        if (!Tolq.Exists(id, Settings))
            return;
        T collider = FindComponentTyped<T>();
        if (collider == null)
            collider = gameObject.AddComponent<T>();
        Tolq.LoadInto(id, collider, Settings);
    }
}
