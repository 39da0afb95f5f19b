// GUI methods that destroy their own behaviour or object and go on drawing:
// the common "Close" pop-up, whose button removes it and whose method still
// lays out the controls after it, and one that closes itself as it paints
// (a timed notice), whose later controls still ask for IDs.
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ClosingPopup : MonoBehaviour
    {
        public bool destroyObject;
        public bool closeAsItPaints;
        public int controlsAfter;
        public int closes;
        public bool pressedAfter;
        public int drawnAfter;

        void OnGUI()
        {
            bool close = GUI.ButtonTextDefaultStyle(new Rect(0f, 0f, 100f, 40f), "Close");
            if (closeAsItPaints)
                close = Event.current.type == GUIEventKind.Paint;
            if (!close)
                return;
            ++closes;
            if (destroyObject)
                Object.DestroyImmediateDefault(gameObject);
            else
                Object.DestroyImmediateDefault(this);
            for (int i = 0; i < controlsAfter; ++i)
            {
                pressedAfter |= GUI.ButtonTextDefaultStyle(new Rect(0f, 50f + 50f * i, 100f, 40f), "More");
                ++drawnAfter;
            }
        }
    }

    public class GuiSelfDestroyTests : GuiProbeFixture
    {
        [TestCase(false, false, 1), TestCase(false, false, 5), TestCase(false, true, 1), TestCase(false, true, 5)]
        [TestCase(true, false, 1), TestCase(true, false, 5), TestCase(true, true, 1), TestCase(true, true, 5)]
        public void AGUIMethodThatDestroysItsOwnerDrawsOn(bool closeAsItPaints, bool destroyObject, int controlsAfter)
        {
            ClosingPopup popup = TestEngine.AddScript<ClosingPopup>("closing popup");
            GameObject holder = popup.gameObject;
            popup.destroyObject = destroyObject;
            popup.controlsAfter = controlsAfter;
            popup.closeAsItPaints = closeAsItPaints;
            Frame();
            if (!closeAsItPaints)
            {
                Assert.AreEqual(0, popup.closes);
                Touch(10f, 10f, 0);
                Touch(10f, 10f, 3);
            }
            Assert.AreEqual(1, popup.closes, "the pop-up closed once");
            Assert.AreEqual(controlsAfter, popup.drawnAfter, "every control after the close was drawn");
            Assert.IsFalse(popup.pressedAfter);
            Assert.IsTrue(popup == null, "the behaviour is gone");
            Assert.AreEqual(destroyObject, holder == null, "the object goes only when destroyed");

            // The GUI goes on: a new pop-up's controls get IDs and answer a tap.
            ClosingPopup next = TestEngine.AddScript<ClosingPopup>("next popup");
            next.controlsAfter = controlsAfter;
            Frame();
            Touch(10f, 10f, 0);
            Touch(10f, 10f, 3);
            Assert.AreEqual(1, next.closes);
            if (holder != null)
                Object.DestroyImmediateDefault(holder);
            if (next != null)
                Object.DestroyImmediateDefault(next.gameObject);
            else
                Object.DestroyImmediateDefault(GameObject.Find("next popup"));
        }
    }
}
