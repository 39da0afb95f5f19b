// The Terrain script over its native instance: the defaults the engine
// starts from, clamped density, the active list, handles that are not the
// script's own, the lightmap shift and tree colours as bytes.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class TerrainApiTests
    {
        GameObject m_Object;

        [SetUp]
        public void Create() { m_Object = new GameObject("terrain"); }

        [TearDown]
        public void Destroy() { Object.DestroyImmediateDefault(m_Object); }

        // The engine's own side of a setting, past the script's cached copy.
        static object Engine(string call, params object[] arguments)
        {
            MethodInfo method = typeof(Terrain).GetMethod(call, BindingFlags.NonPublic | BindingFlags.Static);
            Assert.IsNotNull(method, call);
            try
            {
                return method.Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        [Test]
        public void AFreshInstanceHoldsTheDefaults()
        {
            Terrain terrain = m_Object.AddComponent<Terrain>();
            IntPtr handle = terrain.TerrainInstance;
            Assert.AreNotEqual(IntPtr.Zero, handle);
            var cases = new[] {
                new { call = "Internal_GetTreeDistance", value = (object)5000f },
                new { call = "Internal_GetTreeBillboardDistance", value = (object)50f },
                new { call = "Internal_GetTreeCrossFadeLength", value = (object)5f },
                new { call = "Internal_GetTreeMaximumFullLODCount", value = (object)50 },
                new { call = "Internal_GetDetailObjectDistance", value = (object)80f },
                new { call = "Internal_GetDetailObjectDensity", value = (object)1f },
                new { call = "Internal_GetHeightmapPixelError", value = (object)5f },
                new { call = "Internal_GetHeightmapMaximumLOD", value = (object)0 },
                new { call = "Internal_GetBasemapDistance", value = (object)1000f },
                new { call = "Internal_GetLightmapIndex", value = (object)(-1) },
                new { call = "Internal_GetLightmapSize", value = (object)1024 },
                new { call = "Internal_GetCastShadows", value = (object)true },
                new { call = "Internal_GetDrawTreesAndFoliage", value = (object)true },
                new { call = "Internal_GetCollectDetailPatches", value = (object)true },
                new { call = "GetEditorRenderFlags", value = (object)7 },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.value, Engine(c.call, terrain, handle), c.call);
            Assert.IsNull(Engine("Internal_GetMaterialTemplate", terrain, handle));
            Assert.IsNull(Engine("Internal_GetTerrainData", terrain, handle));
            Assert.AreEqual(5000f, terrain.treeDistance);
        }

        [Test]
        public void DensityIsClampedByTheEngine()
        {
            Terrain terrain = m_Object.AddComponent<Terrain>();
            Engine("Internal_SetDetailObjectDensity", terrain, terrain.TerrainInstance, -2f);
            Assert.AreEqual(0f, Engine("Internal_GetDetailObjectDensity", terrain, terrain.TerrainInstance));
        }

        [Test]
        public void HandlesThatAreNotLiveRaiseNullReference()
        {
            Terrain terrain = m_Object.AddComponent<Terrain>();
            IntPtr live = terrain.TerrainInstance;
            var forged = new[] { IntPtr.Zero, new IntPtr(live.ToInt64() + 1000), new IntPtr(0x7f0012345678) };
            foreach (IntPtr handle in forged)
                Assert.Throws<NullReferenceException>(() => Engine("Internal_GetTreeDistance", terrain, handle), handle.ToString());
            Assert.AreEqual(5000f, Engine("Internal_GetTreeDistance", terrain, live));
        }

        [Test]
        public void NoEnabledTerrainGivesAnEmptyList()
        {
            Terrain[] none = Terrain.activeTerrains;
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
            Assert.IsNull(Terrain.activeTerrain);
            Terrain terrain = m_Object.AddComponent<Terrain>();
            Assert.AreNotEqual(IntPtr.Zero, terrain.TerrainInstance);
        }

        [Test]
        public void ShiftingTheLightmapIndexAddsToIt()
        {
            Terrain terrain = m_Object.AddComponent<Terrain>();
            MethodInfo shift = typeof(Terrain).GetMethod("ShiftLightmapIndex", BindingFlags.NonPublic | BindingFlags.Instance);
            shift.Invoke(terrain, new object[] { 3 });
            Assert.AreEqual(2, terrain.lightmapIndex);
            Assert.AreEqual(2, Engine("Internal_GetLightmapIndex", terrain, terrain.TerrainInstance));
        }

        [Test]
        public void TreeColoursAreStoredAsBytes()
        {
            TreeInstance tree = new TreeInstance();
            tree.color = new Color(1f, 0.5f, 0f, 1f);
            object boxed = tree;
            Color32 stored = (Color32)typeof(TreeInstance).GetField("m_Color", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(boxed);
            Assert.AreEqual(new byte[] { 255, 127, 0, 255 }, new[] { stored.r, stored.g, stored.b, stored.a });
            Assert.AreEqual(36, System.Runtime.InteropServices.Marshal.SizeOf(typeof(TreeInstance)));
        }
    }
}
