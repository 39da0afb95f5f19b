// The debug overlay: the lines it keeps in play, the engine log outside it,
// values joined into one line, hover tracing under the lines, and the
// dispatcher's switch that reaches it.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;
using Object = QortaEngine.Object;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class DebugOverlayTests : KitObjects
    {
        const BindingFlags kStatic = BindingFlags.Static | BindingFlags.NonPublic;

        // The overlay's state is static: every test starts from none.
        [SetUp]
        [TearDown]
        public void Clear()
        {
            UiDebugOverlay.isPlaying = () => Application.isPlaying;
            ((List<string>)typeof(UiDebugOverlay).GetField("logLines", kStatic).GetValue(null)).Clear();
            typeof(UiDebugOverlay).GetField("traceHover", kStatic).SetValue(null, false);
            if (UiDebugOverlay.Instance != null)
                Object.DestroyImmediateDefault(UiDebugOverlay.Instance.gameObject);
            UICamera.hoverTarget = null;
        }

        [Test]
        public void TwentyFiveLinesInPlayKeepTheLastTwentyOne()
        {
            for (int i = 0; i < 25; ++i)
                UiDebugOverlay.Log("line " + i);
            string[] kept = UiDebugOverlay.LogLines;
            Assert.AreEqual(21, kept.Length);
            Assert.AreEqual("line 4", kept[0]);
            Assert.AreEqual("line 24", kept[20]);
            Assert.IsNotNull(UiDebugOverlay.Instance, "the first line made the overlay");
            Assert.AreEqual(UiLiterals.DebugOverlayObjectName, UiDebugOverlay.Instance.gameObject.name);
            CollectionAssert.AreEqual(kept, UiDebugOverlay.ShownLines());
        }

        [Test]
        public void OutsidePlayALineGoesToTheEngineLogOnly()
        {
            UiDebugOverlay.isPlaying = () => false;
            NativeCalls.StartLogCapture();
            UiDebugOverlay.Log("stopped line");
            StringAssert.Contains("stopped line", NativeCalls.StopLogCapture());
            Assert.IsEmpty(UiDebugOverlay.LogLines);
            Assert.IsNull(UiDebugOverlay.Instance);
        }

        [Test]
        public void ValuesJoinIntoOneLineAndANullValueFails()
        {
            UiDebugOverlay.Log(1, "two", 3);
            Assert.AreEqual(new[] { "1" + UiLiterals.DebugOverlayValueSeparator + "two" + UiLiterals.DebugOverlayValueSeparator + "3" },
                            UiDebugOverlay.LogLines);
            Assert.Throws<NullReferenceException>(() => UiDebugOverlay.Log("a", null));
            Assert.AreEqual(1, UiDebugOverlay.LogLines.Length);
        }

        [Test]
        public void TracingShowsTheHoveredPathUntilALineIsLogged()
        {
            GameObject root = Make("Root");
            GameObject hovered = Make("Say \"hi\"", root.transform);
            UICamera.hoverTarget = hovered;
            CollectionAssert.IsEmpty(UiDebugOverlay.ShownLines(), "tracing is off");
            UICamera.hitDebugOverlay(true);
            Assert.IsTrue(UiDebugOverlay.TraceHover);
            Assert.IsNotNull(UiDebugOverlay.Instance, "switching tracing on made the overlay");
            CollectionAssert.AreEqual(new[] { UiLiterals.DebugOverlayHoverPrefix + "Root/Say hi" }, UiDebugOverlay.ShownLines());
            UiDebugOverlay.Log("a line");
            CollectionAssert.AreEqual(new[] { "a line" }, UiDebugOverlay.ShownLines(), "the lines hide the path");
            UICamera.hitDebugOverlay(false);
            Assert.IsFalse(UiDebugOverlay.TraceHover);
        }

        [Test]
        public void TracingSwitchedOnOutsidePlayStaysOffWhenPlayStarts()
        {
            Make("Hovered");
            UICamera.hoverTarget = GameObject.Find("Hovered");
            UiDebugOverlay.isPlaying = () => false;
            UiDebugOverlay.TraceHover = true;
            UiDebugOverlay.isPlaying = () => true;
            Assert.IsFalse(UiDebugOverlay.TraceHover);
            Assert.IsNull(UiDebugOverlay.Instance);
            CollectionAssert.IsEmpty(UiDebugOverlay.ShownLines());
        }
    }
}
