// The log's stack-trace texts: raw runtime traces cleaned line by line,
// exception text with inner exceptions first, and formatted frames.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class StackTraceTests
    {
        const BindingFlags kStatics = BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static;
        string m_SavedFolder;

        [SetUp]
        public void SaveFolder() { m_SavedFolder = (string)typeof(StackTraceUtility).GetField("projectFolder", kStatics).GetValue(null); }

        [TearDown]
        public void RestoreFolder() { SetProjectFolder(m_SavedFolder); }

        static void SetProjectFolder(string folder)
        {
            typeof(StackTraceUtility).GetMethod("SetProjectFolder", kStatics).Invoke(null, new object[] { folder });
        }

        static string Postprocess(string trace, bool strip)
        {
            return (string)typeof(StackTraceUtility).GetMethod("PostprocessStacktrace", kStatics).Invoke(null, new object[] { trace, strip });
        }

        static void ExceptionText(object exception, out string message, out string trace)
        {
            object[] arguments = { exception, null, null };
            try
            {
                typeof(StackTraceUtility).GetMethod("ExtractStringFromExceptionInternal", kStatics).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
            message = (string)arguments[1];
            trace = (string)arguments[2];
        }

        struct Case
        {
            public string name, folder, input, expected;
            public bool strip;
            public Case(string name, string folder, bool strip, string input, string expected)
            {
                this.name = name; this.folder = folder; this.strip = strip; this.input = input; this.expected = expected;
            }
        }

        [Test]
        public void RawTracesAreCleanedLineByLine()
        {
            const string kModule = "<71c8478d53b540e0a43786ad652bf5d5>";
            const string kSystemPair = "QortaEngine.Debug:LogMessage (Object) (at Debug.cs:1)\nSystem.Foo:Bar () (at Foo.cs:2)\nGame.P:F () (at Assets/P.cs:3)";
            Case[] cases =
            {
                new Case("null", "/proj/", true, null, ""),
                new Case("blank lines", "/proj/", true, "  \n\n \t \n", ""),
                new Case("frame with file", "/proj/", true, "  at Game.Player.Update () [0x00012] in /proj/Assets/Player.cs:42 ",
                         "Game.Player.Update () (at Assets/Player.cs:42)\n"),
                new Case("backslashes", "/proj/", false, "at Game.P.F () [0x1] in /proj/Assets\\Sub\\P.cs:3",
                         "Game.P.F () (at Assets/Sub/P.cs:3)\n"),
                new Case("no file", "/proj/", true, "at Game.P.F () [0x00000] in " + kModule + ":0", "Game.P.F ()\n"),
                new Case("offset without its bracket stays", "/proj/", true, "at Game.P.F () [0x12", "Game.P.F () [0x12\n"),
                new Case("system lines stripped", "/proj/", true, kSystemPair, "System.Foo:Bar ()\nGame.P:F () (at Assets/P.cs:3)\n"),
                new Case("system lines kept", "/proj/", false, kSystemPair, kSystemPair + "\n"),
                new Case("last line is never a system pair", "/proj/", true, "System.A:B () (at a.cs:1)",
                         "System.A:B () (at a.cs:1)\n"),
                new Case("unmanaged frame", "/proj/", false, "at (wrapper managed-to-native) System.Object:X ()\nGame.P:F ()", "Game.P:F ()\n"),
                new Case("internal frames", "/proj/", false,
                         "at QortaEngine.ScriptCompiledCall.Run () [0x0] in " + kModule + ":0\nGame.P:F ()", "Game.P:F ()\n"),
                new Case("wrapper stripped", "/proj/", true, "at (wrapper runtime-invoke) Game.P.F [0x00012]\nGame.P:F ()", "Game.P:F ()\n"),
                new Case("wrapper kept", "/proj/", false, "at (wrapper runtime-invoke) Game.P.F [0x00012]",
                         "(wrapper runtime-invoke) Game.P.F \n"),
                new Case("editor entry stops", "/proj/", true,
                         "Game.P:F ()\nQortaEditor.EditorGUIUtility:RenderGameViewCameras ()\nGame.P:G ()", "Game.P:F ()\n"),
                new Case("editor entry without strip", "/proj/", false,
                         "Game.P:F ()\nQortaEditor.EditorGUIUtility:RenderGameViewCameras ()", "Game.P:F ()\nQortaEditor.EditorGUIUtility:RenderGameViewCameras ()\n"),
                new Case("empty folder", "", true, "at Game.P.F () [0x1] in /proj/Assets/P.cs:3", "Game.P.F () (at /proj/Assets/P.cs:3)\n"),
            };
            foreach (Case c in cases)
            {
                SetProjectFolder(c.folder);
                Assert.AreEqual(c.expected, Postprocess(c.input, c.strip), c.name);
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void ThrowInner() { throw new InvalidOperationException("inner cause"); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void ThrowOuter()
        {
            try
            {
                ThrowInner();
            }
            catch (Exception e)
            {
                throw new ArgumentException("outer wrap", e);
            }
        }

        static Exception Caught(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e;
            }
            return null;
        }

        [Test]
        public void AnInnerExceptionGivesTheMessageAndItsFramesComeFirst()
        {
            string message;
            string trace;
            ExceptionText(Caught(ThrowOuter), out message, out trace);
            Assert.AreEqual("InvalidOperationException: inner cause", message);
            int inner = trace.IndexOf("ThrowInner");
            int rethrow = trace.IndexOf("Rethrow as ArgumentException: outer wrap\n");
            int outer = trace.IndexOf("ThrowOuter", rethrow + 1);
            Assert.IsTrue(inner >= 0 && rethrow > inner && outer > rethrow, trace);

            // A blank message leaves the type name alone.
            ExceptionText(new InvalidOperationException("  "), out message, out trace);
            Assert.AreEqual("InvalidOperationException", message);

            Assert.Throws<ArgumentException>(() => ExceptionText(null, out message, out trace));
            Assert.Throws<ArgumentException>(() => ExceptionText("not an exception", out message, out trace));
            StringAssert.StartsWith("InvalidOperationException: x\n", StackTraceUtility.ExtractStringFromException(new InvalidOperationException("x")));
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static string TraceWithArguments(int count, string name) { return StackTraceUtility.ExtractStackTrace(); }

        [Test]
        public void TheCallersFramesAreFormattedWithoutTheUtilitysOwn()
        {
            string trace = TraceWithArguments(1, "a");
            StringAssert.StartsWith("QortaEngine.Tests.StackTraceTests:TraceWithArguments (Int32, String)\n", trace);
            StringAssert.DoesNotContain("ExtractStackTrace", trace);
            StringAssert.Contains("QortaEngine.Tests.StackTraceTests:TheCallersFramesAreFormattedWithoutTheUtilitysOwn ()\n", trace);
        }

        [Test]
        public void AScriptsExceptionReachesTheLogCleanedInnerFramesFirst()
        {
            List<string> heard = new List<string>();
            Application.RegisterLogCallback((m, s, t) => heard.Add(m + "|" + s));
            try
            {
                Debug.LogExceptionNoContext(Caught(ThrowOuter));
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.AreEqual(1, heard.Count);
            string[] parts = heard[0].Split('|');
            Assert.AreEqual("InvalidOperationException: inner cause", parts[0]);
            string[] lines = parts[1].Split('\n');
            StringAssert.StartsWith("QortaEngine.Tests.StackTraceTests.ThrowInner ()", lines[0]);
            StringAssert.DoesNotContain("[0x", parts[1]);
            StringAssert.Contains("\nRethrow as ArgumentException: outer wrap\n", parts[1]);
        }
    }
}
