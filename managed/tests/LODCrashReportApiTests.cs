// Level-of-detail groups as scripts set them, and the saved crash reports read
// by plain file names only.
using System;
using System.IO;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class LODGroupApiTests
    {
        GameObject m_Object;

        [SetUp]
        public void Create() { m_Object = new GameObject("lod group"); }

        [TearDown]
        public void Destroy() { Object.DestroyImmediateDefault(m_Object); }

        static LOD[] Levels(params float[] heights)
        {
            var levels = new LOD[heights.Length];
            for (int i = 0; i < heights.Length; ++i)
                levels[i] = new LOD(heights[i], null);
            return levels;
        }

        [Test]
        public void HeightsAreClampedAndMustFall()
        {
            var cases = new[] {
                new { heights = new[] { 0.6f, 0.3f, 0.1f }, stored = new[] { 0.6f, 0.3f, 0.1f }, log = "" },
                new { heights = new[] { 1.5f, 0.5f }, stored = new[] { 1f, 0.5f }, log = "" },
                new { heights = new[] { 0.6f, 0.6f }, stored = new[] { 0.9f }, log = "greater then or equal to a higher detail LOD level." },
                new { heights = new[] { -0.2f, -0.5f }, stored = new[] { 0.9f }, log = "greater then or equal to a higher detail LOD level." },
                new { heights = new[] { float.NaN, 0.5f }, stored = new[] { 0.9f }, log = "greater then or equal to a higher detail LOD level." },
                new { heights = new[] { 0.5f, float.NaN }, stored = new[] { 0.5f, 0f }, log = "" },
                new { heights = new[] { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f },
                      stored = new[] { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f },
                      log = "SetLODs: Attempting to set more then the maximum number of LODS (8) clamping" },
            };
            foreach (var c in cases)
            {
                LODGroup group = new GameObject("group").AddComponent<LODGroup>();
                group.SetLODS(Levels(0.9f));
                NativeCalls.StartLogCapture();
                group.SetLODS(Levels(c.heights));
                string log = NativeCalls.StopLogCapture();
                string label = string.Join(", ", Array.ConvertAll(c.heights, h => h.ToString()));
                if (c.log == "")
                    Assert.AreEqual("", log, label);
                else
                    StringAssert.Contains(c.log, log, label);
                CollectionAssert.AreEqual(c.stored, DeviceTestCalls.LODHeights(group), label);
                Assert.AreEqual(c.stored.Length, group.lodCount, label);
                Object.DestroyImmediateDefault(group.gameObject);
            }
        }

        [Test]
        public void ForcingPastTheLevelsOnlyWarns()
        {
            LODGroup group = m_Object.AddComponent<LODGroup>();
            group.SetLODS(Levels(0.5f, 0.25f));
            NativeCalls.StartLogCapture();
            group.ForceLOD(-1);
            Assert.AreEqual("", NativeCalls.StopLogCapture(), "-1 ends forcing");
            NativeCalls.StartLogCapture();
            group.ForceLOD(group.lodCount);
            StringAssert.Contains("SetLODs: Attempting to force a LOD outside the number available LODs", NativeCalls.StopLogCapture());
        }

        [Test]
        public void SettingsRoundTripAndDestroyedGroupsRaise()
        {
            LODGroup group = m_Object.AddComponent<LODGroup>();
            group.size = 3f;
            group.localReferencePoint = new Vector3(1, 2, 3);
            group.enabled = false;
            Assert.AreEqual(3f, group.size);
            Assert.AreEqual(new Vector3(1, 2, 3), group.localReferencePoint);
            Assert.IsFalse(group.enabled);
            Object.DestroyImmediateDefault(group);
            Assert.Throws<NullReferenceException>(() => group.SetLODS(Levels(0.5f)));
        }
    }

    public class CrashReportApiTests
    {
        const BindingFlags kHidden = BindingFlags.NonPublic | BindingFlags.Static;
        string m_Root;
        string m_PreviousRoot;

        [SetUp]
        public void UseOwnDevice()
        {
            m_Root = Path.Combine(Path.GetTempPath(), "qorta-crash-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(m_Root);
            m_PreviousRoot = TestEngine.UseDeviceRoot(m_Root);
            ForgetCachedReports();
        }

        // The list is read once per run; each test reads its own folder.
        internal static void ForgetCachedReports()
        {
            typeof(CrashReport).GetField("cachedReports", kHidden).SetValue(null, null);
        }

        [TearDown]
        public void RestoreDevice()
        {
            TestEngine.UseDeviceRoot(m_PreviousRoot);
            Directory.Delete(m_Root, true);
            ForgetCachedReports();
        }

        static object Call(string name, params object[] arguments)
        {
            return typeof(CrashReport).GetMethod(name, kHidden).Invoke(null, arguments);
        }

        static object[] ReadData(string name)
        {
            object[] arguments = { name, -7.0, "untouched" };
            Call("GetReportData", arguments);
            return arguments;
        }

        [Test]
        public void NoReportsGiveAnEmptyListAndNoNewest()
        {
            CrashReport[] all = CrashReport.allReports;
            Assert.IsNotNull(all);
            Assert.AreEqual(0, all.Length);
            Assert.IsNull(CrashReport.newestReport);
            CrashReport.RemoveAllReports();
        }

        // Sorted oldest first once per run: a report saved later is not seen,
        // and removals leave the list.
        [Test]
        public void ReportsListOldestFirstAndLeaveWhenRemoved()
        {
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("middle", "second crash", true, 1500000000));
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("newest", "third crash", true, 1600000000));
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("oldest", "first crash", true, 1400000000));
            CrashReport[] all = CrashReport.allReports;
            Assert.AreEqual(3, all.Length);
            var expected = new[] { "first crash", "second crash", "third crash" };
            for (int i = 0; i < expected.Length; ++i)
                StringAssert.Contains(expected[i], all[i].reportText, "position " + i);
            Assert.AreEqual(new DateTime(2017, 7, 14, 2, 40, 0), all[1].reportTime);
            Assert.AreSame(all[2], CrashReport.newestReport);

            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("later", "fourth crash", true, 1700000000));
            Assert.AreEqual(3, CrashReport.allReports.Length, "read once per run");

            all[2].RemoveThisReport();
            Assert.AreSame(all[1], CrashReport.newestReport);
            all[2].RemoveThisReport();
            Assert.AreEqual(2, CrashReport.allReports.Length, "a second removal changes nothing");
            CrashReport.RemoveAllReports();
            Assert.AreEqual(0, CrashReport.allReports.Length);
            Assert.IsNull(CrashReport.newestReport);
            CollectionAssert.AreEqual(new[] { "later" }, (string[])Call("GetReports"), "only the unseen report is left on the device");
        }

        [Test]
        public void NoFolderGivesNoReports()
        {
            CollectionAssert.IsEmpty((string[])Call("GetReports"));
            NativeCalls.StartConsoleCapture();
            object[] data = ReadData("missing");
            StringAssert.Contains("CrashReporter: failed to init crash report", NativeCalls.StopConsoleCapture());
            Assert.AreEqual(-7.0, data[1]);
            Assert.AreEqual("untouched", data[2]);
        }

        [Test]
        public void ReportsReadWithTheirWholeSeconds()
        {
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("dated", "Thread 0 crashed", true, 1400000000.9));
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("undated", "no time", false, 0));
            string[] names = (string[])Call("GetReports");
            Array.Sort(names);
            CollectionAssert.AreEqual(new[] { "dated", "undated" }, names);

            object[] dated = ReadData("dated");
            Assert.AreEqual(1400000000.0, dated[1]);
            StringAssert.Contains("Thread 0 crashed", (string)dated[2]);
            object[] undated = ReadData("undated");
            Assert.AreEqual(0.0, undated[1]);
            StringAssert.Contains("no time", (string)undated[2]);
            Assert.AreEqual(2, CrashReport.allReports.Length);

            Assert.IsTrue((bool)Call("RemoveReport", "dated"));
            Assert.IsFalse((bool)Call("RemoveReport", "dated"), "removed already");
        }

        // A report's time must be a date: one far outside the calendar is not
        // a report, and the others still list.
        [Test]
        public void ATimeBeyondTheCalendarIsNoReport()
        {
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("far", "far away", true, 1e300));
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("before", "long ago", true, -1e18));
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("near", "recent", true, 1400000000));
            NativeCalls.StartConsoleCapture();
            CrashReport[] reports = CrashReport.allReports;
            NativeCalls.StopConsoleCapture();
            Assert.AreEqual(1, reports.Length);
            StringAssert.Contains("recent", reports[0].reportText);
            Assert.AreEqual("untouched", (string)ReadData("far")[2]);
        }

        [Test]
        public void OnlyPlainNamesReachReports()
        {
            string folder = DeviceTestCalls.CrashReportFolderPath();
            Assert.IsTrue(DeviceTestCalls.WriteCrashReport("a", "inside", false, 0));
            string outside = Path.Combine(Path.GetDirectoryName(folder), "a");
            File.WriteAllText(outside, "Qorta crash report\noutside");
            Directory.CreateDirectory(Path.Combine(folder, "a.d"));
            File.WriteAllText(Path.Combine(folder, "a.d", "b"), "Qorta crash report\nnested");

            var cases = new[] {
                new { name = "a", reads = true },
                new { name = "../a", reads = false },
                new { name = "a.d/b", reads = false },
                new { name = "a.d\\b", reads = false },
                new { name = "", reads = false },
                new { name = ".", reads = false },
                new { name = "..", reads = false },
                new { name = "a\0", reads = false },
            };
            foreach (var c in cases)
            {
                NativeCalls.StartConsoleCapture();
                object[] data = ReadData(c.name);
                NativeCalls.StopConsoleCapture();
                Assert.AreEqual(c.reads, (string)data[2] != "untouched", c.name);
                if (!c.reads)
                    Assert.IsFalse((bool)Call("RemoveReport", c.name), c.name);
            }
            Assert.IsTrue(File.Exists(outside), "../a is left alone");
            Assert.IsTrue(File.Exists(Path.Combine(folder, "a.d", "b")), "a.d/b is left alone");
            Assert.IsTrue((bool)Call("RemoveReport", "a"));
        }
    }
}
