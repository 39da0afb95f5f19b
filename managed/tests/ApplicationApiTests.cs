// Application as scripts reach it without a Data folder: unknown levels, the
// page-call text this player logs, the streaming answers and authorization.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ApplicationApiTests
    {
        const string kCallPrefix = "External Call: ";

        static string Logged(Action call)
        {
            NativeCalls.StartLogCapture();
            try { call(); }
            catch { NativeCalls.StopLogCapture(); throw; }
            return NativeCalls.StopLogCapture();
        }

        static string Sent(Action call)
        {
            string log = Logged(call);
            Assert.IsTrue(log.StartsWith(kCallPrefix), log);
            return log.Substring(kCallPrefix.Length).TrimEnd('\n');
        }

        [Test]
        public void AnUnknownLevelGivesNullAndAnError()
        {
            AsyncOperation operation = null;
            string log = Logged(() => operation = Application.LoadLevelInBackgroundByName("NoSuchLevel"));
            Assert.IsNull(operation);
            StringAssert.Contains("Level 'NoSuchLevel' (-1) couldn't be loaded", log);
            Assert.IsNull(Application.LoadLevelAdditiveInBackgroundByIndex(99));
        }

        [Test]
        public void EvalEndsTheScriptWithASemicolonOnce()
        {
            string[,] cases = { { "a()", "a();" }, { "a();", "a();" }, { "", "" } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                string script = cases[i, 0];
                Assert.AreEqual(cases[i, 1], Sent(() => Application.ExternalEval(script)), "'" + script + "'");
            }
            Assert.Throws<NullReferenceException>(() => Application.ExternalEval(null));
        }

        [Test]
        public void CallArgumentsBecomeScriptLiterals()
        {
            object[][] cases = {
                new object[] { "f(null);", null },
                new object[] { "f(\"say \\\"hi\\\"\");", "say \"hi\"" },
                new object[] { "f(\"a\\\\b\",\"1\\n2\\r\");", "a\\b", "1\n2\r" },
                new object[] { "f(\"ab\");", "a\0b" },
                new object[] { "f(1,-2,-3,4,5);", (byte)1, (sbyte)-2, (short)-3, (ushort)4, 5 },
                new object[] { "f(\"7\");", 7L },
                new object[] { "f(0.5,0.25);", 0.5f, 0.25 },
                new object[] { "f(\"\\\"\",\"c\");", '"', 'c' },
                new object[] { "f([1,[\"a\",null]],[]);", new object[] { 1, new List<object> { "a", null } }, new int[0] },
                new object[] { "f();" },
            };
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            // A culture whose decimal separator is the comma must not leak into the text.
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                foreach (object[] c in cases)
                {
                    object[] arguments = new object[c.Length - 1];
                    Array.Copy(c, 1, arguments, 0, arguments.Length);
                    Assert.AreEqual(c[0], Sent(() => Application.ExternalCall("f", arguments)));
                }
            }
            finally { Thread.CurrentThread.CurrentCulture = culture; }
            Assert.Throws<NullReferenceException>(() => Application.ExternalCall("f", (object[])null));
        }

        [Test]
        public void StreamingAnswersForALocalBuild()
        {
            Assert.AreEqual(1f, Application.GetStreamProgressForLevel("anything"));
            Assert.AreEqual(0f, Application.GetStreamProgressForLevel(-1));
            Assert.AreEqual(0f, Application.GetStreamProgressForLevel(Application.levelCount));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded(Application.levelCount));
        }

        [Test]
        public void OpenUrlHandsTheTextToTheShell()
        {
            Application.OpenURL("https://example.com/"); // no shell: nothing happens
            TestEngine.RecordOpenedUrls(true);
            try
            {
                Application.OpenURL("https://example.com/caf\u00e9?q=1");
                Application.OpenURL("");
                Assert.AreEqual("https://example.com/caf\u00e9?q=1\n\n", TestEngine.OpenedUrls());
            }
            finally { TestEngine.RecordOpenedUrls(false); }
        }

        // Suites run side by side: the host's device folders (saves,
        // preferences) are the run's own, under the root the environment
        // names, never the user's one container they would share.
        [Test]
        public void TheDeviceFoldersAreTheRunsOwn()
        {
            string root = Environment.GetEnvironmentVariable("QORTA_DEVICE_ROOT");
            Assert.IsFalse(string.IsNullOrEmpty(root), "no root of the run's own");
            StringAssert.StartsWith(root + "/", Application.persistentDataPath);
        }

        [Test]
        public void ScreenshotRequestsWaitUnderTheDocumentsFolderAndOddNamesAreRefused()
        {
            string folder = Application.persistentDataPath;
            Application.CaptureScreenshotDefault("shot.png");
            Assert.AreEqual(folder + "/shot.png", TestEngine.PendingScreenshot());
            Application.CaptureScreenshot("later.png", 4);
            Assert.AreEqual(folder + "/later.png", TestEngine.PendingScreenshot(), "a new request replaces the old one");
            foreach (string name in new[] { "../up.png", "a/b.png", "x\0y.png", "", null })
            {
                string log = Logged(() => Application.CaptureScreenshot(name, 1));
                StringAssert.Contains("is not a plain file name", log, "'" + name + "'");
                Assert.AreEqual(folder + "/later.png", TestEngine.PendingScreenshot(), "'" + name + "'");
            }
        }

        [Test]
        public void PlatformAndAuthorizationFacts()
        {
            Assert.AreEqual(8, Application.platform);
            Assert.IsTrue(Application.platformInFirstGroup);
            Assert.IsFalse(Application.platformInSecondGroup);
            Assert.IsTrue(Application.HasUserAuthorization(0), "asking for nothing is granted");
            // Without a shell every kind reads as authorized: nothing is asked.
            Assert.IsTrue(Application.RequestUserAuthorization(3).isDone);
        }
    }
}
