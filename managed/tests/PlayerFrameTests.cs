// The host runs the player's frames: scripts get their Start and Update calls
// frame by frame, and the time manager follows the tests' clock.
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class FrameCounter : MonoBehaviour
    {
        public int starts;
        public int updates;
        void Start() { ++starts; }
        void Update() { ++updates; }
    }

    public class PlayerFrameTests
    {
        [Test]
        public void EachFrameUpdatesAScriptOnceAfterItsStart()
        {
            FrameCounter counter = TestEngine.AddScript<FrameCounter>("counter");
            int frame = TestEngine.FrameCount();
            Assert.AreEqual(0, counter.updates);
            TestEngine.Frames(3);
            Assert.AreEqual(frame + 3, TestEngine.FrameCount());
            Assert.AreEqual(1, counter.starts);
            Assert.AreEqual(3, counter.updates);
            Object.DestroyNoDelay(counter);
        }
    }
}
