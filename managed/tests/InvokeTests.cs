// Invoke and InvokeRepeating: a script's method called by name later, once or
// at a fixed interval, on the time manager's clock.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class Invoked : MonoBehaviour
    {
        public List<double> calls = new List<double>();
        public double origin;
        void F() { calls.Add(TestEngine.ClockSeconds() - origin); }
    }

    public class InvokeTests
    {
        const double kFrame = 0.1;
        List<Invoked> made = new List<Invoked>();

        Invoked NewInvoked()
        {
            Invoked invoked = TestEngine.AddScript<Invoked>("invoked");
            invoked.origin = TestEngine.ClockSeconds();
            made.Add(invoked);
            return invoked;
        }

        [SetUp]
        public void Settle() { TestEngine.Frames(2, kFrame); }

        [TearDown]
        public void DestroyAll()
        {
            foreach (Invoked invoked in made)
                if (invoked)
                    Object.DestroyImmediateDefault(invoked);
            made.Clear();
        }

        // How many calls F had after each of the given frame counts of kFrame.
        static int[] CallsAfterFrames(Invoked invoked, params int[] frames)
        {
            int[] counts = new int[frames.Length];
            int run = 0;
            for (int i = 0; i < frames.Length; ++i)
            {
                TestEngine.Frames(frames[i] - run, kFrame);
                run = frames[i];
                counts[i] = invoked.calls.Count;
            }
            return counts;
        }

        [TestCase(0f, 0f, new[] { 0, 1, 1, 1 }, new[] { 0, 1, 2, 5 })]
        [TestCase(1f, 0.5f, new[] { 0, 1, 1, 2, 3 }, new[] { 9, 11, 14, 16, 21 })]
        [TestCase(0.5f, 0f, new[] { 0, 1, 1 }, new[] { 4, 6, 20 })]
        public void CallsComeAtTheDelayThenAtTheRate(float time, float rate, int[] expected, int[] frames)
        {
            Invoked invoked = NewInvoked();
            if (rate == 0f && time == 0f)
                invoked.InvokeRepeating("F", time, rate);
            else if (rate == 0f)
                invoked.Invoke("F", time);
            else
                invoked.InvokeRepeating("F", time, rate);
            Assert.AreEqual(0, invoked.calls.Count, "never at once");
            Assert.AreEqual(expected, CallsAfterFrames(invoked, frames));
        }

        // A time that is not finite is the next pass, as for Destroy, and an
        // infinite rate is one call: no entry is left that never comes due.
        [TestCase(float.NaN, 0f, 1)]
        [TestCase(float.PositiveInfinity, 0f, 1)]
        [TestCase(float.NegativeInfinity, 0f, 1)]
        [TestCase(0.15f, float.PositiveInfinity, 2)]
        public void ATimeThatIsNotFiniteIsTheNextPassAndAnInfiniteRateOneCall(float time, float rate, int dueFrame)
        {
            Invoked invoked = NewInvoked();
            if (rate == 0f)
                invoked.Invoke("F", time);
            else
                invoked.InvokeRepeating("F", time, rate);
            Assert.AreEqual(new[] { 0, 1, 1 }, CallsAfterFrames(invoked, dueFrame - 1, dueFrame, 10));
            Assert.IsFalse(invoked.AnyInvokePending(), "an entry left behind");
        }

        [Test]
        public void ARateUpToTheSmallestRaisesAndSchedulesNothing()
        {
            Invoked invoked = NewInvoked();
            foreach (float rate in new[] { 0.000001f, 0.00001f, -1f, float.NaN })
            {
                QortaException raised = Assert.Throws<QortaException>(() => invoked.InvokeRepeating("F", 1, rate));
                Assert.AreEqual("Invoke repeat rate has to be larger than 0.00001F)", raised.Message);
            }
            Assert.IsFalse(invoked.AnyInvokePending());
        }

        [Test]
        public void CancellingByNameSparesOtherBehavioursAndOtherNames()
        {
            Invoked a = NewInvoked(), b = NewInvoked();
            a.Invoke("F", 0.25f);
            a.Invoke("G", 0.25f);
            b.Invoke("F", 0.25f);
            a.CancelInvoke("F");
            Assert.IsFalse(a.IsInvoking("F"));
            Assert.IsTrue(a.IsInvoking("G"));
            Assert.IsTrue(b.IsInvoking("F"));
            TestEngine.Frames(5, kFrame);
            Assert.AreEqual(0, a.calls.Count);
            Assert.AreEqual(1, b.calls.Count);
            Assert.IsFalse(a.AnyInvokePending(), "G ran (and found no method)");
            a.InvokeRepeating("F", 1, 1);
            a.CancelAllInvokes();
            Assert.IsFalse(a.AnyInvokePending());
        }

        [TestCase(null)]
        [TestCase("")]
        [TestCase("Missing")]
        public void ANameWithoutAMethodComesDueAndDoesNothing(string name)
        {
            Invoked invoked = NewInvoked();
            invoked.Invoke(name, 0);
            invoked.InvokeRepeating(name, 0, 0.1f);
            TestEngine.Frames(3, kFrame);
            Assert.AreEqual(0, invoked.calls.Count);
            invoked.CancelInvoke(name);
            Assert.IsFalse(invoked.AnyInvokePending());
        }

        [Test]
        public void ADisabledBehaviourStillGetsItsInvokes()
        {
            Invoked invoked = NewInvoked();
            invoked.Invoke("F", 0);
            invoked.enabled = false;
            TestEngine.Frames(1, kFrame);
            Assert.AreEqual(1, invoked.calls.Count);
        }
    }
}
