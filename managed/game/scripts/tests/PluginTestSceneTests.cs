// The plug-in test scenes: a press turns a caption to the unreachable text
// once, Escape goes back to the menu (and quits there), screen 3's field shows
// in three captions, and a touch on a menu button loads its scene.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetKeyState(int code, bool down);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern double ClockSeconds();

        public static MonoBehaviour AddScriptOfType(string name, System.Type type) { return AddScriptObject(name, type); }
    }
}

namespace GameScripts.Tests
{
    [TestFixture]
    public class PluginTestSceneTests
    {
        readonly List<int> m_Loaded = new List<int>();
        int m_Quits;
        MonoBehaviour m_Scene;
        int oldWidth, oldHeight;

        [SetUp]
        public void StandIn()
        {
            m_Loaded.Clear();
            m_Quits = 0;
            PluginTestScene.loadLevel = index => m_Loaded.Add(index);
            PluginTestScene.quit = () => ++m_Quits;
            TestEngine.SetScreenSize(320, 480, out oldWidth, out oldHeight);
        }

        [TearDown]
        public void Restore()
        {
            PluginTestScene.loadLevel = Application.LoadLevelAsyncByIndex;
            PluginTestScene.quit = Application.Quit;
            if (m_Scene != null)
                QortaEngine.Object.DestroyImmediateDefault(m_Scene.gameObject);
            TestEngine.ResetTouches();
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
        }

        T Scene<T>() where T : MonoBehaviour
        {
            T scene = TestEngine.AddScript<T>(typeof(T).Name);
            m_Scene = scene;
            TestEngine.Frames(1);
            return scene;
        }

        [TestCase(typeof(PluginTestScreen1), 7, PluginTestTexts.Unreachable)]
        [TestCase(typeof(PluginTestScreen2), 11, PluginTestTexts.Unreachable)]
        [TestCase(typeof(PluginTestScreen3), 6, PluginTestTexts.Unreachable)]
        [TestCase(typeof(PluginTestScreen4), 3, PluginTestTexts.StoreUnreachable)]
        [TestCase(typeof(PluginTestScreen5), 3, PluginTestTexts.Unreachable)]
        public void APressReplacesItsCaptionOnceAndOnlyItsOwn(System.Type type, int buttons, string unreachable)
        {
            PluginTestScreen screen = (PluginTestScreen)TestEngine.AddScriptOfType(type.Name, type);
            m_Scene = screen;
            Assert.AreEqual(buttons, screen.captions.Length);
            string[] before = (string[])screen.captions.Clone();
            screen.Press(buttons - 1);
            Assert.AreEqual(unreachable, screen.captions[buttons - 1]);
            screen.Press(buttons - 1);
            Assert.AreEqual(unreachable, screen.captions[buttons - 1], "a second press leaves it");
            for (int i = 0; i < buttons - 1; ++i)
                Assert.AreEqual(before[i], screen.captions[i]);
        }

        void Escape()
        {
            TestEngine.SetKeyState(PluginTestScene.EscapeKey, true);
            TestEngine.Frames(1);
            TestEngine.SetKeyState(PluginTestScene.EscapeKey, false);
            TestEngine.Frames(1);
        }

        [Test]
        public void EscapeOnAScreenGoesToTheMenuAndOnTheMenuQuits()
        {
            Scene<PluginTestScreen2>();
            Escape();
            CollectionAssert.AreEqual(new[] { 0 }, m_Loaded);
            Assert.AreEqual(0, m_Quits);
            QortaEngine.Object.DestroyImmediateDefault(m_Scene.gameObject);
            Scene<PluginTestMenu>();
            Escape();
            Assert.AreEqual(1, m_Quits);
            CollectionAssert.AreEqual(new[] { 0 }, m_Loaded, "the menu loads nothing");
        }

        [Test]
        public void TheFieldsTextShowsInThreeCaptions()
        {
            PluginTestScreen3 screen = Scene<PluginTestScreen3>();
            screen.fieldText = "x7";
            var shown = new List<int>();
            for (int i = 0; i < screen.captions.Length; ++i)
                if (screen.Shown(i).Contains("x7"))
                    shown.Add(i);
            CollectionAssert.AreEqual(new[] { 0, 4, 5 }, shown);
            Assert.AreEqual(screen.captions[0] + "x7", screen.Shown(0));
            Assert.AreEqual("x7" + screen.captions[5], screen.Shown(5));
        }

        [Test]
        public void ATouchOnAMenuButtonLoadsItsScene()
        {
            Scene<PluginTestMenu>();
            Rect second = PluginTestMenu.ButtonRect(1);
            foreach (int phase in new[] { 0, 3 })
            {
                TestEngine.FeedTouch(0, phase, second.x + 40f, second.y + 30f, TestEngine.ClockSeconds(), 1);
                TestEngine.AdvanceTouches();
                TestEngine.Frames(1);
            }
            CollectionAssert.AreEqual(new[] { 2 }, m_Loaded);
        }
    }
}
