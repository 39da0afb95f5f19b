// Layers, device and graphics answers, resources by path, scriptable objects
// made by scripts, the iOS device classes and the enabled flag as clips animate it.
using System;
using System.Text;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class MadeAsset : ScriptableObject
    {
        public static int awakes;
        public static int enables;
        public int value = 7;
        void Awake() { ++awakes; }
        void OnEnable() { ++enables; }
    }

    public class NotAnAsset : MonoBehaviour {}

    public class SystemApiTests
    {
        [Test]
        public void LayersOutsideTheTableReadEmpty()
        {
            NativeCalls.StartLogCapture();
            Assert.AreEqual("", LayerMask.LayerToName(32));
            StringAssert.Contains("Layer index out of bounds", NativeCalls.StopLogCapture());
            Assert.AreEqual("Default", LayerMask.LayerToName(0));
            Assert.AreEqual(0, LayerMask.NameToLayer("Default"));
            Assert.AreEqual(-1, LayerMask.NameToLayer("default"), "names compare exactly");
            Assert.AreEqual(-1, LayerMask.NameToLayer(null));
        }

        [Test]
        public void SystemInfoAnswersFromTheDevice()
        {
            var e = Assert.Throws<ArgumentException>(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)21));
            Assert.AreEqual("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat", e.Message);
            Assert.DoesNotThrow(() => SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.BGRA32));
            Assert.AreEqual(-1, SystemInfo.graphicsPixelFillrate);
            Assert.AreEqual(DeviceClass.Handheld, SystemInfo.deviceType);
            Assert.IsTrue(SystemInfo.supportsVertexPrograms);
            Assert.IsFalse(SystemInfo.supportsComputeShaders);
            Assert.Greater(SystemInfo.processorCount, 0);
            Assert.Greater(SystemInfo.systemMemorySize, 0);
            Assert.IsNotNull(SystemInfo.operatingSystem);
            Assert.IsNotNull(SystemInfo.graphicsDeviceName);
            Assert.IsNotEmpty(SystemInfo.processorType);
        }

        [Test]
        public void ProfilerIsAbsent()
        {
            Assert.IsFalse(Profiler.supported);
            Assert.IsFalse(Profiler.enabled);
            Assert.IsNull(Profiler.logFile);
            NativeCalls.StartLogCapture();
            Profiler.enabled = true;
            StringAssert.Contains("Profiler is not supported in this build", NativeCalls.StopLogCapture());
            Profiler.BeginSample("x");
            Profiler.EndSample();
            Assert.AreEqual(0u, Profiler.GetMonoHeapSize());
            Assert.GreaterOrEqual(Profiler.GetTotalReservedMemory(), Profiler.GetTotalAllocatedMemory());
            var q = Assert.Throws<QortaException>(() => QortaEngineInternal.Reproduction.CaptureScreenshot());
            Assert.AreEqual("This method only works with internal development builds.", q.Message);
            RuntimeUndo.RecordObject(null, null);
            RuntimeUndo.RecordObjects(null, null);
            RuntimeUndo.SetTransformParent(null, null, null);
        }

        [Test]
        public void ResourcesByPath()
        {
            string id = Guid.NewGuid().ToString("N");
            TextAsset item = TestEngine.AddTextResource("sys" + id + "/folder/item", Encoding.UTF8.GetBytes("item"));
            TestEngine.AddTextResource("sys" + id + "/folder/other", Encoding.UTF8.GetBytes("other"));
            TestEngine.AddTextResource("sys" + id + "/folderx", Encoding.UTF8.GetBytes("x"));
            Assert.AreEqual(item, Resources.Load("Sys" + id + "/Folder/Item", typeof(TextAsset)), "Folder/Item finds folder/item");
            Assert.AreEqual(2, Resources.LoadAll("sys" + id + "/folder", typeof(TextAsset)).Length, "folder takes folder/..., not folderx");
            Assert.AreEqual(3, Resources.LoadAll("sys" + id, typeof(TextAsset)).Length);
            Assert.GreaterOrEqual(Resources.LoadAll("", typeof(TextAsset)).Length, 3, "an empty prefix takes every resource");
            Assert.AreEqual(0, Resources.LoadAll("sys" + id, typeof(GameObject)).Length);
            Assert.Throws<NullReferenceException>(() => Resources.LoadAll("x", null));
            Assert.IsNull(Resources.LoadAssetAtPath("Assets/x.txt", typeof(Object)));

            ResourceRequest request = Resources.LoadAsync("sys" + id + "/folder/item", typeof(TextAsset));
            WWWPeerTests.FramesUntil(() => request.isDone);
            Assert.AreEqual(item, request.loadedAsset);
        }

        // Only assets are unloaded: a scene's game object or component stays
        // whole (deleting one would leave its game object or hierarchy
        // pointing at freed memory).
        [Test]
        public void UnloadAssetLeavesGameObjectsAndComponents()
        {
            GameObject parent = new GameObject("parent");
            GameObject child = new GameObject("child");
            child.transform.parent = parent.transform;
            LineRenderer line = child.AddComponent<LineRenderer>();
            foreach (Object target in new Object[] { child.transform, line, child })
            {
                NativeCalls.StartLogCapture();
                Resources.UnloadAsset(target);
                StringAssert.Contains("UnloadAsset only unloads assets", NativeCalls.StopLogCapture(), target.name);
                Assert.IsTrue(target != null, target.name + " is still there");
            }
            Assert.AreSame(parent.transform, child.transform.parent);
            Assert.AreSame(line, child.GetComponent<LineRenderer>());
            Assert.AreEqual(1, parent.transform.childCount);
            Object.DestroyImmediateDefault(parent);
            Assert.IsTrue(child == null);

            TextAsset asset = TestEngine.AddTextResource("unload" + Guid.NewGuid().ToString("N"), Encoding.UTF8.GetBytes("a"));
            Resources.UnloadAsset(asset);
            Assert.IsTrue(asset == null, "an asset is deleted");
        }

        [Test]
        public void ScriptableObjectsMadeByScripts()
        {
            Assert.IsTrue(DeviceTestCalls.RegisterScriptOfType(typeof(MadeAsset)));
            Assert.IsTrue(DeviceTestCalls.RegisterScriptOfType(typeof(NotAnAsset)));
            int awakes = MadeAsset.awakes, enables = MadeAsset.enables;

            MadeAsset byName = (MadeAsset)ScriptableObject.CreateInstance("MadeAsset");
            Assert.IsNotNull(byName);
            Assert.AreEqual(7, byName.value);
            Assert.AreEqual(awakes + 1, MadeAsset.awakes, "Awake ran");
            Assert.AreEqual(enables + 1, MadeAsset.enables, "OnEnable ran");

            MadeAsset byType = ScriptableObject.CreateInstance<MadeAsset>();
            Assert.IsNotNull(byType);
            Assert.AreNotEqual(0, byType.instanceId);
            Assert.AreEqual(awakes + 2, MadeAsset.awakes);

            var cases = new[] {
                new { name = "NotAnAsset", message = "Instance of NotAnAsset couldn't be created. The the script class needs to derive from ScriptableObject." },
                new { name = "NoSuchScript", message = "Instance of NoSuchScript couldn't be created because there is no script with that name." },
            };
            foreach (var c in cases)
            {
                NativeCalls.StartLogCapture();
                Assert.IsNull(ScriptableObject.CreateInstance(c.name), c.name);
                StringAssert.Contains(c.message, NativeCalls.StopLogCapture(), c.name);
            }

            NativeCalls.StartLogCapture();
            MadeAsset made = new MadeAsset();
            StringAssert.Contains("QortaEngine.Tests.MadeAsset must be instantiated using the ScriptableObject.CreateInstance method instead of new MadeAsset.",
                                  NativeCalls.StopLogCapture());
            Assert.AreNotEqual(0, made.instanceId, "new works");
            Assert.AreEqual(awakes + 3, MadeAsset.awakes);
            made.SetDirty();
            Object.DestroyImmediateDefault(made);
            Assert.Throws<NullReferenceException>(() => made.SetDirty());
            Object.DestroyImmediateDefault(byName);
            Object.DestroyImmediateDefault(byType);
        }

        [Test]
        public void EnabledFlagAsClipsAnimateIt()
        {
            var names = new[] {
                new { name = "m_Enabled", objectReference = false, bound = true },
                new { name = "m_enabled", objectReference = false, bound = false },
                new { name = "m_Speed", objectReference = false, bound = false },
                new { name = "m_Enabled", objectReference = true, bound = false },
            };
            foreach (var n in names)
                Assert.AreEqual(n.bound, DeviceTestCalls.BindsBehaviourProperty(n.name, n.objectReference), n.name + " " + n.objectReference);

            NotAnAsset behaviour = TestEngine.AddScript<NotAnAsset>("animated");
            var values = new[] {
                new { value = 0.0005f, enabled = false },
                new { value = 0.002f, enabled = true },
                new { value = 0f, enabled = false },
                new { value = -0.5f, enabled = true },
                new { value = -0.0009f, enabled = false },
            };
            foreach (var v in values)
            {
                Assert.AreEqual(v.enabled ? 1f : 0f, DeviceTestCalls.AnimateBehaviourEnabled(behaviour, v.value), v.value.ToString());
                Assert.AreEqual(v.enabled, behaviour.enabled, v.value.ToString());
            }
            Object.DestroyImmediateDefault(behaviour.gameObject);
        }
    }

    public class DeviceApiTests
    {
        [Test]
        public void TouchesOutsideTheCountRaise()
        {
            TestEngine.ResetTouches();
            foreach (int index in new[] { -1, iPhoneInput.touchCount })
            {
                var e = Assert.Throws<QortaException>(() => iPhoneInput.GetTouch(index), index.ToString());
                Assert.AreEqual("Index out of bounds.", e.Message);
            }
            TestEngine.FeedTouch(0, 10, 20, 1.0, 1);
            TestEngine.AdvanceTouches();
            Assert.AreEqual(1, iPhoneInput.touchCount);
            Assert.AreEqual(Input.GetTouch(0).screenPosition, iPhoneInput.GetTouch(0).screenPosition);
            TestEngine.ResetTouches();
            bool multi = iPhoneInput.multiTouchEnabled;
            iPhoneInput.multiTouchEnabled = !multi;
            Assert.AreEqual(!multi, iPhoneInput.multiTouchEnabled);
            iPhoneInput.multiTouchEnabled = multi;
        }

        // The device's screen manager only prints for the setter (the shell
        // owns the orientation); the host's plain manager takes 1 or 3.
        [Test]
        public void VerticalOrientationAsksForPortraitOrLandscape()
        {
            int before = iPhoneSettings.screenOrientation;
            iPhoneSettings.verticalOrientation = true;
            Assert.IsTrue(iPhoneSettings.verticalOrientation);
            Assert.AreEqual(1, iPhoneSettings.screenOrientation);
            iPhoneSettings.verticalOrientation = false;
            Assert.IsFalse(iPhoneSettings.verticalOrientation);
            Assert.AreEqual(3, iPhoneSettings.screenOrientation);
            iPhoneSettings.verticalOrientation = before == 1;
        }

        [Test]
        public void DeviceSettingsAndAnswers()
        {
            bool darken = iPhoneSettings.screenCanDarken;
            iPhoneSettings.screenCanDarken = !darken;
            Assert.AreEqual(!darken, iPhoneSettings.screenCanDarken);
            iPhoneSettings.screenCanDarken = darken;
            Assert.IsNotNull(iPhoneSettings.systemName);
            Assert.IsNotNull(iPhoneSettings.model);
            Assert.AreEqual(iPhone.generation, iPhoneSettings.generation);
            Assert.IsNotNull(iPhone.vendorIdentifier);
            int vibrations = DeviceTestCalls.VibrationCount();
            Handheld.Vibrate();
            iPhoneUtils.Vibrate();
            Assert.AreEqual(vibrations + 2, DeviceTestCalls.VibrationCount());
            Handheld.SetActivityIndicatorStyle(ActivityIndicatorLook.Gray);
            Handheld.StartActivityIndicator();
            Handheld.StopActivityIndicator();
            Handheld.ClearShaderCache();
        }

        // The display buffer's depth and the loading indicator's style are the
        // player settings' own: the shell reads the same values.
        [Test]
        public void HandheldSettingsAreThePlayerSettings()
        {
            DeviceTestCalls.UsePlayerSettings(true);
            try
            {
                foreach (bool deep in new[] { true, false })
                {
                    Handheld.use32BitDisplayBuffer = deep;
                    Assert.AreEqual(deep, Handheld.use32BitDisplayBuffer);
                    Assert.AreEqual(deep, DeviceTestCalls.ShellUses32BitDisplayBuffer());
                }
                var styles = new[] { ActivityIndicatorLook.NoIndicator, ActivityIndicatorLook.Gray,
                                     ActivityIndicatorLook.WhiteLarge, (ActivityIndicatorLook)7 };
                foreach (ActivityIndicatorLook style in styles)
                {
                    Handheld.SetActivityIndicatorStyle(style);
                    Assert.AreEqual((int)style, Handheld.GetActivityIndicatorStyle(), style.ToString());
                }
            }
            finally
            {
                DeviceTestCalls.UsePlayerSettings(false);
            }
        }

        // The settings made for a test may end before the test lets them go;
        // settings made by others in their place are left alone.
        [Test]
        public void PlayerSettingsMadeForATestAndDestroyedEarlyLeaveOthersAlone()
        {
            Handheld.use32BitDisplayBuffer = true;
            Assert.IsFalse(Handheld.use32BitDisplayBuffer, "the host starts without player settings");
            DeviceTestCalls.UsePlayerSettings(true);
            Handheld.use32BitDisplayBuffer = true;
            Assert.IsTrue(Handheld.use32BitDisplayBuffer, "settings to test against");
            Object made = null;
            foreach (Object o in Resources.FindObjectsOfTypeAll(typeof(Object)))
                if (o.name == "PlayerSettings")
                    made = o;
            Assert.IsNotNull(made, "the settings made for the test");
            Object.DestroyImmediateDefault(made);
            Assert.IsFalse(Handheld.use32BitDisplayBuffer, "no settings once they are gone");
            TextureTestCalls.UseLinearColorSpace(true); // makes settings of its own
            try
            {
                DeviceTestCalls.UsePlayerSettings(false);
                Handheld.use32BitDisplayBuffer = true;
                Assert.IsTrue(Handheld.use32BitDisplayBuffer, "the other settings stay in place");
                Handheld.use32BitDisplayBuffer = false;
            }
            finally
            {
                TextureTestCalls.UseLinearColorSpace(false);
            }
        }

        // On the main thread the call would end the process.
        [Test]
        public void AWorkersUnhandledExceptionCallReturns()
        {
            Assert.IsTrue(DeviceTestCalls.CallUnhandledExceptionHandlerOnWorker());
        }
    }
}
