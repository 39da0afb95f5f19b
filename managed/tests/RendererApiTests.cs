// Renderers as scripts drive them: material slots, sorting order cut to 16
// bits, the subset list growing, bones kept as IDs, and drawing with the
// pass a material activated.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class RendererApiTests
    {
        GameObject m_Object;

        [SetUp]
        public void Create()
        {
            RenderTestCalls.UseFixedFunctionPasses();
            m_Object = new GameObject("renderer");
        }

        [TearDown]
        public void Destroy() { Object.DestroyImmediateDefault(m_Object); }

        static Material NewMaterial() { return new Material(MaterialShaderApiTests.kShaderText); }

        [Test]
        public void MaterialSlots()
        {
            MeshRenderer renderer = m_Object.AddComponent<MeshRenderer>();
            renderer.sharedMaterials = new Material[0];
            Assert.IsNull(renderer.sharedMaterial, "no material");
            Assert.AreEqual(0, renderer.sharedMaterials.Length);
            Material a = NewMaterial(), b = NewMaterial(), c = NewMaterial();
            renderer.sharedMaterials = new[] { a, null, c };
            Assert.AreEqual(3, renderer.sharedMaterials.Length);
            Assert.IsNull(renderer.sharedMaterials[1]);
            renderer.sharedMaterial = b;
            CollectionAssert.AreEqual(new[] { b, null, c }, renderer.sharedMaterials);
            var error = Assert.Throws<NullReferenceException>(() => renderer.materials = null);
            Assert.AreEqual("material array is null", error.Message);

            Material own = renderer.material;
            Assert.AreNotEqual(b, own, "the renderer's own instance");
            Assert.AreEqual(own, renderer.sharedMaterial);
            Assert.AreEqual(3, renderer.materials.Length);

            renderer.sharedMaterials = new[] { a, b };
            MethodInfo setSubsetIndex = typeof(Renderer).GetMethod("SetSubsetIndex", BindingFlags.Instance | BindingFlags.NonPublic);
            // Slot 5 of 2 grows the slots; slots that cannot exist leave them as they are.
            var subsets = new[] { new { index = 5, slots = 6 }, new { index = int.MaxValue, slots = 6 }, new { index = -1, slots = 6 } };
            foreach (var s in subsets)
            {
                setSubsetIndex.Invoke(renderer, new object[] { s.index, 0 });
                Assert.AreEqual(s.slots, renderer.sharedMaterials.Length, "subset " + s.index);
            }
            foreach (Material m in new[] { a, b, c, own })
                Object.DestroyImmediateDefault(m);
        }

        [Test]
        public void SettingsRoundTrip()
        {
            MeshRenderer renderer = m_Object.AddComponent<MeshRenderer>();
            var orders = new[] { new { set = 40000, read = -25536 }, new { set = -7, read = -7 }, new { set = 65536 + 12, read = 12 } };
            foreach (var c in orders)
            {
                renderer.sortingOrder = c.set;
                Assert.AreEqual(c.read, renderer.sortingOrder, c.set.ToString());
            }
            renderer.castShadows = false;
            renderer.receiveShadows = false;
            renderer.useLightProbes = true;
            renderer.lightProbeAnchor = m_Object.transform;
            renderer.lightmapIndex = 3;
            renderer.lightmapTilingOffset = new Vector4(0.5f, 0.5f, 0.25f, 0f);
            renderer.enabled = false;
            Assert.IsFalse(renderer.castShadows);
            Assert.IsFalse(renderer.receiveShadows);
            Assert.IsTrue(renderer.useLightProbes);
            Assert.AreEqual(m_Object.transform, renderer.lightProbeAnchor);
            Assert.AreEqual(3, renderer.lightmapIndex);
            Assert.AreEqual(new Vector4(0.5f, 0.5f, 0.25f, 0f), renderer.lightmapTilingOffset);
            Assert.IsFalse(renderer.enabled);
            Assert.IsFalse(renderer.isPartOfStaticBatch);
            Assert.AreEqual("", renderer.sortingLayerName);
            m_Object.transform.position = new Vector3(1, 2, 3);
            Assert.AreEqual(new Vector3(1, 2, 3), (Vector3)renderer.localToWorldMatrix.GetColumn(3));
            Assert.AreEqual(-3f, renderer.worldToLocalMatrix.m23, 1e-6f);
        }

        [Test]
        public void RenderDrawsOnlyAfterAPassAndRestoresTheMatrices()
        {
            MeshFilter filter = m_Object.AddComponent<MeshFilter>();
            MeshRenderer renderer = m_Object.AddComponent<MeshRenderer>();
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new[] { 0, 1, 2 };
            filter.sharedMesh = mesh;
            Material material = NewMaterial();
            renderer.sharedMaterial = material;

            Assert.IsTrue(material.SetPass(0));
            Matrix4x4 view = Matrix4x4.identity, world = Matrix4x4.identity;
            view.m03 = 4f;
            world.m13 = -2f;
            m_Object.transform.position = new Vector3(9, 9, 9);
            RenderTestCalls.SetDeviceMatrices(ref view, ref world);
            string log = RenderTestCalls.Logged(() => renderer.Render(0));
            Assert.AreEqual("", log);
            Matrix4x4 viewAfter, worldAfter;
            RenderTestCalls.ReadDeviceMatrices(out viewAfter, out worldAfter);
            Assert.AreEqual(view, viewAfter);
            Assert.AreEqual(world, worldAfter);

            // The pass's shader gone: nothing is current any more.
            Object.DestroyImmediateDefault(material.shader);
            log = RenderTestCalls.Logged(() => renderer.Render(0));
            StringAssert.Contains("Render requires material.SetPass before!", log);
            Object.DestroyImmediateDefault(material);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void SkinnedMeshBonesAndBlendShapes()
        {
            SkinnedMeshRenderer skin = m_Object.AddComponent<SkinnedMeshRenderer>();
            GameObject bone = new GameObject("bone");
            skin.bones = new[] { bone.transform, null };
            Transform[] bones = skin.bones;
            Assert.AreEqual(2, bones.Length);
            Assert.AreEqual(bone.transform, bones[0]);
            Assert.IsNull(bones[1]);
            skin.bones = null;
            Assert.AreEqual(0, skin.bones.Length);
            skin.rootBone = bone.transform;
            Assert.AreEqual(bone.transform, skin.rootBone);
            skin.quality = SkinBoneLimit.TwoBones;
            Assert.AreEqual(SkinBoneLimit.TwoBones, skin.quality);
            skin.updateWhenOffscreen = true;
            Assert.IsTrue(skin.updateWhenOffscreen);
            Mesh mesh = new Mesh();
            skin.sharedMesh = mesh;
            Assert.AreEqual(mesh, skin.sharedMesh);
            string log = RenderTestCalls.Logged(() => skin.SetBlendShapeWeight(3, 1f));
            StringAssert.Contains("Array index (3) is out of bounds", log);
            Assert.AreEqual(0f, skin.GetBlendShapeWeight(3));
            Object.DestroyImmediateDefault(bone);
            Object.DestroyImmediateDefault(mesh);
        }

        // A loaded file can hold any instance ID in a reference; one naming an
        // object of another class must never come back under the declared type.
        [Test]
        public void AReferenceToAnObjectOfAnotherClassReadsAsNull()
        {
            MeshRenderer renderer = m_Object.AddComponent<MeshRenderer>();
            SkinnedMeshRenderer skin = new GameObject("skin").AddComponent<SkinnedMeshRenderer>();
            Projector projector = m_Object.AddComponent<Projector>();
            SpriteRenderer sprites = new GameObject("sprites").AddComponent<SpriteRenderer>();
            Texture2D texture = RenderTestCalls.NewTexture(8, 8);
            Sprite sprite = Sprite.CreateWithPivot(texture, new Rect(0, 0, 8, 8), Vector2.zero);
            Mesh foreign = new Mesh();
            var cases = new[] {
                new { target = (Object)renderer, slot = "sharedMaterial", read = (Func<object>)(() => renderer.sharedMaterial) },
                new { target = (Object)renderer, slot = "sharedMaterials", read = (Func<object>)(() => renderer.sharedMaterials[0]) },
                new { target = (Object)renderer, slot = "staticBatchRootTransform",
                      read = (Func<object>)(() => typeof(Renderer).GetProperty("staticBatchRootTransform", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(renderer, null)) },
                new { target = (Object)renderer, slot = "lightProbeAnchor", read = (Func<object>)(() => renderer.lightProbeAnchor) },
                new { target = (Object)skin, slot = "bones", read = (Func<object>)(() => skin.bones[0]) },
                new { target = (Object)skin, slot = "rootBone", read = (Func<object>)(() => skin.rootBone) },
                new { target = (Object)projector, slot = "material", read = (Func<object>)(() => projector.material) },
                new { target = (Object)sprite, slot = "texture", read = (Func<object>)(() => sprite.texture) },
                new { target = (Object)sprites, slot = "sprite", read = (Func<object>)(() => sprites.sprite) },
            };
            foreach (var c in cases)
            {
                RenderTestCalls.StoreReferenceID(c.target, c.slot, foreign.instanceId);
                object read = c.read();
                Assert.IsTrue(read == null, c.slot + " read " + read);
            }
            foreach (Object o in new Object[] { skin.gameObject, sprites.gameObject, sprite, texture, foreign })
                Object.DestroyImmediateDefault(o);
        }

        [Test]
        public void SkyboxAndProjectorMaterialsAreKeptByID()
        {
            Skybox skybox = m_Object.AddComponent<Skybox>();
            Projector projector = m_Object.AddComponent<Projector>();
            Material material = NewMaterial();
            Assert.IsNull(skybox.material);
            skybox.material = material;
            projector.material = material;
            Assert.AreEqual(material, skybox.material);
            Assert.AreEqual(material, projector.material);
            Object.DestroyImmediateDefault(material);
            Assert.IsNull(projector.material);
            Assert.IsNull(skybox.material);
        }

        // A lens flare's settings come back as set, and a light and a lens
        // flare hold a flare asset until it is destroyed.
        [Test]
        public void LensFlareSettingsAndFlareReferences()
        {
            LensFlare lensFlare = m_Object.AddComponent<LensFlare>();
            Light light = new GameObject("flare light").AddComponent<Light>();
            Assert.IsNull(lensFlare.flare);
            Assert.IsNull(light.flare);
            lensFlare.brightness = 2.5f;
            lensFlare.fadeSpeed = 0.25f;
            lensFlare.color = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            Assert.AreEqual(2.5f, lensFlare.brightness);
            Assert.AreEqual(0.25f, lensFlare.fadeSpeed);
            Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 0.4f), lensFlare.color);

            Flare flare = RenderTestCalls.NewFlare();
            Assert.IsNotNull(flare);
            lensFlare.flare = flare;
            light.flare = flare;
            Assert.AreEqual(flare, lensFlare.flare);
            Assert.AreEqual(flare, light.flare);
            Object.DestroyImmediateDefault(flare);
            Assert.IsNull(lensFlare.flare);
            Assert.IsNull(light.flare);
            Object.DestroyImmediateDefault(light.gameObject);
        }
    }
}
