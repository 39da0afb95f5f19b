// The kit's example scripts: the chat box, the level button, link labels and
// the links they refuse, the idle animator's breaks, and the spawning item's
// drop on a surface.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.Tests
{
    public static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RecordOpenedUrls(bool record);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string OpenedUrls();
    }
}

namespace UiKit.Tests
{
    [TestFixture]
    public class ExampleScriptTests : KitObjects
    {
        UIFontAsset font;

        [SetUp]
        public void UniformFont()
        {
            TextTestFonts.ResetSettings();
            font = Keep(new GameObject("Uniform")).AddComponent<UIFontAsset>();
            font.glyphData = TextTestFonts.UniformTable();
        }

        [TearDown]
        public void Reset()
        {
            TextTestFonts.ResetSettings();
            TestEngine.RecordOpenedUrls(false);
            UICamera.lastHitWorldPos = Vector3.zero;
        }

        UITextWidget Label(string name, string text)
        {
            UITextWidget label = Add<UITextWidget>(name);
            label.fontAsset = font;
            label.storedPivot = WidgetPivot.TopLeft;
            label.width = 300;
            label.height = 40;
            label.sourceText = text;
            return label;
        }

        UiChatInput Chat(bool sample, out UITextEntry entry, out UIScrollingTextLog log)
        {
            log = Add<UIScrollingTextLog>("Log");
            log.outputLabel = Label("Log label", "");
            UITextWidget field = Label("Field", "");
            field.lineLimit = 3;
            entry = field.gameObject.AddComponent<UITextEntry>();
            entry.textLabel = field;
            UiChatInput chat = field.gameObject.AddComponent<UiChatInput>();
            chat.messageList = log;
            chat.fillSample = sample;
            TestEngine.Frames(1);
            return chat;
        }

        [Test]
        public void SubmittedTextMovesToTheListAndCodesAloneAddNothing()
        {
            UITextEntry entry;
            UIScrollingTextLog log;
            Chat(false, out entry, out log);
            Assert.AreEqual(1, entry.textLabel.lineLimit, "a single-line entry");

            entry.value = "[ff0000][-]";
            entry.SubmitEntry();
            Assert.AreEqual(0, log.EntryCount);
            Assert.AreEqual("[ff0000][-]", entry.value, "the input is left as it was");

            entry.value = "[ff0000]hello[-]";
            entry.SubmitEntry();
            Assert.AreEqual(1, log.EntryCount);
            StringAssert.Contains("hello", log.outputLabel.sourceText);
            StringAssert.DoesNotContain("ff0000", log.outputLabel.sourceText);
            Assert.AreEqual("", entry.value);
            Assert.IsFalse(entry.focused);
        }

        [Test]
        public void TheSampleFillsThirtyLines()
        {
            UITextEntry entry;
            UIScrollingTextLog log;
            Chat(true, out entry, out log);
            Assert.AreEqual(30, log.EntryCount);
        }

        [TestCase("https://example.com/a?b=1", true)]
        [TestCase("http://example.com/", true)]
        [TestCase("javascript:alert(1)", false)]
        [TestCase("file:///etc/passwd", false)]
        [TestCase("mailto:a@example.com", false)]
        [TestCase("tel:123", false)]
        [TestCase("/relative/path", false)]
        [TestCase("", false)]
        public void OnlyHttpAndHttpsLinksOpen(string target, bool opened)
        {
            UITextWidget label = Label("Link label", "[url=" + target + "]here[/url]");
            label.gameObject.AddComponent<UiClickOpenLink>();
            TestEngine.Frames(1);
            TestEngine.RecordOpenedUrls(true);
            // The middle of "here", the label's first glyphs (10 wide on a 16-pixel line).
            UICamera.lastHitWorldPos = label.transform.LocalPointToWorld(new Vector3(15f, -8f, 0f));
            label.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            Assert.AreEqual(opened ? target + "\n" : "", TestEngine.OpenedUrls());
        }

        [Test]
        public void ALevelButtonWithoutANameDoesNothing()
        {
            UiClickLoadLevel button = Add<UiClickLoadLevel>("Level button");
            NativeCalls.StartLogCapture();
            button.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            TestEngine.Frames(1);
            Assert.AreEqual("", NativeCalls.StopLogCapture());
            Assert.IsTrue(button != null, "the scene stayed");
        }

        static AnimationClip Clip(Animation animation, string name)
        {
            var clip = new AnimationClip();
            clip.name = name;
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 0.5f, 1));
            animation.AddClip(clip, name);
            return clip;
        }

        [Test]
        public void ThreeBreaksNeverRepeatAndEachIsChosen()
        {
            GameObject hero = Make("Hero");
            Animation animation = Make("Model", hero.transform).AddComponent<Animation>();
            Clip(animation, UiLiterals.IdleClipName);
            foreach (string name in new[] { "_wave", "_yawn", "_stretch" })
                Clip(animation, UiLiterals.IdleClipName + name);
            UiIdleBreaks breaks = hero.AddComponent<UiIdleBreaks>();
            TestEngine.Frames(1);
            Assert.AreEqual(3, breaks.breakClips.Count);
            Assert.AreEqual(0, animation[UiLiterals.IdleClipName].layer);
            Assert.AreEqual(1, animation[UiLiterals.IdleClipName + "_yawn"].layer);
            var seen = new HashSet<int>();
            int previous = breaks.lastBreakIndex;
            for (int i = 0; i < 60; ++i)
            {
                breaks.nextBreakTime = Time.time - 1f;   // the pause is over: a break this frame
                TestEngine.Frames(1);
                Assert.AreNotEqual(previous, breaks.lastBreakIndex, "the same break twice in a row");
                previous = breaks.lastBreakIndex;
                seen.Add(previous);
                float pause = breaks.nextBreakTime - Time.time - breaks.breakClips[previous].length;
                Assert.That(pause, Is.InRange(2f - 1e-3f, 8f + 1e-3f));
            }
            Assert.AreEqual(3, seen.Count);
        }

        [Test]
        public void AnIdleClipAloneKeepsIdlingWithoutTheComponent()
        {
            GameObject hero = Make("Hero");
            Animation animation = hero.AddComponent<Animation>();
            Clip(animation, UiLiterals.IdleClipName);
            hero.AddComponent<UiIdleBreaks>();
            TestEngine.Frames(2);
            Assert.IsNull(hero.GetComponent<UiIdleBreaks>());
            Assert.IsTrue(animation.IsPlaying(UiLiterals.IdleClipName));

            GameObject bare = Make("Bare");
            bare.AddComponent<UiIdleBreaks>();
            NativeCalls.StartLogCapture();
            TestEngine.Frames(2);
            StringAssert.Contains("Bare" + UiLiterals.IdleNeedsAnimation, NativeCalls.StopLogCapture());
            Assert.IsNull(bare.GetComponent<UiIdleBreaks>());
        }

        [Test]
        public void ADropOnATiltedSurfacePlacesTheCopyUprightAlongItsNormal()
        {
            GameObject surface = Make("Table");
            surface.transform.localScale = new Vector3(2f, 2f, 2f);
            surface.AddComponent<UiDropSurface>().alignToSurface = true;
            GameObject prefab = Make("Chair");
            UiDropSpawner item = Add<UiDropSpawner>("Chair icon");
            item.spawnPrefab = prefab;
            TestEngine.Frames(1);
            Vector3 normal = new Vector3(0f, 0.6f, -0.8f);
            UICamera.lastHitWorldPos = new Vector3(1f, 2f, 3f);
            UICamera.lastPhysicsHit = new RaycastHit { point = UICamera.lastHitWorldPos, normal = normal };
            item.EndCarry(surface);
            Assert.AreEqual(1, surface.transform.childCount);
            Transform copy = surface.transform.GetChild(0);
            Keep(copy.gameObject);
            Assert.AreEqual(0f, Vector3.Distance(copy.position, new Vector3(1f, 2f, 3f)), 1e-4f);
            Assert.AreEqual(new Vector3(2f, 2f, 2f), copy.localScale);
            Vector3 up = copy.rotation * new Vector3(0f, 1f, 0f);
            Assert.AreEqual(0f, Vector3.Distance(up, normal), 1e-4f, "its up axis follows the normal");
            TestEngine.Frames(1);
            Assert.IsTrue(item == null, "the dropped item went away");
        }
    }
}
