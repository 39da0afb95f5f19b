// Shaders and materials as scripts use them: property IDs, the process's
// keyword mask, passes, queues, blending two materials, keywords and copies.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class MaterialShaderApiTests
    {
        internal const string kShaderText = @"Shader ""Test/Props"" {
Properties {
    _Color (""Main Color"", Color) = (1, 0.5, 0.25, 0.75)
    _Shine (""Shininess"", Range (0, 1)) = 0.5
    _MainTex (""Base"", 2D) = ""white"" { }
}
SubShader { Tags { ""RenderType"" = ""Opaque"" } Pass { ZWrite Off } Pass { ZWrite On } }
}";

        [SetUp]
        public void AllowPassesWithoutPrograms() { RenderTestCalls.UseFixedFunctionPasses(); }

        [Test]
        public void PropertyIDsAreStableAndNullIsMinusOne()
        {
            Assert.AreEqual(-1, Shader.PropertyToID(null));
            int id = Shader.PropertyToID("_QortaTestProperty");
            Assert.AreEqual(id, Shader.PropertyToID("_QortaTestProperty"));
            Assert.AreNotEqual(id, Shader.PropertyToID("_QortaTestProperty\u00e9"));
            // Names past the short ASCII form take the UTF-8 conversion and name the same property.
            foreach (int length in new[] { 255, 256, 300 })
            {
                string name = "_" + new string('q', length - 1);
                Assert.AreEqual(Shader.PropertyToID(name), Shader.PropertyToID(string.Copy(name)), length.ToString());
                Assert.AreNotEqual(Shader.PropertyToID(name), Shader.PropertyToID(name + "x"), length.ToString());
            }
        }

        [Test]
        public void AGlobalKeywordPastBit31SetsOnlyItsHighWordBit()
        {
            int index = -1;
            string name = null;
            for (int i = 0; i < 64 && index < 32; ++i)
            {
                name = "QORTA_TEST_KEYWORD_" + i;
                index = RenderTestCalls.KeywordIndex(name);
            }
            Assert.That(index, Is.InRange(32, 63), "a keyword in the high word");
            uint low, high, lowAfter, highAfter;
            RenderTestCalls.GlobalKeywordWords(out low, out high);
            Shader.EnableKeyword(name);
            RenderTestCalls.GlobalKeywordWords(out lowAfter, out highAfter);
            Assert.AreEqual(low, lowAfter);
            Assert.AreEqual(high | (1u << (index - 32)), highAfter);
            Shader.DisableKeyword(name);
            RenderTestCalls.GlobalKeywordWords(out lowAfter, out highAfter);
            Assert.AreEqual(low, lowAfter);
            Assert.AreEqual(high & ~(1u << (index - 32)), highAfter);
        }

        [Test]
        public void PropertiesByNameAndByID()
        {
            Material material = new Material(kShaderText);
            Assert.AreEqual("Test/Props", material.shader.name);
            Assert.IsTrue(material.HasPropertyByName("_Shine"));
            Assert.IsFalse(material.HasPropertyByName("_Nothing"));
            Assert.AreEqual(0.5f, material.GetFloatByName("_Shine"));
            material.SetIntByName("_Shine", 16777217);
            Assert.AreEqual(16777216f, material.GetFloat(Shader.PropertyToID("_Shine")));
            var truncations = new[] { new { stored = -2.7f, read = -2 }, new { stored = 2.7f, read = 2 }, new { stored = float.NaN, read = 0 }, new { stored = 1e10f, read = int.MaxValue } };
            foreach (var c in truncations)
            {
                material.SetFloatByName("_Shine", c.stored);
                Assert.AreEqual(c.read, material.GetIntByName("_Shine"), c.stored.ToString());
            }
            material.SetVectorByName("_Color", new Vector4(0.1f, 0.2f, 0.3f, 0.4f));
            Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 0.4f), material.fixedNameColor);
            Assert.AreEqual(new Vector4(0.1f, 0.2f, 0.3f, 0.4f), material.GetVectorById(Shader.PropertyToID("_Color")));
            material.fixedNameTextureOffset = new Vector2(0.25f, 0.5f);
            material.fixedNameTextureScale = new Vector2(2f, 3f);
            Assert.AreEqual(new Vector2(0.25f, 0.5f), material.fixedNameTextureOffset);
            Assert.AreEqual(new Vector2(2f, 3f), material.TextureScaleByName("_MainTex"));
            Matrix4x4 matrix = Matrix4x4.identity;
            matrix.m03 = 7f;
            material.SetMatrixByName("_Frame", matrix);
            Assert.AreEqual(7f, material.GetMatrixByName("_Frame").m03);
            Assert.AreEqual("Opaque", material.GetTagNoDefault("RenderType", false));
            Assert.AreEqual("", material.GetTagNoDefault("NoSuchTag", true));
            Assert.AreEqual("fallback", material.GetTag("NoSuchTag", true, "fallback"));
            Object.DestroyImmediateDefault(material);
        }

        [Test]
        public void LerpClampsItsFactor()
        {
            Material start = new Material(kShaderText);
            Material end = new Material(start);
            Material blend = new Material(start);
            start.SetFloatByName("_Shine", 0f);
            start.fixedNameColor = new Color(0f, 0f, 0f, 0f);
            end.SetFloatByName("_Shine", 1f);
            end.fixedNameColor = new Color(1f, 1f, 1f, 1f);
            var cases = new[] { new { t = 1.5f, value = 1f }, new { t = -1f, value = 0f }, new { t = 0.25f, value = 0.25f } };
            foreach (var c in cases)
            {
                blend.Lerp(start, end, c.t);
                Assert.AreEqual(c.value, blend.GetFloatByName("_Shine"), 1e-6f, c.t.ToString());
                Assert.AreEqual(c.value, blend.fixedNameColor.g, 1e-6f, c.t.ToString());
            }
            Assert.Throws<NullReferenceException>(() => blend.Lerp(start, null, 0.5f));
            foreach (Material m in new[] { start, end, blend })
                Object.DestroyImmediateDefault(m);
        }

        [Test]
        public void PassesQueuesAndKeywords()
        {
            Material material = new Material(kShaderText);
            Assert.AreEqual(2, material.passCount);
            bool result = true;
            string log = RenderTestCalls.Logged(() => result = material.SetPass(2));
            Assert.IsFalse(result);
            StringAssert.Contains("Trying to access pass 2, but material 'Test/Props' subshader (0) has only 2 valid passes.", log);
            Assert.IsTrue(material.SetPass(1));

            int shaderQueue = material.shader.renderQueue;
            Assert.AreEqual(shaderQueue, material.renderQueue);
            material.renderQueue = 3000;
            Assert.AreEqual(3000, material.renderQueue);
            material.renderQueue = -1;
            Assert.AreEqual(shaderQueue, material.renderQueue);

            Assert.AreEqual(0, material.shaderKeywords.Length);
            material.shaderKeywords = new[] { "KEY_A", "KEY_B" };
            material.DisableKeyword("KEY_A");
            material.EnableKeyword("KEY_C");
            CollectionAssert.AreEqual(new[] { "KEY_B", "KEY_C" }, material.shaderKeywords);
            Object.DestroyImmediateDefault(material);
        }

        [Test]
        public void CopiesAndNullSources()
        {
            Material source = new Material(kShaderText);
            source.SetFloatByName("_Shine", 0.75f);
            Material copy = new Material(source);
            Assert.AreEqual(0.75f, copy.GetFloatByName("_Shine"));
            Material target = new Material(source.shader);
            Assert.AreEqual(0.5f, target.GetFloatByName("_Shine"));
            string log = RenderTestCalls.Logged(() => target.CopyPropertiesFromMaterial(null));
            StringAssert.Contains("Trying to copy properties from null material.", log);
            Assert.AreEqual(0.5f, target.GetFloatByName("_Shine"));
            target.CopyPropertiesFromMaterial(source);
            Assert.AreEqual(0.75f, target.GetFloatByName("_Shine"));
            Assert.Throws<NullReferenceException>(() => new Material((Shader)null));
            Assert.IsNull(Shader.Find("No/Such/Shader"));
            Object.DestroyImmediateDefault(source);
            Object.DestroyImmediateDefault(copy);
            Object.DestroyImmediateDefault(target);
            Assert.Throws<NullReferenceException>(() => copy.SetFloatByName("_Shine", 1f));
        }
    }
}
