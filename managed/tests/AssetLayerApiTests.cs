// Typed resource loads and their requests, layer masks by
// name, the cursor's short form, the quality level's expensive changes, and
// how members fail on null and destroyed objects.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class AssetLayerTestCalls
    {
        // Lists the object among the build's resources under the path.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddObjectResource(string path, Object asset);
        // Names a layer that has no name yet.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void NameLayer(int layer, string name);
        // The current cursor's texture instance ID and hotspot.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int CurrentCursor(out float hotspotX, out float hotspotY);
        // On: the screen's resolution requests are counted (from 0) instead of made; off restores the screen.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CountScreenRequests(bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ScreenRequests();
    }

    public class ResourceApiTests
    {
        static string UniquePath(string name) { return "assets" + Guid.NewGuid().ToString("N") + "/" + name; }

        [Test]
        public void TypedLoadsCastTheOneResult()
        {
            string path = UniquePath("checker");
            Texture2D texture = RenderTestCalls.NewTexture(2, 2);
            AssetLayerTestCalls.AddObjectResource(path, texture);

            Assert.AreEqual(texture, Resources.LoadDefaultType(path));
            Assert.AreEqual(texture, Resources.Load<Texture2D>(path));
            Assert.AreEqual(texture, Resources.Load<Texture>(path), "a base class matches");
            // The engine matches the class itself, so another class finds nothing.
            Assert.IsNull(Resources.Load<Mesh>(path));
            Assert.IsNull(Resources.Load<Texture2D>(UniquePath("missing")), "nothing found stays null");
            Assert.IsNull(Resources.LoadAssetAtPath<Texture2D>("Assets/checker.png"));

            Texture2D[] all = Resources.LoadAll<Texture2D>(path);
            Assert.AreEqual(1, all.Length);
            Assert.AreEqual(texture, all[0]);
            CollectionAssert.IsEmpty(Resources.LoadAll<Mesh>(path));
            CollectionAssert.Contains(Resources.FindObjectsOfTypeAll<Texture2D>(), texture);
            Object.DestroyImmediateDefault(texture);
        }

        // An element of another class fails the typed copy as a cast fails.
        [Test]
        public void TypedCopiesCastEveryElement()
        {
            MethodInfo cast = typeof(Resources).GetMethod("CastObjectArray", BindingFlags.Static | BindingFlags.NonPublic);
            Texture2D texture = RenderTestCalls.NewTexture(1, 1);
            var objects = new Object[] { texture, null };
            Texture2D[] typed = (Texture2D[])cast.MakeGenericMethod(typeof(Texture2D)).Invoke(null, new object[] { objects });
            Assert.AreEqual(texture, typed[0]);
            Assert.IsNull(typed[1]);
            Assert.IsNull(cast.MakeGenericMethod(typeof(Mesh)).Invoke(null, new object[] { null }));
            var error = Assert.Throws<TargetInvocationException>(() => cast.MakeGenericMethod(typeof(Mesh)).Invoke(null, new object[] { objects }));
            Assert.IsInstanceOf<InvalidCastException>(error.InnerException);
            Object.DestroyImmediateDefault(texture);
        }

        [Test]
        public void LoadAllOfNothingIsAnEmptyTypedArray()
        {
            Mesh[] none = Resources.LoadAll<Mesh>(UniquePath("nothing"));
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
            Assert.IsInstanceOf<Mesh[]>(none);
        }

        // The request keeps its path and type and loads again on every read.
        [Test]
        public void LoadedAssetLoadsOnEachRead()
        {
            string path = UniquePath("late");
            ResourceRequest request = Resources.LoadAsync<TextAsset>(path);
            WWWPeerTests.FramesUntil(() => request.isDone);
            Assert.IsNull(request.loadedAsset);
            TextAsset late = TestEngine.AddTextResource(path, Encoding.UTF8.GetBytes("late"));
            Assert.AreEqual(late, request.loadedAsset, "found by the second read");

            ResourceRequest untyped = Resources.LoadAsync(path);
            WWWPeerTests.FramesUntil(() => untyped.isDone);
            Assert.AreEqual(late, untyped.loadedAsset);
        }
    }

    public class LayerCursorQualityApiTests
    {
        [Test]
        public void MasksFromLayerNames()
        {
            AssetLayerTestCalls.NameLayer(8, "Terrain");
            AssetLayerTestCalls.NameLayer(9, "Lava");
            Assert.AreEqual("Terrain", LayerMask.LayerToName(8));
            Assert.AreEqual("Lava", LayerMask.LayerToName(9));
            var cases = new[] {
                new { names = new[] { "Default" }, mask = 1 },
                new { names = new[] { "no such layer" }, mask = 0 },
                new { names = new[] { "Terrain", "Lava" }, mask = 768 },
                new { names = new[] { "Lava", "no such layer", "Lava" }, mask = 512 },
                new { names = new string[0], mask = 0 },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.mask, LayerMask.MaskFromLayerNames(c.names), string.Join(", ", c.names));
        }

        [Test]
        public void MaskBitsAndConversionsShareTheField()
        {
            LayerMask mask = 768;
            Assert.AreEqual(768, mask.maskBits);
            mask.maskBits = -1;
            int bits = mask;
            Assert.AreEqual(-1, bits);
        }

        [Test]
        public void ShortCursorFormUsesTheOrigin()
        {
            Texture2D texture = RenderTestCalls.NewTexture(4, 4);
            float x, y;
            Cursor.SetCursor(texture, new Vector2(3f, 2f), CursorDrawing.Auto);
            Assert.AreEqual(texture.instanceId, AssetLayerTestCalls.CurrentCursor(out x, out y));
            Assert.AreEqual(new Vector2(3f, 2f), new Vector2(x, y));
            Cursor.SetCursor(texture, CursorDrawing.DrawnByEngine);
            Assert.AreEqual(texture.instanceId, AssetLayerTestCalls.CurrentCursor(out x, out y));
            Assert.AreEqual(new Vector2(0f, 0f), new Vector2(x, y));
            Cursor.SetCursor(null, CursorDrawing.Auto);
            Assert.AreEqual(0, AssetLayerTestCalls.CurrentCursor(out x, out y), "null: the default cursor");
            Object.DestroyImmediateDefault(texture);
        }

        // The screen is set up anew only by an expensive change between two
        // levels of different anti-aliasing.
        [Test]
        public void SetQualityLevelIsExpensiveAndStepsAreNot()
        {
            DeviceTestCalls.EnsureRenderManagers();
            QualitySettings.SetQualityLevel(1, false);
            QualitySettings.antiAliasing = 0;
            QualitySettings.SetQualityLevel(2, false);
            QualitySettings.antiAliasing = 4;
            var steps = new[] {
                new { name = "SetQualityLevel(1)", call = (Action)(() => QualitySettings.SetQualityLevel(1)), level = 1, requests = 1 },
                new { name = "IncreaseLevel()", call = (Action)(() => QualitySettings.IncreaseLevel()), level = 2, requests = 0 },
                new { name = "DecreaseLevel()", call = (Action)(() => QualitySettings.DecreaseLevel()), level = 1, requests = 0 },
                new { name = "IncreaseLevel(true)", call = (Action)(() => QualitySettings.IncreaseLevel(true)), level = 2, requests = 1 },
            };
            try
            {
                foreach (var step in steps)
                {
                    AssetLayerTestCalls.CountScreenRequests(true);
                    step.call();
                    Assert.AreEqual(step.level, QualitySettings.GetQualityLevel(), step.name);
                    Assert.AreEqual(step.requests, AssetLayerTestCalls.ScreenRequests(), step.name);
                }
            }
            finally
            {
                AssetLayerTestCalls.CountScreenRequests(false);
            }
        }
    }

    public class MemberConventionTests
    {
        // Null fails in the runtime before the engine is called (the runtime's
        // message); a destroyed object reaches the engine, whose lookup raises
        // with an empty message.
        [Test]
        public void FloatMembersOnNullAndDestroyedObjects()
        {
            GameObject holder = new GameObject("conventions");
            LODGroup group = holder.AddComponent<LODGroup>();
            SkinnedMeshRenderer skin = holder.AddComponent<SkinnedMeshRenderer>();
            Object.DestroyImmediateDefault(holder);
            LODGroup noGroup = null;
            SkinnedMeshRenderer noSkin = null;
            var cases = new[] {
                new { name = "size of null", call = (Action)(() => { float f = noGroup.size; }), engine = false },
                new { name = "blend weight of null", call = (Action)(() => noSkin.GetBlendShapeWeight(0)), engine = false },
                new { name = "size of destroyed", call = (Action)(() => { float f = group.size; }), engine = true },
                new { name = "blend weight of destroyed", call = (Action)(() => skin.GetBlendShapeWeight(0)), engine = true },
            };
            foreach (var c in cases)
            {
                var error = Assert.Throws<NullReferenceException>(() => c.call(), c.name);
                Assert.AreEqual(c.engine, error.Message == "", c.name + ": " + error.Message);
            }
        }

        [Test]
        public void StaticFloatsNeedNoInstance()
        {
            DeviceTestCalls.EnsureRenderManagers();
            QualitySettings.lodBias = 2.5f;
            Assert.AreEqual(2.5f, QualitySettings.lodBias);
            RenderSettings.haloStrength = 0.25f;
            Assert.AreEqual(0.25f, RenderSettings.haloStrength);
        }

        [Test]
        public void FarLightmapNamesShareOneField()
        {
            Texture2D far = RenderTestCalls.NewTexture(2, 2);
            Texture2D near = RenderTestCalls.NewTexture(2, 2);
            var data = new LightmapData();
            data.farLightmap = far;
            Assert.AreEqual(far, data.primaryLightmap);
            data.primaryLightmap = near;
            Assert.AreEqual(near, data.farLightmap);
            Assert.IsNull(data.nearLightmap);
            Object.DestroyImmediateDefault(far);
            Object.DestroyImmediateDefault(near);
        }

        [Test]
        public void ByReferencePropertiesRoundTrip()
        {
            GameObject holder = new GameObject("by reference");
            OcclusionArea area = holder.AddComponent<OcclusionArea>();
            LODGroup group = holder.AddComponent<LODGroup>();
            GameObject skinned = new GameObject("skinned");
            SkinnedMeshRenderer skin = skinned.AddComponent<SkinnedMeshRenderer>();
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 1, 1) };
            var bounds = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(4f, 6f, 8f));
            var cases = new[] {
                new { name = "OcclusionArea.center", set = (Action)(() => area.center = new Vector3(1f, -2f, 3.5f)), get = (Func<object>)(() => area.center), value = (object)new Vector3(1f, -2f, 3.5f) },
                new { name = "OcclusionArea.size", set = (Action)(() => area.size = new Vector3(7f, 8f, 9f)), get = (Func<object>)(() => area.size), value = (object)new Vector3(7f, 8f, 9f) },
                new { name = "LODGroup.localReferencePoint", set = (Action)(() => group.localReferencePoint = new Vector3(0.5f, 0f, -1f)), get = (Func<object>)(() => group.localReferencePoint), value = (object)new Vector3(0.5f, 0f, -1f) },
                new { name = "Mesh.bounds", set = (Action)(() => mesh.bounds = bounds), get = (Func<object>)(() => mesh.bounds), value = (object)bounds },
                new { name = "SkinnedMeshRenderer.localBounds", set = (Action)(() => skin.localBounds = bounds), get = (Func<object>)(() => skin.localBounds), value = (object)bounds },
            };
            foreach (var c in cases)
            {
                c.set();
                Assert.AreEqual(c.value, c.get(), c.name);
            }
            Object.DestroyImmediateDefault(holder);
            Object.DestroyImmediateDefault(skinned);
            Object.DestroyImmediateDefault(mesh);
        }
    }
}
