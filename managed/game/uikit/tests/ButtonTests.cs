// Buttons over sprite widgets of an atlas built in code: a switched-off
// collider shows the inactive colour and sprite, a click arriving inside
// another button's handlers is dropped, and the sprite state button follows
// hover, press and its collider.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class ButtonTests : KitObjects
    {
        // A sprite widget showing "idle" with a trigger box; the atlas also
        // holds "hover", "pushed" and "off".
        UISpriteWidget StateSprites(string name)
        {
            UISpriteAtlas atlas = Atlas("Atlas", 16, 16, Sprite("idle", 0, 0, 4, 4), Sprite("hover", 4, 0, 4, 4),
                                        Sprite("pushed", 8, 0, 4, 4), Sprite("off", 12, 0, 4, 4));
            UISpriteWidget w = Add<UISpriteWidget>(name);
            w.atlas = atlas;
            w.spriteName = "idle";
            w.gameObject.AddComponent<BoxCollider2D>().isTrigger = true;
            return w;
        }

        UiPushButton PushButton(UISpriteWidget w)
        {
            UiPushButton b = w.gameObject.AddComponent<UiPushButton>();
            b.hoverSprite = "hover";
            b.pushedSprite = "pushed";
            b.inactiveSprite = "off";
            b.tweenDuration = 0f;
            return b;
        }

        [Test]
        public void ASwitchedOffColliderShowsTheInactiveColourAndSprite()
        {
            UISpriteWidget w = StateSprites("Button");
            w.FindComponentTyped<Collider2D>().enabled = false;
            UiPushButton b = PushButton(w);
            TestEngine.Frames(1);
            Assert.AreEqual(UiButtonState.Inactive, b.State);
            Assert.AreEqual(b.inactiveColor, w.color);
            Assert.AreEqual("off", w.spriteName);

            b.isEnabled = true;
            Assert.IsTrue(w.FindComponentTyped<Collider2D>().enabled);
            Assert.AreEqual(UiButtonState.Idle, b.State);
            Assert.AreEqual(Color.white, w.color);
            Assert.AreEqual("idle", w.spriteName);
        }

        [Test]
        public void AClickInsideAnotherButtonsHandlersIsDropped()
        {
            UiPushButton outer = PushButton(StateSprites("Outer"));
            UiPushButton inner = PushButton(StateSprites("Inner"));
            List<string> ran = new List<string>();
            EventHandlerRef.AddCallback(outer.clickHandlers, () =>
            {
                ran.Add("outer");
                Assert.AreSame(outer, UiPushButton.clickedInstance);
                inner.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            });
            EventHandlerRef.AddCallback(inner.clickHandlers, () => ran.Add("inner"));
            outer.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "outer" }, ran);
            Assert.IsNull(UiPushButton.clickedInstance);
            inner.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            CollectionAssert.AreEqual(new[] { "outer", "inner" }, ran);
        }

        // Events, in order: "hover+"/"hover-", "press+"/"press-", "off" (the
        // collider switched off through the button); "missing" names a
        // pressed sprite the atlas lacks, which keeps the shown one.
        [TestCase("", "idle")]
        [TestCase("hover+", "hover")]
        [TestCase("hover+ hover-", "idle")]
        [TestCase("press+", "pushed")]
        [TestCase("press+ press-", "idle")]
        [TestCase("off", "off")]
        [TestCase("off hover+", "off")]
        [TestCase("missing press+", "idle")]
        public void TheSpriteStateButtonShowsTheSpriteOfItsState(string events, string shown)
        {
            UICamera.probeResult = null;
            UISpriteWidget w = StateSprites("Sprite button");
            SpriteStateButton b = w.gameObject.AddComponent<SpriteStateButton>();
            b.normalSprite = "idle";
            b.hoverSprite = "hover";
            b.pressedSprite = "pushed";
            b.disabledSprite = "off";
            TestEngine.Frames(1);
            foreach (string e in events.Split(new[] { ' ' }, System.StringSplitOptions.RemoveEmptyEntries))
            {
                if (e == "off")
                    b.isEnabled = false;
                else if (e == "missing")
                    b.pressedSprite = "nothing";
                else
                    w.gameObject.SendMessageWithValue(e.StartsWith("hover") ? UICamera.HoverMessage : UICamera.PressMessage, e.EndsWith("+"));
            }
            Assert.AreEqual(shown, w.spriteName);
        }
    }
}
