// The terrain script: it keeps its own copy of every rendering setting and a
// handle to the native terrain instance, made on first use, into which it
// pushes the copies. The copy wins over whatever the engine holds.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Terrain : MonoBehaviour
    {
        [SerializeField] TerrainData m_TerrainData;
        [SerializeField] Material m_MaterialTemplate;
        [SerializeField] float m_TreeDistance = 5000.0f;
        [SerializeField] float m_TreeBillboardDistance = 50.0f;
        [SerializeField] float m_TreeCrossFadeLength = 5.0f;
        [SerializeField] int m_TreeMaximumFullLODCount = 50;
        [SerializeField] float m_DetailObjectDistance = 80.0f;
        [SerializeField] float m_DetailObjectDensity = 1.0f;
        [SerializeField] float m_HeightmapPixelError = 5.0f;
        [SerializeField] float m_SplatMapDistance = 1000.0f;
        [SerializeField] int m_HeightmapMaximumLOD = 0;
        [SerializeField] bool m_CastShadows = true;
        [SerializeField] int m_LightmapIndex = -1;
        [SerializeField] int m_LightmapSize = 1024;
        [SerializeField] bool m_DrawTreesAndFoliage = true;
        [SerializeField] bool m_CollectDetailPatches = true;
        [NonSerialized] IntPtr m_TerrainInstance;

        public IntPtr TerrainInstance
        {
            get
            {
                MakeSureObjectIsAlive(this);
                if (m_TerrainInstance == IntPtr.Zero)
                {
                    m_TerrainInstance = Construct(this);
                    IntPtr h = m_TerrainInstance;
                    Internal_SetTerrainData(this, h, m_TerrainData);
                    Internal_SetTreeDistance(this, h, m_TreeDistance);
                    Internal_SetTreeBillboardDistance(this, h, m_TreeBillboardDistance);
                    Internal_SetTreeCrossFadeLength(this, h, m_TreeCrossFadeLength);
                    Internal_SetTreeMaximumFullLODCount(this, h, m_TreeMaximumFullLODCount);
                    Internal_SetDetailObjectDistance(this, h, m_DetailObjectDistance);
                    Internal_SetDetailObjectDensity(this, h, m_DetailObjectDensity);
                    Internal_SetHeightmapPixelError(this, h, m_HeightmapPixelError);
                    Internal_SetBasemapDistance(this, h, m_SplatMapDistance);
                    Internal_SetHeightmapMaximumLOD(this, h, m_HeightmapMaximumLOD);
                    Internal_SetCastShadows(this, h, m_CastShadows);
                    Internal_SetLightmapIndex(this, h, m_LightmapIndex);
                    Internal_SetLightmapSize(this, h, m_LightmapSize);
                    Internal_SetDrawTreesAndFoliage(this, h, m_DrawTreesAndFoliage);
                    Internal_SetCollectDetailPatches(this, h, m_CollectDetailPatches);
                    Internal_SetMaterialTemplate(this, h, m_MaterialTemplate);
                }
                return m_TerrainInstance;
            }
        }

        public TerrainData terrainData
        {
            get
            {
                if (!ReferenceEquals(Internal_GetTerrainData(this, TerrainInstance), m_TerrainData))
                    Internal_SetTerrainData(this, TerrainInstance, m_TerrainData);
                return m_TerrainData;
            }
            set { m_TerrainData = value; Internal_SetTerrainData(this, TerrainInstance, value); }
        }

        public Material materialTemplate
        {
            get
            {
                if (!ReferenceEquals(Internal_GetMaterialTemplate(this, TerrainInstance), m_MaterialTemplate))
                    Internal_SetMaterialTemplate(this, TerrainInstance, m_MaterialTemplate);
                return m_MaterialTemplate;
            }
            set { m_MaterialTemplate = value; Internal_SetMaterialTemplate(this, TerrainInstance, value); }
        }

        public float treeDistance
        {
            get { if (Internal_GetTreeDistance(this, TerrainInstance) != m_TreeDistance) Internal_SetTreeDistance(this, TerrainInstance, m_TreeDistance); return m_TreeDistance; }
            set { m_TreeDistance = value; Internal_SetTreeDistance(this, TerrainInstance, value); }
        }

        public float treeBillboardDistance
        {
            get { if (Internal_GetTreeBillboardDistance(this, TerrainInstance) != m_TreeBillboardDistance) Internal_SetTreeBillboardDistance(this, TerrainInstance, m_TreeBillboardDistance); return m_TreeBillboardDistance; }
            set { m_TreeBillboardDistance = value; Internal_SetTreeBillboardDistance(this, TerrainInstance, value); }
        }

        public float treeCrossFadeLength
        {
            get { if (Internal_GetTreeCrossFadeLength(this, TerrainInstance) != m_TreeCrossFadeLength) Internal_SetTreeCrossFadeLength(this, TerrainInstance, m_TreeCrossFadeLength); return m_TreeCrossFadeLength; }
            set { m_TreeCrossFadeLength = value; Internal_SetTreeCrossFadeLength(this, TerrainInstance, value); }
        }

        public int treeMaximumFullLODCount
        {
            get { if (Internal_GetTreeMaximumFullLODCount(this, TerrainInstance) != m_TreeMaximumFullLODCount) Internal_SetTreeMaximumFullLODCount(this, TerrainInstance, m_TreeMaximumFullLODCount); return m_TreeMaximumFullLODCount; }
            set { m_TreeMaximumFullLODCount = value; Internal_SetTreeMaximumFullLODCount(this, TerrainInstance, value); }
        }

        public float detailObjectDistance
        {
            get { if (Internal_GetDetailObjectDistance(this, TerrainInstance) != m_DetailObjectDistance) Internal_SetDetailObjectDistance(this, TerrainInstance, m_DetailObjectDistance); return m_DetailObjectDistance; }
            set { m_DetailObjectDistance = value; Internal_SetDetailObjectDistance(this, TerrainInstance, value); }
        }

        public float detailObjectDensity
        {
            get { if (Internal_GetDetailObjectDensity(this, TerrainInstance) != m_DetailObjectDensity) Internal_SetDetailObjectDensity(this, TerrainInstance, m_DetailObjectDensity); return m_DetailObjectDensity; }
            set { m_DetailObjectDensity = value; Internal_SetDetailObjectDensity(this, TerrainInstance, value); }
        }

        public float heightmapPixelError
        {
            get { if (Internal_GetHeightmapPixelError(this, TerrainInstance) != m_HeightmapPixelError) Internal_SetHeightmapPixelError(this, TerrainInstance, m_HeightmapPixelError); return m_HeightmapPixelError; }
            set { m_HeightmapPixelError = value; Internal_SetHeightmapPixelError(this, TerrainInstance, value); }
        }

        public int heightmapMaximumLOD
        {
            get { if (Internal_GetHeightmapMaximumLOD(this, TerrainInstance) != m_HeightmapMaximumLOD) Internal_SetHeightmapMaximumLOD(this, TerrainInstance, m_HeightmapMaximumLOD); return m_HeightmapMaximumLOD; }
            set { m_HeightmapMaximumLOD = value; Internal_SetHeightmapMaximumLOD(this, TerrainInstance, value); }
        }

        public float basemapDistance
        {
            get { if (Internal_GetBasemapDistance(this, TerrainInstance) != m_SplatMapDistance) Internal_SetBasemapDistance(this, TerrainInstance, m_SplatMapDistance); return m_SplatMapDistance; }
            set { m_SplatMapDistance = value; Internal_SetBasemapDistance(this, TerrainInstance, value); }
        }

        public bool castShadows
        {
            get { if (Internal_GetCastShadows(this, TerrainInstance) != m_CastShadows) Internal_SetCastShadows(this, TerrainInstance, m_CastShadows); return m_CastShadows; }
            set { m_CastShadows = value; Internal_SetCastShadows(this, TerrainInstance, value); }
        }

        public int lightmapIndex
        {
            get { if (Internal_GetLightmapIndex(this, TerrainInstance) != m_LightmapIndex) Internal_SetLightmapIndex(this, TerrainInstance, m_LightmapIndex); return m_LightmapIndex; }
            private set { m_LightmapIndex = value; Internal_SetLightmapIndex(this, TerrainInstance, value); }
        }

        public int lightmapSize
        {
            get { if (Internal_GetLightmapSize(this, TerrainInstance) != m_LightmapSize) Internal_SetLightmapSize(this, TerrainInstance, m_LightmapSize); return m_LightmapSize; }
            set { m_LightmapSize = value; Internal_SetLightmapSize(this, TerrainInstance, value); }
        }

        public bool drawTreesAndFoliage
        {
            get { if (Internal_GetDrawTreesAndFoliage(this, TerrainInstance) != m_DrawTreesAndFoliage) Internal_SetDrawTreesAndFoliage(this, TerrainInstance, m_DrawTreesAndFoliage); return m_DrawTreesAndFoliage; }
            set { m_DrawTreesAndFoliage = value; Internal_SetDrawTreesAndFoliage(this, TerrainInstance, value); }
        }

        public bool collectDetailPatches
        {
            get { if (Internal_GetCollectDetailPatches(this, TerrainInstance) != m_CollectDetailPatches) Internal_SetCollectDetailPatches(this, TerrainInstance, m_CollectDetailPatches); return m_CollectDetailPatches; }
            set { m_CollectDetailPatches = value; Internal_SetCollectDetailPatches(this, TerrainInstance, value); }
        }

        public int editorRenderFlags
        {
            get { return GetEditorRenderFlags(this, TerrainInstance); }
            set { SetEditorRenderFlags(this, TerrainInstance, value); }
        }

        internal void SetLightmapIndex(int value) { lightmapIndex = value; }
        internal void ShiftLightmapIndex(int offset) { lightmapIndex = lightmapIndex + offset; }

        public float SampleHeight(Vector3 worldPosition) { return INTERNAL_CALL_Internal_SampleHeight(this, TerrainInstance, ref worldPosition); }
        public void ApplyDelayedHeightmapModification() { Internal_ApplyDelayedHeightmapModification(this, TerrainInstance); }
        public void AddTreeInstance(TreeInstance instance) { INTERNAL_CALL_Internal_AddTreeInstance(this, TerrainInstance, ref instance); }

        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            Internal_SetNeighbors(this, TerrainInstance, HandleOf(left), HandleOf(top), HandleOf(right), HandleOf(bottom));
        }

        // A destroyed or missing neighbour is no neighbour.
        static IntPtr HandleOf(Terrain terrain) { return terrain != null ? terrain.TerrainInstance : IntPtr.Zero; }

        public Vector3 GetPosition()
        {
            Vector3 position;
            Internal_GetPosition(this, TerrainInstance, out position);
            return position;
        }

        public void Flush() { Internal_Flush(this, TerrainInstance); }
        internal void RemoveTrees(Vector2 position, float radius, int prototypeIndex) { INTERNAL_CALL_Internal_RemoveTrees(this, TerrainInstance, ref position, radius, prototypeIndex); }

        void OnTerrainChanged(TerrainChangedFlags flags) { Internal_OnTerrainChanged(this, TerrainInstance, (int)flags); }
        void OnEnable() { Internal_OnEnable(this, TerrainInstance); }
        void OnDisable() { Internal_OnDisable(this, TerrainInstance); }

        void OnDestroy()
        {
            OnDisable();
            Cleanup(this, m_TerrainInstance);
            m_TerrainInstance = IntPtr.Zero;
        }

        internal void SetInstance(IntPtr instance) { m_TerrainInstance = instance; }

        public static GameObject CreateTerrainGameObject(TerrainData assignTerrain)
        {
            GameObject go = new GameObject("Terrain", typeof(Terrain), typeof(TerrainCollider));
            go.isStatic = true;
            Terrain terrain = go.GetComponent(typeof(Terrain)) as Terrain;
            TerrainCollider collider = go.GetComponent(typeof(TerrainCollider)) as TerrainCollider;
            collider.terrainData = assignTerrain;
            terrain.terrainData = assignTerrain;
            terrain.OnEnable();
            return go;
        }

        // Terrains whose data went away or no longer knows them as users join
        // their data again. The copy lets the callbacks enable and disable
        // terrains while the loop walks the list.
        public static void ReconnectTerrainData()
        {
            List<Terrain> terrains = new List<Terrain>(activeTerrains);
            foreach (Terrain terrain in terrains)
            {
                if (terrain.terrainData == null)
                {
                    terrain.OnDisable();
                }
                else if (!terrain.terrainData.HasUser(terrain.gameObject))
                {
                    terrain.OnDisable();
                    terrain.OnEnable();
                }
            }
        }

        public static extern Terrain activeTerrain { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Terrain[] activeTerrains { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void MakeSureObjectIsAlive(Terrain self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern IntPtr Construct(Terrain self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Cleanup(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnEnable(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnDisable(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Flush(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnTerrainChanged(Terrain self, IntPtr instance, int flags);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetTreeDistance(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeDistance(Terrain self, IntPtr instance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetTreeBillboardDistance(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeBillboardDistance(Terrain self, IntPtr instance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetTreeCrossFadeLength(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeCrossFadeLength(Terrain self, IntPtr instance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetTreeMaximumFullLODCount(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTreeMaximumFullLODCount(Terrain self, IntPtr instance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetDetailObjectDistance(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetDetailObjectDistance(Terrain self, IntPtr instance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetDetailObjectDensity(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetDetailObjectDensity(Terrain self, IntPtr instance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetHeightmapPixelError(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHeightmapPixelError(Terrain self, IntPtr instance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHeightmapMaximumLOD(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHeightmapMaximumLOD(Terrain self, IntPtr instance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetBasemapDistance(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetBasemapDistance(Terrain self, IntPtr instance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLightmapIndex(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetLightmapIndex(Terrain self, IntPtr instance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLightmapSize(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetLightmapSize(Terrain self, IntPtr instance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetCastShadows(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetCastShadows(Terrain self, IntPtr instance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Material Internal_GetMaterialTemplate(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetMaterialTemplate(Terrain self, IntPtr instance, Material value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetDrawTreesAndFoliage(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetDrawTreesAndFoliage(Terrain self, IntPtr instance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetCollectDetailPatches(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetCollectDetailPatches(Terrain self, IntPtr instance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern TerrainData Internal_GetTerrainData(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTerrainData(Terrain self, IntPtr instance, TerrainData value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetEditorRenderFlags(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetEditorRenderFlags(Terrain self, IntPtr instance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float INTERNAL_CALL_Internal_SampleHeight(Terrain self, IntPtr instance, ref Vector3 worldPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ApplyDelayedHeightmapModification(Terrain self, IntPtr instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_AddTreeInstance(Terrain self, IntPtr instance, ref TreeInstance tree);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_RemoveTrees(Terrain self, IntPtr instance, ref Vector2 position, float radius, int prototypeIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNeighbors(Terrain self, IntPtr instance, IntPtr left, IntPtr top, IntPtr right, IntPtr bottom);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetPosition(Terrain self, IntPtr instance, out Vector3 position);
    }
}
