// Quality levels, the queued-frame limit and the scene's render settings as
// scripts set them.
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class RenderQualitySettingsApiTests
    {
        [SetUp]
        public void Managers() { DeviceTestCalls.EnsureRenderManagers(); }

        [Test]
        public void QualityLevelIsClampedToTheList()
        {
            int last = QualitySettings.names.Length - 1;
            Assert.Greater(last, 0);
            var cases = new[] {
                new { index = -5, expensive = false, expected = 0 },
                new { index = -5, expensive = true, expected = 0 },
                new { index = last + 3, expensive = true, expected = last },
                new { index = 2, expensive = false, expected = 2 },
            };
            foreach (var c in cases)
            {
                QualitySettings.SetQualityLevel(c.index, c.expensive);
                Assert.AreEqual(c.expected, QualitySettings.GetQualityLevel(), c.index + " " + c.expensive);
                Assert.AreEqual(c.expected, (int)QualitySettings.currentLevel);
            }
            QualitySettings.IncreaseLevel();
            Assert.AreEqual(3, QualitySettings.GetQualityLevel());
            QualitySettings.currentLevel = QualityTier.Fastest;
            QualitySettings.DecreaseLevel(true);
            Assert.AreEqual(0, QualitySettings.GetQualityLevel(), "below the first stays first");
        }

        [Test]
        public void QueuedFrameLimitIsClamped()
        {
            var cases = new[] { new { value = 25, device = 10 }, new { value = -7, device = -1 }, new { value = 2, device = 2 } };
            foreach (var c in cases)
            {
                QualitySettings.maxQueuedFrames = c.value;
                Assert.AreEqual(c.device, QualitySettings.maxQueuedFrames, c.value.ToString());
            }
        }

        [Test]
        public void LevelSettersChangeTheCurrentLevelOnly()
        {
            QualitySettings.SetQualityLevel(1, false);
            QualitySettings.shadowCascades = 3;
            QualitySettings.shadowDistance = -4f;
            QualitySettings.lodBias = 1.5f;
            Assert.AreEqual(2, QualitySettings.shadowCascades, "three cascades become two");
            Assert.AreEqual(0f, QualitySettings.shadowDistance);
            Assert.AreEqual(1.5f, QualitySettings.lodBias);
            QualitySettings.SetQualityLevel(2, false);
            Assert.AreNotEqual(1.5f, QualitySettings.lodBias, "another level keeps its own");
        }

        [Test]
        public void DestroyedOcclusionAreaRaises()
        {
            GameObject holder = new GameObject("occlusion");
            OcclusionArea area = holder.AddComponent<OcclusionArea>();
            area.center = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), area.center);
            Object.DestroyImmediateDefault(holder);
            Assert.Throws<System.NullReferenceException>(() => { Vector3 c = area.center; });
        }

        [Test]
        public void FogDistancesAndFlareStrengthRoundTrip()
        {
            RenderSettings.fogStartDistance = 5f;
            RenderSettings.fogEndDistance = 80f;
            RenderSettings.flareStrength = 0.75f;
            Assert.AreEqual(5f, RenderSettings.fogStartDistance);
            Assert.AreEqual(80f, RenderSettings.fogEndDistance);
            Assert.AreEqual(0.75f, RenderSettings.flareStrength);
        }
    }
}
