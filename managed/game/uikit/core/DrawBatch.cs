// One draw call of a panel: a pooled game object of its own with a mesh, a
// filter, a renderer and a private material. The panel writes its widgets'
// vertices into the five lists and uploads them; the storage goes to the mesh
// without a copy while it is at most twice what is used. Before each camera
// draws it the batch picks the soft-clip shader variant for the number of
// clipping panels above it and sets their clip vectors.
using System;
using System.Collections.Generic;
using QortaEngine;

public class DrawBatch : MonoBehaviour
{
    public UIPanel creatorPanel;
    public UIPanel clippingPanel;
    public BetterList<Vector3> positions = new BetterList<Vector3>();
    public BetterList<Vector3> normals = new BetterList<Vector3>();
    public BetterList<Vector4> tangents = new BetterList<Vector4>();
    public BetterList<Vector2> texCoords = new BetterList<Vector2>();
    public BetterList<Color32> colors = new BetterList<Color32>();
    protected Material mSourceMaterial;
    protected Texture batchTexture;
    protected Shader batchShader;
    protected Transform mBatchTransform;
    protected Mesh batchMesh;
    protected MeshFilter batchFilter;
    protected MeshRenderer batchRenderer;
    protected Material mLiveMaterial;
    protected int[] quadIndices;
    public int firstDepth = int.MaxValue;
    public int lastDepth = int.MinValue;
    public bool keepBounds;
    protected int clipLayers;
    protected bool materialDirty = true;
    protected bool legacyClip;
    protected int mBaseQueue = 3000;
    protected int mTriangleCount;
    // Set by the panel when a widget of the batch changed; the panel refills
    // dirty batches in its frame update.
    public bool isDirty;
    // What PlaceAt last set, the transform it set it on and that one's change count right after.
    Transform placedTransform;
    int placedChanges;
    Vector3 placedPosition;
    Quaternion placedRotation;
    Vector3 placedScale;
    // The clip vectors last given to the material, layer by layer: what the
    // shader clips with, readable without a device that runs it.
    public readonly Vector4[] clipRanges = new Vector4[4];
    public readonly Vector4[] clipArgs = new Vector4[4];

    // Vertices a 16-bit index can reach, less a margin.
    const int MaximumVertices = 65000;
    const int IndexCacheSize = 10;

    static readonly BetterList<DrawBatch> mActiveBatches = new BetterList<DrawBatch>();
    static readonly BetterList<DrawBatch> mIdleBatches = new BetterList<DrawBatch>();
    static readonly List<int[]> indexCache = new List<int[]>(IndexCacheSize);
    static readonly int[] clipRangeIds = PropertyIds(UiLiterals.ClipRangeNames);
    static readonly int[] clipArgsIds = PropertyIds(UiLiterals.ClipArgsNames);
    static readonly int fallbackSharpnessId = Shader.PropertyToID(UiLiterals.FallbackSharpnessName);

    public static BetterList<DrawBatch> activeBatches { get { return mActiveBatches; } }
    public static BetterList<DrawBatch> idleBatches { get { return mIdleBatches; } }

    public int baseQueue
    {
        get { return mBaseQueue; }
        set
        {
            if (value == mBaseQueue)
                return;
            mBaseQueue = value;
            if (mLiveMaterial)
                mLiveMaterial.renderQueue = value;
        }
    }

    public int sortingOrder
    {
        get { return batchRenderer ? batchRenderer.sortingOrder : 0; }
        set
        {
            if (batchRenderer && batchRenderer.sortingOrder != value)
                batchRenderer.sortingOrder = value;
        }
    }

    public int effectiveQueue { get { return mLiveMaterial ? mLiveMaterial.renderQueue : mBaseQueue; } }

    // Gives the batch's object a world pose and local scale. A pose the
    // object holds already, because this batch set it and nothing changed or
    // cleared its transform since, is not set again: the transform would end
    // as it is, and each setter is an internal call.
    public void PlaceAt(Vector3 position, Quaternion rotation, Vector3 scale)
    {
        Transform bt = batchTransform;
        if (ReferenceEquals(bt, placedTransform) && bt.changeCount == placedChanges && bt.hasChanged &&
            UiBits.Same(position, placedPosition) && UiBits.Same(rotation, placedRotation) && UiBits.Same(scale, placedScale))
            return;
        bt.position = position;
        bt.rotation = rotation;
        bt.localScale = scale;
        placedPosition = position;
        placedRotation = rotation;
        placedScale = scale;
        placedChanges = bt.changeCount;
        placedTransform = bt;
    }

    public Transform batchTransform
    {
        get
        {
            if (!mBatchTransform)
                mBatchTransform = transform;
            return mBatchTransform;
        }
    }

    public Material sourceMaterial
    {
        get { return mSourceMaterial; }
        set
        {
            if (ReferenceEquals(mSourceMaterial, value))
                return;
            mSourceMaterial = value;
            materialDirty = true;
        }
    }

    public Material liveMaterial { get { return mLiveMaterial; } }

    // A texture change only swaps the live material's texture.
    public Texture texture
    {
        get { return batchTexture; }
        set
        {
            batchTexture = value;
            if (mLiveMaterial)
                mLiveMaterial.fixedNameTexture = value;
        }
    }

    public Shader shader
    {
        get { return batchShader; }
        set
        {
            if (ReferenceEquals(batchShader, value))
                return;
            batchShader = value;
            materialDirty = true;
        }
    }

    public int triangleCount { get { return batchMesh ? mTriangleCount : 0; } }
    public bool isClipped { get { return clipLayers != 0; } }
    public bool usesFallbackClip { get { return legacyClip; } }
    public int clipLayerCount { get { return clipLayers; } }

    public void MarkMaterialDirty() { materialDirty = true; }

    public static DrawBatch CreateForPanel(UIPanel panel, Material material, Texture texture, Shader shader)
    {
        return CreateNamedForPanel(null, panel, material, texture, shader);
    }

    public static DrawBatch CreateNamedForPanel(string name, UIPanel panel, Material material, Texture texture, Shader shader)
    {
        DrawBatch b = AcquireBatch(name);
        b.gameObject.layer = panel.UiRectCachedGameObject().layer;
        b.sourceMaterial = material;
        b.texture = texture;
        b.shader = shader;
        b.baseQueue = panel.queueStart;
        b.sortingOrder = panel.sortingOrder;
        b.creatorPanel = panel;
        return b;
    }

    // An idle batch whose object went without the pool (destroyed outright)
    // is dropped on the way, so a request never hands out a dead batch.
    public static DrawBatch AcquireBatch(string name)
    {
        while (mIdleBatches.count > 0)
        {
            DrawBatch reused = mIdleBatches.Pop();
            if (!reused)
                continue;
            mActiveBatches.Add(reused);
            if (name != null)
                reused.gameObject.name = name;
            UiTools.Switch(reused.gameObject, true);
            return reused;
        }
        GameObject go = new GameObject(name);
        DontDestroyOnLoad(go);
        DrawBatch created = go.AddComponent<DrawBatch>();
        mActiveBatches.Add(created);
        return created;
    }

    public static void RetireBatch(DrawBatch b)
    {
        if (!b)
            return;
        if (Application.isPlaying)
        {
            if (mActiveBatches.Remove(b))
            {
                UiTools.Switch(b.gameObject, false);
                mIdleBatches.Add(b);
            }
        }
        else
        {
            mActiveBatches.Remove(b);
            UiTools.DisposeNow(b.gameObject);
        }
    }

    // During play the deactivated batches go to the idle pool, so that a
    // later release still finds and destroys them with their meshes.
    public static void ClearActiveBatches()
    {
        bool playing = Application.isPlaying;
        for (int i = mActiveBatches.count - 1; i >= 0; --i)
        {
            DrawBatch b = mActiveBatches.items[i];
            if (!b)
                continue;
            if (playing)
            {
                UiTools.Switch(b.gameObject, false);
                mIdleBatches.Add(b);
            }
            else
                UiTools.DisposeNow(b.gameObject);
        }
        mActiveBatches.Clear();
    }

    public static void ReleaseIdleBatches()
    {
        for (int i = mIdleBatches.count - 1; i >= 0; --i)
        {
            DrawBatch b = mIdleBatches.items[i];
            if (b)
                UiTools.DisposeNow(b.gameObject);
        }
        mIdleBatches.Clear();
    }

    public static void ReleaseAllBatches()
    {
        ClearActiveBatches();
        ReleaseIdleBatches();
    }

    public static int CountForPanel(UIPanel p)
    {
        int n = 0;
        for (int i = 0; i < mActiveBatches.count; ++i)
            if (mActiveBatches.items[i].creatorPanel == p)
                ++n;
        return n;
    }

    // Index lists depend only on the vertex count; at most eleven are kept.
    public static int[] CachedQuadIndices(int vertexCount, int indexCount)
    {
        for (int i = 0; i < indexCache.Count; ++i)
            if (indexCache[i].Length == indexCount)
                return indexCache[i];
        int[] indices = new int[indexCount];
        int k = 0;
        for (int v = 0; v < vertexCount && k + 6 <= indexCount; v += 4)
        {
            indices[k++] = v;
            indices[k++] = v + 1;
            indices[k++] = v + 2;
            indices[k++] = v + 2;
            indices[k++] = v + 3;
            indices[k++] = v;
        }
        if (indexCache.Count > IndexCacheSize)
            indexCache.RemoveAt(0);
        indexCache.Add(indices);
        return indices;
    }

    public void UploadGeometry()
    {
        int n = positions.count;
        if (n > 0 && n == texCoords.count && n == colors.count && n % 4 == 0)
        {
            if (batchFilter == null)
            {
                batchFilter = gameObject.GetComponent<MeshFilter>();
                if (batchFilter == null)
                    batchFilter = gameObject.AddComponent<MeshFilter>();
            }
            if (n < MaximumVertices)
                UploadMesh(n);
            else
            {
                mTriangleCount = 0;
                ClearFilterMesh();
                Debug.LogLevel2(UiLiterals.TooManyVerticesError + n);
            }
            if (batchRenderer == null)
            {
                batchRenderer = gameObject.GetComponent<MeshRenderer>();
                if (batchRenderer == null)
                    batchRenderer = gameObject.AddComponent<MeshRenderer>();
            }
            RefreshMaterials();
        }
        else
        {
            ClearFilterMesh();
            Debug.LogLevel2(UiLiterals.QuadVertexError + n);
        }
        positions.Clear();
        texCoords.Clear();
        colors.Clear();
        normals.Clear();
        tangents.Clear();
    }

    void UploadMesh(int n)
    {
        int indexCount = (n / 2) * 3;
        bool setIndices = quadIndices == null || quadIndices.Length != indexCount;
        if (batchMesh == null)
        {
            batchMesh = new Mesh();
            batchMesh.hideFlags = HideFlags.NeverSaved;
            batchMesh.name = mSourceMaterial ? mSourceMaterial.name : UiLiterals.DefaultBatchMeshName;
            batchMesh.MarkDynamic();
            setIndices = true;
        }
        int storage = positions.items.Length;
        bool relayout;
        if (texCoords.items.Length != storage || colors.items.Length != storage ||
            (normals.items != null && normals.items.Length != storage) ||
            (tangents.items != null && tangents.items.Length != storage))
            relayout = true;
        else if (clippingPanel && clippingPanel.exactSizeBuffers)
            relayout = batchMesh == null || batchMesh.vertexCount != storage;
        else
            relayout = 2 * n < storage;
        mTriangleCount = n / 2;

        if (relayout || storage > MaximumVertices)
        {
            if (relayout || batchMesh.vertexCount != n)
            {
                batchMesh.ClearDefault();
                setIndices = true;
            }
            batchMesh.vertices = positions.ToArray();
            batchMesh.uv = texCoords.ToArray();
            batchMesh.colors32 = colors.ToArray();
            batchMesh.normals = normals.ToArray();
            batchMesh.tangents = tangents.ToArray();
        }
        else
        {
            if (batchMesh.vertexCount != storage)
            {
                batchMesh.ClearDefault();
                setIndices = true;
            }
            // The slots beyond n go up too; no index refers to them.
            batchMesh.vertices = positions.items;
            batchMesh.uv = texCoords.items;
            batchMesh.colors32 = colors.items;
            batchMesh.normals = normals.items;
            batchMesh.tangents = tangents.items;
        }
        if (setIndices)
        {
            quadIndices = CachedQuadIndices(n, indexCount);
            batchMesh.triangles = quadIndices;
        }
        if (relayout || !keepBounds)
            batchMesh.RecalculateBounds();
        batchFilter.mesh = batchMesh;
    }

    void ClearFilterMesh()
    {
        Mesh current = batchFilter ? batchFilter.sharedMesh : null;
        if (current)
            current.ClearDefault();
    }

    void RefreshMaterials()
    {
        if (materialDirty || !mLiveMaterial || clipLayers != UIPanel.CountMode3Chain(clippingPanel))
        {
            RenewLiveMaterial();
            materialDirty = false;
        }
        else if (batchRenderer && batchRenderer.sharedMaterial != mLiveMaterial)
            batchRenderer.sharedMaterials = new[] { mLiveMaterial };
    }

    Material RenewLiveMaterial()
    {
        UiTools.DisposeNow(mLiveMaterial);
        mLiveMaterial = null;
        CreateLiveMaterial();
        if (!mLiveMaterial)
            return null;
        mLiveMaterial.renderQueue = mBaseQueue;
        if (batchTexture)
            mLiveMaterial.fixedNameTexture = batchTexture;
        if (batchRenderer)
            batchRenderer.sharedMaterials = new[] { mLiveMaterial };
        return mLiveMaterial;
    }

    void CreateLiveMaterial()
    {
        legacyClip = false;
        clipLayers = UIPanel.CountMode3Chain(clippingPanel);
        string name = BaseShaderName(batchShader ? batchShader.name :
                                     mSourceMaterial ? mSourceMaterial.shader.name : UiLiterals.DefaultShaderName);
        if (clipLayers != 0)
        {
            string layers = " " + clipLayers;
            shader = Shader.Find(UiLiterals.ClipShaderPrefix + name + layers);
            if (!batchShader)
                shader = Shader.Find(name + layers);
            if (!batchShader && clipLayers == 1)
            {
                legacyClip = true;
                shader = Shader.Find(name + UiLiterals.FallbackClipSuffix);
            }
        }
        else
            shader = Shader.Find(name);

        if (mSourceMaterial)
        {
            mLiveMaterial = new Material(mSourceMaterial);
            mLiveMaterial.hideFlags = HideFlags.NeverSaved | HideFlags.NotEditable;
            mLiveMaterial.CopyPropertiesFromMaterial(mSourceMaterial);
            string[] keywords = mSourceMaterial.shaderKeywords;
            for (int i = 0; i < keywords.Length; ++i)
                mLiveMaterial.EnableKeyword(keywords[i]);
            if (batchShader)
                mLiveMaterial.shader = batchShader;
            else if (clipLayers != 0)
                Debug.LogLevel2(UiLiterals.NoClipVariantError + name + " " + clipLayers);
        }
        else
        {
            // Without the variant (or any kit shader) the batch draws nothing
            // rather than failing every frame.
            Shader chosen = batchShader ? batchShader : Shader.Find(name);
            if (!chosen)
            {
                Debug.LogLevel2(UiLiterals.NoClipVariantError + name + " " + clipLayers);
                return;
            }
            mLiveMaterial = new Material(chosen);
            mLiveMaterial.hideFlags = HideFlags.NeverSaved | HideFlags.NotEditable;
        }
    }

    // The name of the unclipped shader behind a base, variant or fallback name.
    public static string BaseShaderName(string name)
    {
        name = name.Replace(UiLiterals.OldShaderFragment, UiLiterals.CurrentShaderFragment);
        if (name.Length > 2 && name[name.Length - 2] == ' ' && name[name.Length - 1] >= '1' && name[name.Length - 1] <= '9')
            name = name.Substring(0, name.Length - 2);
        if (name.StartsWith(UiLiterals.ClipShaderPrefix, StringComparison.Ordinal))
            name = name.Substring(UiLiterals.ClipShaderPrefix.Length);
        return name.Replace(UiLiterals.FallbackClipSuffix, "");
    }

    public void BeforeRender()
    {
        RefreshMaterials();
        if (!mLiveMaterial || clipLayers == 0)
            return;
        if (legacyClip)
        {
            Vector4 r = clippingPanel.shaderClipRect;
            Vector2 softness = clippingPanel.clipFeather;
            Vector2 sharpness = Sharpness(r, softness);
            clipRanges[0] = new Vector4(-r.x / r.z, -r.y / r.w, 1f / r.z, 1f / r.w);
            clipArgs[0] = new Vector4(sharpness.x, sharpness.y, 0f, 0f);
            mLiveMaterial.fixedNameTextureOffset = new Vector2(clipRanges[0].x, clipRanges[0].y);
            mLiveMaterial.fixedNameTextureScale = new Vector2(clipRanges[0].z, clipRanges[0].w);
            mLiveMaterial.SetVectorById(fallbackSharpnessId, clipArgs[0]);
            return;
        }
        Transform clipTransform = clippingPanel.UiRectCachedTransform();
        int layer = 0;
        for (UIPanel p = clippingPanel; p; p = p.enclosingPanel)
        {
            if (p.clipMode != PanelClipMode.Soft)
                continue;
            Vector4 r = p.shaderClipRect;
            float angle = 0f;
            if (p != clippingPanel)
            {
                Vector3 shift = p.UiRectCachedTransform().WorldPointToLocal(clipTransform.position);
                r.x -= shift.x;
                r.y -= shift.y;
                Vector3 difference = p.UiRectCachedTransform().rotation.eulerDegrees - clipTransform.rotation.eulerDegrees;
                difference.x = UiMath.NormalizeDegrees(difference.x);
                difference.y = UiMath.NormalizeDegrees(difference.y);
                difference.z = UiMath.NormalizeDegrees(difference.z);
                if (Mathf.Abs(difference.x) > 0.001f || Mathf.Abs(difference.y) > 0.001f)
                    Debug.LogLevel1WithContext(UiLiterals.ClipRotationWarning, clippingPanel);
                angle = difference.z;
            }
            SetClipLayer(layer++, r, p.clipFeather, angle);
        }
    }

    // The region maps onto -1..1, and the sharpness makes the soft edge the
    // feather's width.
    void SetClipLayer(int i, Vector4 r, Vector2 softness, float angleDegrees)
    {
        float angle = angleDegrees * -0.017453292f;
        Vector2 sharpness = Sharpness(r, softness);
        if (i >= clipRangeIds.Length)
            return;
        clipRanges[i] = new Vector4(-r.x / r.z, -r.y / r.w, 1f / r.z, 1f / r.w);
        clipArgs[i] = new Vector4(sharpness.x, sharpness.y, Mathf.Sin(angle), Mathf.Cos(angle));
        mLiveMaterial.SetVectorById(clipRangeIds[i], clipRanges[i]);
        mLiveMaterial.SetVectorById(clipArgsIds[i], clipArgs[i]);
    }

    static Vector2 Sharpness(Vector4 r, Vector2 softness)
    {
        Vector2 sharpness = new Vector2(1000f, 1000f);
        if (softness.x > 0f)
            sharpness.x = r.z / softness.x;
        if (softness.y > 0f)
            sharpness.y = r.w / softness.y;
        return sharpness;
    }

    static int[] PropertyIds(string[] names)
    {
        int[] ids = new int[names.Length];
        for (int i = 0; i < names.Length; ++i)
            ids[i] = Shader.PropertyToID(names[i]);
        return ids;
    }

    protected void OnWillRenderObject() { BeforeRender(); }

    protected void OnDisable()
    {
        firstDepth = int.MaxValue;
        lastDepth = int.MinValue;
        clippingPanel = null;
        creatorPanel = null;
        mSourceMaterial = null;
        batchTexture = null;
        UiTools.DisposeNow(mLiveMaterial);
        mLiveMaterial = null;
        if (batchRenderer)
            batchRenderer.sharedMaterials = new Material[0];
    }

    protected void OnDestroy() { UiTools.DisposeNow(batchMesh); }
}
