// The terrain asset's prototype lists and tree instances through a script-made
// TerrainData: a list with a null element leaves the asset's list as it was,
// tree instances come back byte for byte, and a new terrain joins its data.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class TerrainDataPrototypeApiTests
    {
        TerrainData m_Data;

        [SetUp]
        public void Create() { m_Data = new TerrainData(); }

        [TearDown]
        public void Destroy() { Object.DestroyImmediateDefault(m_Data); }

        static DetailPrototype Detail(float width) { var p = new DetailPrototype(); p.minWidth = width; return p; }
        static TreePrototype Tree(float bend) { var p = new TreePrototype(); p.bendFactor = bend; return p; }
        static SplatPrototype Splat(float tile) { var p = new SplatPrototype(); p.tileSize = new Vector2(tile, tile); return p; }

        [Test]
        public void ANullElementRaisesAndKeepsTheList()
        {
            var cases = new[] {
                new { name = "detail", set = (Action<float[]>)(v => m_Data.detailPrototypes = Array.ConvertAll(v, w => float.IsNaN(w) ? null : Detail(w))),
                      get = (Func<float[]>)(() => Array.ConvertAll(m_Data.detailPrototypes, p => p.minWidth)) },
                new { name = "tree", set = (Action<float[]>)(v => m_Data.treePrototypes = Array.ConvertAll(v, w => float.IsNaN(w) ? null : Tree(w))),
                      get = (Func<float[]>)(() => Array.ConvertAll(m_Data.treePrototypes, p => p.bendFactor)) },
                new { name = "splat", set = (Action<float[]>)(v => m_Data.splatPrototypes = Array.ConvertAll(v, w => float.IsNaN(w) ? null : Splat(w))),
                      get = (Func<float[]>)(() => Array.ConvertAll(m_Data.splatPrototypes, p => p.tileSize.x)) },
            };
            foreach (var c in cases)
            {
                c.set(new[] { 3f, 4f });
                CollectionAssert.AreEqual(new[] { 3f, 4f }, c.get(), c.name);
                var e = Assert.Throws<NullReferenceException>(() => c.set(new[] { 5f, float.NaN, 7f }), c.name);
                Assert.AreEqual("Element 1 is null", e.Message, c.name);
                CollectionAssert.AreEqual(new[] { 3f, 4f }, c.get(), c.name);
            }
        }

        [Test]
        public void TreeInstancesComeBackWhole()
        {
            m_Data.treePrototypes = new[] { Tree(0.5f), Tree(1.5f) };
            TreeInstance a = new TreeInstance();
            a.position = new Vector3(0.25f, 0.5f, 0.75f);
            a.widthScale = 1.25f;
            a.heightScale = 0.75f;
            a.color = new Color(1f, 0.5f, 0f, 1f);
            a.lightmapColor = new Color(0f, 0f, 1f, 0.5f);
            a.prototypeIndex = 1;
            a.temporaryDistance = 42.5f;
            TreeInstance b = a;
            b.position = new Vector3(0.1f, 0f, 0.9f);
            b.prototypeIndex = 0;
            b.temporaryDistance = -3f;
            m_Data.treeInstances = new[] { a, b };

            TreeInstance[] back = m_Data.treeInstances;
            Assert.AreEqual(36, System.Runtime.InteropServices.Marshal.SizeOf(typeof(TreeInstance)));
            Assert.AreEqual(2, back.Length);
            Assert.AreEqual(a, back[0]);
            Assert.AreEqual(b, back[1]);
            Assert.AreEqual(42.5f, back[0].temporaryDistance);
        }

        [Test]
        public void ANewTerrainObjectJoinsItsData()
        {
            GameObject go = Terrain.CreateTerrainGameObject(m_Data);
            try
            {
                Assert.AreEqual("Terrain", go.name);
                Terrain terrain = go.GetComponent<Terrain>();
                TerrainCollider collider = go.GetComponent<TerrainCollider>();
                Assert.IsNotNull(terrain);
                Assert.IsNotNull(collider);
                Assert.AreSame(m_Data, terrain.terrainData);
                Assert.AreSame(m_Data, collider.terrainData);
                Assert.IsTrue(m_Data.HasUser(go));
                CollectionAssert.Contains(Terrain.activeTerrains, terrain);

                // Data that lost its user takes the terrain back.
                m_Data.RemoveUser(go);
                Terrain.ReconnectTerrainData();
                Assert.IsTrue(m_Data.HasUser(go));
                CollectionAssert.Contains(Terrain.activeTerrains, terrain);

                // A terrain without data leaves the active list.
                terrain.terrainData = null;
                Terrain.ReconnectTerrainData();
                CollectionAssert.DoesNotContain(Terrain.activeTerrains, terrain);
            }
            finally
            {
                Object.DestroyImmediateDefault(go);
            }
        }

        static int Count(Terrain terrain) { return Array.FindAll(Terrain.activeTerrains, t => t == terrain).Length; }

        [Test]
        public void ATerrainIsActiveOnceAndLeavesWhenItsDataIsDestroyed()
        {
            TerrainData data = new TerrainData();
            GameObject go = Terrain.CreateTerrainGameObject(data);
            try
            {
                Terrain terrain = go.GetComponent<Terrain>();
                // Enabled by the new component and once more by the call: listed once.
                Assert.AreEqual(1, Count(terrain));
                data.RemoveUser(go);
                Terrain.ReconnectTerrainData();
                Assert.AreEqual(1, Count(terrain));

                Object.DestroyImmediateDefault(data);
                Terrain.ReconnectTerrainData();
                Assert.AreEqual(0, Count(terrain));
            }
            finally
            {
                Object.DestroyImmediateDefault(go);
                if (data != null)
                    Object.DestroyImmediateDefault(data);
            }
        }

        [Test]
        public void ATerrainObjectWithoutDataLeavesOnReconnect()
        {
            GameObject go = Terrain.CreateTerrainGameObject(null);
            try
            {
                Terrain terrain = go.GetComponent<Terrain>();
                Assert.IsNull(terrain.terrainData);
                Assert.IsNull(go.GetComponent<TerrainCollider>().terrainData);
                Terrain.ReconnectTerrainData();
                Assert.AreEqual(0, Count(terrain));
            }
            finally
            {
                Object.DestroyImmediateDefault(go);
            }
        }
    }
}
