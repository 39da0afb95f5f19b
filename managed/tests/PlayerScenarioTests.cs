// One run of the player as a game drives it: a finger on the screen, a level
// read in the background and held before activation, engine messages reaching
// the script log handler, and a second screen connected on the way.
using System;
using System.Collections.Generic;
using System.Threading;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class PlayerScenarioTests
    {
        // However many frames a loaded machine needs.
        static void FramesUntil(Func<bool> done)
        {
            while (!done())
            {
                TestEngine.Frames(1);
                Thread.Sleep(1);
            }
        }

        [Test]
        public void InputABackgroundLoadTheLogHandlerAndADisplayRebuild()
        {
            List<string> heard = new List<string>();
            int displayUpdates = 0;
            Display.DisplaysUpdatedHandler countUpdate = () => ++displayUpdates;
            Application.RegisterLogCallback((message, stackTrace, type) => heard.Add(type + ": " + message));
            Display.displaysUpdated += countUpdate;
            try
            {
                TestEngine.AddLevelToBuild("Arena");
                Assert.AreEqual(2, Application.levelCount);
                Assert.IsTrue(Application.CanStreamedLevelBeLoaded("Arena"));
                Assert.IsNull(Application.LoadLevelInBackgroundByName("Nowhere"));

                AsyncOperation load = Application.LoadLevelAdditiveInBackgroundByName("Arena");
                Assert.IsNotNull(load);
                load.allowSceneActivation = false;

                TestEngine.FeedTouch(0, 10f, 20f, 1.0, 1);
                TestEngine.AdvanceTouches();
                TestEngine.RebuildDisplays(new IntPtr[] { (IntPtr)16, (IntPtr)32 });

                FramesUntil(() => load.progress >= 0.9f);
                TestEngine.Frames(3);
                Assert.AreEqual(0.9f, load.progress, "read, held before activation");
                Assert.IsFalse(load.isDone);
                Assert.IsNull(GameObject.Find("Arena root"));

                Assert.AreEqual(1, Input.touchCount);
                Assert.AreEqual(1, displayUpdates);
                Assert.AreEqual(2, Display.displays.Length);

                load.allowSceneActivation = true;
                FramesUntil(() => load.isDone);
                Assert.IsTrue(load.isDone);
                Assert.AreEqual(1f, load.progress);
                Assert.IsNotNull(GameObject.Find("Arena root"));
                // The host's frames leave the touch table to the test.
                TestEngine.AdvanceTouches();
                Assert.AreEqual(TouchStage.Stationary, Input.GetTouch(0).phase, "the finger stayed down throughout");

                Assert.Contains("Error: Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                                + "To add a level to the build settings use the menu File->Build Settings...", heard);
            }
            finally
            {
                Application.RegisterLogCallback(null);
                Display.displaysUpdated -= countUpdate;
                TestEngine.RestoreDisplays();
                // The finger comes up before the table is reset: the mouse it
                // stands in for would stay held for the next test's touches.
                TestEngine.FeedTouch(3, 10f, 20f, TestEngine.ClockSeconds(), 1);
                TestEngine.AdvanceTouches();
                TestEngine.ResetTouches();
                GameObject arena = GameObject.Find("Arena root");
                if (arena)
                    Object.DestroyImmediateDefault(arena);
            }
        }
    }
}
