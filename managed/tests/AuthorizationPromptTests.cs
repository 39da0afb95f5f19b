// The authorization prompt: a screen too small denies the request at start,
// the window sits at the screen's centre by the prompt's formula, and each of
// its three laid-out buttons gives its answer to a waiting request.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class AuthorizationPromptTests
    {
        int m_OldWidth, m_OldHeight;
        AuthorizationPrompt m_Prompt;
        readonly List<string> m_Errors = new List<string>();

        void Open(int width, int height, int mode)
        {
            TestEngine.SetScreenSize(width, height, out m_OldWidth, out m_OldHeight);
            TestEngine.SetUserAuthorizationRequest(mode, 0);
            Application.RegisterLogCallback((message, stack, type) =>
            {
                if (type == LogType.Error)
                    m_Errors.Add(message);
            });
            m_Prompt = TestEngine.AddScript<AuthorizationPrompt>("prompt");
            TestEngine.Frames(1);
        }

        [TearDown]
        public void Close()
        {
            Application.RegisterLogCallback(null);
            TestEngine.SetBuiltinScript(null, null);
            // The request is answered before the frame, and every prompt goes
            // (the test's own and one the engine put up): a request left
            // waiting, or a prompt left standing, would be the next test's.
            TestEngine.SetUserAuthorizationRequest(0, 3);
            foreach (Object prompt in Object.FindObjectsOfType(typeof(AuthorizationPrompt)))
                Object.DestroyNoDelay(((AuthorizationPrompt)prompt).gameObject);
            m_Prompt = null;
            TestEngine.Frames(1);
            TestEngine.ResetTouches();
            int width, height;
            TestEngine.SetScreenSize(m_OldWidth, m_OldHeight, out width, out height);
            m_Errors.Clear();
        }

        [Test]
        public void AScreenTooSmallDeniesTheRequestAtStart()
        {
            Open(384, 600, 1);
            CollectionAssert.Contains(m_Errors, AuthorizationPrompt.kTooSmall);
            Assert.AreEqual(0, Application.userAuthorizationMode, "answered");
            Assert.IsFalse(Application.HasUserAuthorization(1), "denied");
        }

        [Test]
        public void TheWindowSitsAtTheScreensCentre()
        {
            Open(1024, 768, 1);
            Assert.AreEqual(new Rect(320f, 307f, 385f, 155f), m_Prompt.windowRect);
            CollectionAssert.DoesNotContain(m_Errors, AuthorizationPrompt.kTooSmall);
            Assert.AreEqual(1, Application.userAuthorizationMode, "still waiting");
        }

        // The button's rectangle in screen pixels: the window's row of buttons, laid out in window coordinates.
        Rect ButtonRect(int index)
        {
            GUILayoutUtility.LayoutCache cache = GUILayoutUtility.SelectCacheForId(0, true);
            var rows = cache.currentGroup.items;
            var buttons = (GUILayoutItemGroup)rows[rows.Count - 1];
            int[] itemOf = { 0, 2, 3 };
            Rect r = buttons.items[itemOf[index]].placedRect;
            Rect window = m_Prompt.windowRect;
            return new Rect(window.x + r.x, window.y + r.y, r.width, r.height);
        }

        void Tap(Rect pixels)
        {
            // The touch view is 320 x 480 points over the 1024 x 768 screen.
            float x = (pixels.x + pixels.width / 2f) * 320f / 1024f, y = (pixels.y + pixels.height / 2f) * 480f / 768f;
            foreach (int phase in new[] { 0, 3 })
            {
                TestEngine.FeedTouch(phase, x, y, TestEngine.ClockSeconds(), 1);
                TestEngine.AdvanceTouches();
                TestEngine.Frames(1);
            }
        }

        // The engine puts its own prompt up for a waiting request, adding it by
        // the built-in script's name; once answered the prompt comes down.
        [Test]
        public void AWaitingRequestPutsUpTheEnginesPromptUntilItIsAnswered()
        {
            TestEngine.SetBuiltinScript("UserAuthorizationDialog", typeof(AuthorizationPrompt));
            TestEngine.SetScreenSize(1024, 768, out m_OldWidth, out m_OldHeight);
            Application.RegisterLogCallback((message, stack, type) =>
            {
                if (type == LogType.Error)
                    m_Errors.Add(message);
            });
            TestEngine.SetUserAuthorizationRequest(2, 0);
            TestEngine.Frames(2);
            Object[] shown = Object.FindObjectsOfType(typeof(AuthorizationPrompt));
            Assert.AreEqual(1, shown.Length, "the engine's prompt");
            m_Prompt = (AuthorizationPrompt)shown[0];
            Assert.AreEqual(new Rect(320f, 307f, 385f, 155f), m_Prompt.windowRect);
            TestEngine.Frames(2);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(AuthorizationPrompt)).Length, "made once");
            Tap(ButtonRect(2));
            Assert.IsTrue(Application.HasUserAuthorization(2), "allowed");
            TestEngine.Frames(1);
            Assert.AreEqual(0, Object.FindObjectsOfType(typeof(AuthorizationPrompt)).Length, "taken down");
            CollectionAssert.IsEmpty(m_Errors);
        }

        [Test]
        public void EachButtonGivesItsAnswer()
        {
            var cases = new[]
            {
                new { button = 0, granted = false },
                new { button = 1, granted = true },
                new { button = 2, granted = true },
            };
            Open(1024, 768, 1);
            foreach (var c in cases)
            {
                TestEngine.SetUserAuthorizationRequest(1, 0);
                TestEngine.Frames(1);
                Rect button = ButtonRect(c.button);
                Assert.Greater(button.width, 10f, "button " + c.button + " laid out");
                Tap(button);
                Assert.AreEqual(0, Application.userAuthorizationMode, "button " + c.button + " answered");
                Assert.AreEqual(c.granted, Application.HasUserAuthorization(1), "button " + c.button);
            }
        }
    }
}
