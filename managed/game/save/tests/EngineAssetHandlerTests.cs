// Meshes, materials, skinned mesh renderers and sprites through their
// handlers: each saved and read back equal to the original, in every storage
// mode, as a new object.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class EngineAssetHandlerTests
    {
        const string kShaderText = @"Shader ""Test/Saved"" {
Properties {
    _Color (""Main Color"", Color) = (1, 1, 1, 1)
    _MainTex (""Base"", 2D) = ""white"" { }
}
SubShader { Pass { } }
}";
        readonly List<QortaEngine.Object> m_Made = new List<QortaEngine.Object>();

        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        [TearDown]
        public void Destroy()
        {
            for (int i = m_Made.Count - 1; i >= 0; --i)
                if (m_Made[i] != null)
                    QortaEngine.Object.DestroyImmediateDefault(m_Made[i]);
            m_Made.Clear();
        }

        T Made<T>(T made) where T : QortaEngine.Object
        {
            m_Made.Add(made is Component ? (QortaEngine.Object)(made as Component).gameObject : made);
            return made;
        }

        public static readonly object[] Modes = { Mode.Plain, Mode.Cipher };

        T RoundTrip<T>(T value, Mode mode) where T : QortaEngine.Object
        {
            byte[] image = Save(w => w.Write("v", value), mode);
            using (TolqReader reader = Reader(image))
            {
                T read = Made(reader.Read<T>("v"));
                Assert.IsNotNull(read);
                Assert.AreNotSame(value, read);
                return read;
            }
        }

        // A quad of two triangles, skinned to two bones.
        Mesh Quad()
        {
            Mesh mesh = Made(new Mesh());
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0.5f) };
            mesh.triangles = new[] { 0, 2, 1, 2, 3, 1 };
            Vector3 back = new Vector3(0, 0, -1);
            mesh.normals = new[] { back, back, new Vector3(0, 0.6f, -0.8f), back };
            mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            Matrix4x4 moved = Matrix4x4.identity;
            moved.SetColumn(3, new Vector4(1, 2, 3, 1));
            mesh.bindposes = new[] { Matrix4x4.identity, moved };
            BoneWeight weight = new BoneWeight();
            weight.boneIndex1 = 1;
            weight.weight0 = 0.25f;
            weight.weight1 = 0.75f;
            mesh.boneWeights = new[] { weight, weight, weight, weight };
            return mesh;
        }

        static void AssertSameMesh(Mesh expected, Mesh actual)
        {
            CollectionAssert.AreEqual(expected.vertices, actual.vertices, "vertices");
            CollectionAssert.AreEqual(expected.triangles, actual.triangles, "triangles");
            CollectionAssert.AreEqual(expected.normals, actual.normals, "normals");
            CollectionAssert.AreEqual(expected.uv, actual.uv, "uvs");
            CollectionAssert.AreEqual(expected.bindposes, actual.bindposes, "bind poses");
            CollectionAssert.AreEqual(expected.boneWeights, actual.boneWeights, "bone weights");
        }

        Texture2D Checker()
        {
            Texture2D texture = Made(new Texture2D(2, 2, TextureFormat.RGBA32, false));
            texture.SetPixels32(new[] { new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 255), new Color32(0, 0, 255, 255), new Color32(9, 8, 7, 6) });
            texture.ApplyDefault();
            return texture;
        }

        [Test, TestCaseSource("Modes")]
        public void AMeshComesBackEqual(Mode mode)
        {
            Mesh source = Quad();
            AssertSameMesh(source, RoundTrip(source, mode));
        }

        [Test, TestCaseSource("Modes")]
        public void AMaterialComesBackWithItsShaderColourAndTexture(Mode mode)
        {
            if (Shader.Find("Test/Saved") == null)
                QortaEngine.Tests.TestEngine.MapShaderText("Test/Saved", kShaderText);
            Material source = Made(new Material(Shader.Find("Test/Saved")));
            source.fixedNameColor = new Color(0.25f, 0.5f, 0.75f, 1f);
            source.fixedNameTexture = Checker();
            source.fixedNameTextureOffset = new Vector2(0.5f, 0.25f);
            source.fixedNameTextureScale = new Vector2(2f, 3f);
            Assert.IsTrue(source.HasPropertyByName("_Color") && source.HasPropertyByName("_MainTex"), "the shader's properties");
            Material read = RoundTrip(source, mode);
            Assert.AreEqual("Test/Saved", read.shader.name);
            Assert.AreEqual(source.fixedNameColor, read.fixedNameColor);
            Texture2D texture = (Texture2D)read.fixedNameTexture;
            Made(texture);
            Assert.AreNotSame(source.fixedNameTexture, texture);
            CollectionAssert.AreEqual(((Texture2D)source.fixedNameTexture).GetPixels32(), texture.GetPixels32());
            Assert.AreEqual(source.fixedNameTextureOffset, read.fixedNameTextureOffset);
            Assert.AreEqual(source.fixedNameTextureScale, read.fixedNameTextureScale);
        }

        // A save whose material names a shader that is not here (a damaged
        // name, or one this build lacks) is refused with the reader's own
        // error, through every way of reading it, and leaves no material.
        [Test]
        public void AMaterialWhoseShaderIsNotHereIsAFormatError()
        {
            if (Shader.Find("Test/Saved") == null)
                QortaEngine.Tests.TestEngine.MapShaderText("Test/Saved", kShaderText);
            Material source = Made(new Material(Shader.Find("Test/Saved")));
            byte[] image = Save(w => w.Write("v", source), Mode.Plain);
            int at = IndexOf(image, System.Text.Encoding.UTF8.GetBytes("Test/Saved"));
            Assert.GreaterOrEqual(at, 0, "the shader's name is in the save");
            image[at + 5] = (byte)'X';
            int materials = QortaEngine.Object.FindObjectsOfType(typeof(Material)).Length;
            using (TolqReader reader = Reader(image))
                Assert.Throws<TolqFormatException>(() => reader.Read<Material>("v"));
            using (TolqReader reader = Reader(image))
                Assert.Throws<TolqFormatException>(() => reader.ReadAll());
            Assert.AreEqual(materials, QortaEngine.Object.FindObjectsOfType(typeof(Material)).Length);
        }

        static int IndexOf(byte[] bytes, byte[] part)
        {
            for (int i = 0; i + part.Length <= bytes.Length; ++i)
            {
                int j = 0;
                while (j < part.Length && bytes[i + j] == part[j])
                    ++j;
                if (j == part.Length)
                    return i;
            }
            return -1;
        }

        [Test, TestCaseSource("Modes")]
        public void ASkinnedMeshRendererComesBackWithItsBonesBoundsQualityAndMesh(Mode mode)
        {
            GameObject holder = new GameObject("skinned");
            m_Made.Add(holder);
            SkinnedMeshRenderer source = holder.AddComponent<SkinnedMeshRenderer>();
            Transform[] bones = new Transform[2];
            for (int i = 0; i < bones.Length; ++i)
            {
                GameObject bone = new GameObject("bone " + i);
                m_Made.Add(bone);
                bone.transform.position = new Vector3(i, 2 * i, 3);
                bones[i] = bone.transform;
            }
            source.bones = bones;
            source.sharedMesh = Quad();
            source.localBounds = new Bounds(new Vector3(0.5f, 0.5f, 0f), new Vector3(1f, 1f, 0.5f));
            source.quality = SkinBoneLimit.TwoBones;
            SkinnedMeshRenderer read = RoundTrip(source, mode);
            Assert.AreEqual(2, read.bones.Length);
            for (int i = 0; i < bones.Length; ++i)
            {
                Made(read.bones[i]);
                Assert.AreNotSame(bones[i], read.bones[i]);
                Assert.AreEqual(bones[i].position, read.bones[i].position, "bone " + i);
            }
            Assert.AreEqual(source.localBounds, read.localBounds);
            Assert.AreEqual(SkinBoneLimit.TwoBones, read.quality);
            Made(read.sharedMesh);
            AssertSameMesh(source.sharedMesh, read.sharedMesh);
        }

        [Test, TestCaseSource("Modes")]
        public void ASpriteComesBackWithItsRectanglePivotScaleAndName(Mode mode)
        {
            Texture2D texture = Checker();
            Sprite source = Made(Sprite.CreateZeroBorder(texture, new Rect(0, 0, 2, 1), new Vector2(0.25f, 0f), 32f));
            source.name = "hero";
            Sprite read = RoundTrip(source, mode);
            Made(read.texture);
            Assert.AreNotSame(texture, read.texture);
            CollectionAssert.AreEqual(texture.GetPixels32(), read.texture.GetPixels32());
            Assert.AreEqual(source.rect, read.rect);
            Assert.AreEqual(32f, read.pixelsPerUnit, 1e-5f);
            Assert.AreEqual(source.bounds.center.x, read.bounds.center.x, 1e-6f, "pivot x");
            Assert.AreEqual(source.bounds.center.y, read.bounds.center.y, 1e-6f, "pivot y");
            Assert.AreEqual("hero", read.name);
        }
    }
}
