// The screen as scripts ask for changes on the device, and the scene's
// light probes, lightmaps and frustum planes.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ScreenApiTests
    {
        [SetUp]
        public void DeviceScreen() { DeviceTestCalls.UseDeviceScreenManager(true); }

        [TearDown]
        public void BaseScreen() { DeviceTestCalls.UseDeviceScreenManager(false); }

        [Test]
        public void RequestedSizeFollowsTheRequestedOrientation()
        {
            var cases = new[] {
                new { orientation = ScreenOrientation.Portrait, width = 1024, height = 768, recordedWidth = 768, recordedHeight = 1024 },
                new { orientation = ScreenOrientation.LandscapeLeft, width = 768, height = 1024, recordedWidth = 1024, recordedHeight = 768 },
                new { orientation = ScreenOrientation.Portrait, width = 0, height = 768, recordedWidth = 0, recordedHeight = 768 },
            };
            foreach (var c in cases)
            {
                Screen.orientation = c.orientation;
                Screen.SetResolution(c.width, c.height, true);
                int width, height;
                DeviceTestCalls.DeviceRequestedScreenSize(out width, out height);
                Assert.AreEqual(c.recordedWidth, width, c.orientation + " " + c.width + "x" + c.height);
                Assert.AreEqual(c.recordedHeight, height);
            }
        }

        [Test]
        public void FullScreenUnchangedAsksForNothing()
        {
            bool current = Screen.fullScreen;
            Screen.fullScreen = current;
            Assert.AreEqual(-1, DeviceTestCalls.RequestedFullscreen());
            Screen.fullScreen = !current;
            Assert.AreEqual(current ? 0 : 1, DeviceTestCalls.RequestedFullscreen());
        }

        [Test]
        public void TheLastFullScreenAskOfAFrameWins()
        {
            bool current = Screen.fullScreen;
            var asks = new[] { new { value = !current, requested = current ? 0 : 1 },
                               new { value = current, requested = current ? 1 : 0 },
                               new { value = current, requested = current ? 1 : 0 } };
            foreach (var a in asks)
            {
                Screen.fullScreen = a.value;
                Assert.AreEqual(a.requested, DeviceTestCalls.RequestedFullscreen(), a.value.ToString());
            }
        }

        [Test]
        public void SleepTimeoutIsTheIdleTimer()
        {
            var cases = new[] { new { value = 30, reads = 15 }, new { value = -1, reads = -1 }, new { value = 0, reads = 15 } };
            foreach (var c in cases)
            {
                Screen.sleepTimeout = c.value;
                Assert.AreEqual(c.reads, Screen.sleepTimeout, c.value.ToString());
            }
            Screen.sleepTimeout = -1;
        }

        [Test]
        public void ResolutionsAndAutorotation()
        {
            Assert.IsNotNull(Screen.resolutions);
            Assert.AreEqual(0, Screen.resolutions.Length);
            Assert.AreEqual(60, Screen.currentResolution.refreshRate);
            Assert.DoesNotThrow(() => { float dpi = Screen.dpi; });
            Assert.IsTrue(Screen.showCursor);
            Assert.IsFalse(Screen.lockCursor);
            Screen.autorotateToLandscapeRight = true;
            Screen.autorotateToPortrait = false;
            Assert.IsTrue(Screen.autorotateToLandscapeRight);
            Assert.IsFalse(Screen.autorotateToPortrait);
            Screen.autorotateToLandscapeRight = false;
            Assert.IsFalse(Screen.autorotateToLandscapeRight);
        }
    }

    public class LightmapProbeApiTests
    {
        [SetUp]
        public void Managers() { DeviceTestCalls.EnsureRenderManagers(); }

        [Test]
        public void CoefficientArraysMustHaveTheirLength()
        {
            LightProbes probes = DeviceTestCalls.NewLightProbes(2);
            Assert.AreEqual(2, probes.count);
            Assert.AreEqual(0, probes.cellCount);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), probes.positions[1]);
            float[] read = probes.coefficients;
            Assert.AreEqual(54, read.Length);
            Assert.AreEqual(30f, read[30]);

            var interpolate = new[] { new { length = 26, fails = true }, new { length = 28, fails = true }, new { length = 27, fails = false } };
            foreach (var c in interpolate)
            {
                float[] output = new float[c.length];
                TestDelegate call = () => probes.GetInterpolatedLightProbe(Vector3.zero, null, output);
                if (c.fails)
                    Assert.AreEqual("Coefficients array must have 9*3 elements", Assert.Throws<ArgumentException>(call).Message);
                else
                    Assert.DoesNotThrow(call);
            }

            var writes = new[] { new { length = 53, fails = true }, new { length = 54, fails = false } };
            foreach (var c in writes)
            {
                float[] values = new float[c.length];
                values[0] = -2f;
                if (c.fails)
                {
                    ArgumentException raised = Assert.Throws<ArgumentException>(() => probes.coefficients = values);
                    Assert.AreEqual("Coefficients array must have probeCount*9*3 elements", raised.Message);
                    Assert.AreEqual(0f, probes.coefficients[0], "unchanged");
                    continue;
                }
                probes.coefficients = values;
                Assert.AreEqual(-2f, probes.coefficients[0]);
            }
            Object.DestroyImmediateDefault(probes);
            Assert.Throws<NullReferenceException>(() => { int n = probes.count; });
        }

        [Test]
        public void LightmapsModeOutsideItsRangeRaises()
        {
            var cases = new[] { new { value = 4, accepted = false }, new { value = -1, accepted = false }, new { value = 3, accepted = true }, new { value = 1, accepted = true } };
            foreach (var c in cases)
            {
                if (c.accepted)
                {
                    LightmapSettings.lightmapsMode = (LightmapLayout)c.value;
                    Assert.AreEqual(c.value, (int)LightmapSettings.lightmapsMode);
                    continue;
                }
                ArgumentException raised = Assert.Throws<ArgumentException>(() => LightmapSettings.lightmapsMode = (LightmapLayout)c.value);
                Assert.AreEqual("Invalid value for lightmapsmode", raised.Message);
            }
            ColorSpaceKind baked = LightmapSettings.bakedColorSpace;
            LightmapSettings.bakedColorSpace = baked == ColorSpaceKind.Linear ? ColorSpaceKind.Gamma : ColorSpaceKind.Linear;
            Assert.AreEqual(baked, LightmapSettings.bakedColorSpace, "the baked colour space is read-only");
        }

        [Test]
        public void LightmapListRoundTripsAsNewRecords()
        {
            LightmapSettings.lightmaps = new[] { new LightmapData(), new LightmapData() };
            LightmapData[] first = LightmapSettings.lightmaps;
            LightmapData[] second = LightmapSettings.lightmaps;
            Assert.AreEqual(2, first.Length);
            Assert.AreNotSame(first[0], second[0]);
            Assert.IsNull(first[0].farLightmap);

            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => LightmapSettings.lightmaps = new LightmapData[] { new LightmapData(), null });
            Assert.AreEqual("Element 1 is null", raised.Message);
            Assert.AreEqual(2, LightmapSettings.lightmaps.Length, "unchanged by the refused list");

            LightmapSettings.lightmaps = new LightmapData[0];
            Assert.AreEqual(0, LightmapSettings.lightmaps.Length);
            LightmapSettings.lightmaps = null;
            Assert.AreEqual(0, LightmapSettings.lightmaps.Length);
        }

        [Test]
        public void LightProbeGroupPositionsAreAlwaysEmpty()
        {
            GameObject holder = new GameObject("probe group");
            LightProbeGroup group = holder.AddComponent<LightProbeGroup>();
            group.probePositions = new[] { Vector3.one, Vector3.zero };
            Assert.IsNotNull(group.probePositions);
            Assert.AreEqual(0, group.probePositions.Length);
            Object.DestroyImmediateDefault(holder);
        }

        [Test]
        public void FrustumPlanesOfTheIdentityAreTheUnitCube()
        {
            Plane[] planes = GeometryUtility.ExtractFrustumPlanes(Matrix4x4.identity);
            var expected = new[] {
                new Vector3(1f, 0f, 0f), new Vector3(-1f, 0f, 0f), new Vector3(0f, 1f, 0f),
                new Vector3(0f, -1f, 0f), new Vector3(0f, 0f, 1f), new Vector3(0f, 0f, -1f),
            };
            Assert.AreEqual(6, planes.Length);
            for (int i = 0; i < 6; ++i)
            {
                Assert.AreEqual(expected[i], planes[i].normal, "plane " + i);
                Assert.AreEqual(1f, planes[i].distance, 1e-6f, "plane " + i);
            }
            var boxes = new[] {
                new { center = Vector3.zero, inside = true },
                new { center = new Vector3(1.4f, 0f, 0f), inside = true },
                new { center = new Vector3(3f, 0f, 0f), inside = false },
            };
            foreach (var b in boxes)
                Assert.AreEqual(b.inside, GeometryUtility.TestPlanesAABB(planes, new Bounds(b.center, Vector3.one)), b.center.ToString());
        }

        [Test]
        public void EveryPlaneOfALongListCanRejectTheBox()
        {
            var cases = new[] { new { rejecting = -1, inside = true }, new { rejecting = 0, inside = false },
                                new { rejecting = 31, inside = false }, new { rejecting = 32, inside = false },
                                new { rejecting = 39, inside = false } };
            foreach (var c in cases)
            {
                Plane[] planes = new Plane[40];
                for (int i = 0; i < planes.Length; ++i)
                    planes[i] = new Plane(new Vector3(1f, 0f, 0f), i == c.rejecting ? -10f : 10f);
                Assert.AreEqual(c.inside, GeometryUtility.TestPlanesAABB(planes, new Bounds(Vector3.zero, Vector3.one)),
                                "rejecting plane " + c.rejecting);
            }
        }
    }
}
