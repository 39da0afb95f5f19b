// Light settings as scripts set them, and the search for lights by type and layer.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class LightApiTests
    {
        GameObject m_Object;

        [SetUp]
        public void Create() { m_Object = new GameObject("light"); }

        [TearDown]
        public void Destroy() { Object.DestroyImmediateDefault(m_Object); }

        Light MakeLight(LightType type, int cullingMask)
        {
            GameObject holder = new GameObject("light " + type);
            holder.transform.parent = m_Object.transform;
            Light light = holder.AddComponent<Light>();
            light.enabled = true;
            light.type = type;
            light.cullingMask = cullingMask;
            return light;
        }

        [Test]
        public void RangeIsNeverNegative()
        {
            Light light = MakeLight(LightType.Point, -1);
            var cases = new[] { new { value = -3f, stored = 0f }, new { value = float.NaN, stored = 0f }, new { value = 7.5f, stored = 7.5f } };
            foreach (var c in cases)
            {
                light.range = c.value;
                Assert.AreEqual(c.stored, light.range, c.value.ToString());
            }
        }

        [Test]
        public void RenderModeOutsideItsRangeRaisesAndKeepsTheMode()
        {
            Light light = MakeLight(LightType.Point, -1);
            light.renderMode = LightRenderMode.Important;
            var cases = new[] { new { value = 3, accepted = false }, new { value = -1, accepted = false }, new { value = 2, accepted = true } };
            foreach (var c in cases)
            {
                if (c.accepted)
                {
                    light.renderMode = (LightRenderMode)c.value;
                    Assert.AreEqual(c.value, (int)light.renderMode);
                    continue;
                }
                ArgumentException raised = Assert.Throws<ArgumentException>(() => light.renderMode = (LightRenderMode)c.value);
                Assert.AreEqual("Invalid value for renderMode", raised.Message);
                Assert.AreEqual(LightRenderMode.Important, light.renderMode, c.value.ToString());
            }
        }

        [Test]
        public void GetLightsMatchesTypeAndLayerBit()
        {
            Light top = MakeLight(LightType.Spot, 1 << 31);
            Light low = MakeLight(LightType.Spot, 1);
            MakeLight(LightType.Point, -1);
            var cases = new[] {
                new { type = LightType.Spot, layer = 31, expected = new[] { top } },
                new { type = LightType.Spot, layer = 0, expected = new[] { low } },
                new { type = LightType.Spot, layer = 40, expected = new Light[0] },
                new { type = LightType.Directional, layer = 0, expected = new Light[0] },
            };
            foreach (var c in cases)
            {
                Light[] found = Light.GetLights(c.type, c.layer);
                Assert.IsNotNull(found);
                CollectionAssert.AreEquivalent(c.expected, found, c.type + " layer " + c.layer);
            }
        }

        [Test]
        public void ShadowCookieAndLightmapSettingsRoundTrip()
        {
            Light light = MakeLight(LightType.Spot, -1);
            light.shadowBias = 0.125f;
            light.shadowSoftness = 2f;
            light.shadowSoftnessFade = 0.5f;
            light.cookieSize = 4f;
            light.alreadyLightmapped = true;
            Assert.AreEqual(0.125f, light.shadowBias);
            Assert.AreEqual(2f, light.shadowSoftness);
            Assert.AreEqual(0.5f, light.shadowSoftnessFade);
            Assert.AreEqual(4f, light.cookieSize);
            Assert.IsTrue(light.alreadyLightmapped);
            light.cookie = null;
            Assert.IsNull(light.cookie);
        }

        [Test]
        public void PixelLightCountIsTheCurrentQualityLevels()
        {
            DeviceTestCalls.EnsureRenderManagers();
            Light.pixelLightCount = 3;
            Assert.AreEqual(3, Light.pixelLightCount);
            Assert.AreEqual(3, QualitySettings.pixelLightCount);
        }
    }
}
