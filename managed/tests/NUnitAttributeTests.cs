// The NUnit attributes behave as NUnit documents them when the engine's host
// runs the tests: each test here passes only when its attribute was honoured.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class FixtureLifecycleTests
    {
        // Static, so the counts do not depend on how many fixture objects NUnit makes.
        static int s_FixtureSetUps;
        static int s_SetUps;
        static int s_TearDowns;
        static readonly List<string> s_Log = new List<string>();
        int m_InstanceState;

        [TestFixtureSetUp]
        public void FixtureSetUp()
        {
            s_FixtureSetUps++;
            m_InstanceState = 42;
        }

        [SetUp]
        public void SetUp()
        {
            Assert.AreEqual(s_SetUps, s_TearDowns, "the previous test's tear-down ran before this set-up");
            s_SetUps++;
        }

        [TearDown]
        public void TearDown()
        {
            s_TearDowns++;
            s_Log.Add("tear-down");
        }

        [Test]
        public void FixtureSetUpRunsOnceOnTheFixtureObject()
        {
            Assert.AreEqual(1, s_FixtureSetUps);
            Assert.AreEqual(42, m_InstanceState, "the tests run on the object the fixture set-up prepared");
            s_Log.Add("test");
        }

        [Test]
        public void SetUpAndTearDownBracketEveryTest()
        {
            Assert.AreEqual(1, s_FixtureSetUps);
            Assert.AreEqual(s_TearDowns + 1, s_SetUps);
            s_Log.Add("test");
        }

        [Test]
        public void TearDownFollowsEachEarlierTest()
        {
            // Every earlier "test" entry is followed at once by its tear-down.
            for (int i = 0; i < s_Log.Count; ++i)
                if (s_Log[i] == "test")
                    Assert.AreEqual("tear-down", s_Log[i + 1], "entry " + (i + 1) + " of " + string.Join(",", s_Log.ToArray()));
            Assert.AreEqual(s_TearDowns + 1, s_SetUps);
        }
    }

    public class TestCaseTableTests
    {
        static readonly HashSet<string> s_Rows = new HashSet<string>();

        [TestCase(2, 3, Result = 6)]
        [TestCase(-4, 5, Result = -20)]
        [TestCase(0, 7, Result = 0)]
        public int ResultsAreCompared(int a, int b) { return a * b; }

        [TestCase("first")]
        [TestCase("second")]
        [TestCase("third")]
        public void EveryRowRunsWithItsArguments(string row)
        {
            Assert.IsNotNull(row, "a row ran without its arguments");
            Assert.IsTrue(s_Rows.Add(row), "row " + row + " ran twice");
        }

        [TestCase(-1, 3)]
        [TestCase(3, 3)]
        [TestCase(int.MinValue, 1)]
        [ExpectedException(typeof(IndexOutOfRangeException))]
        public void OutOfRangeIndicesRaiseFromNativeCode(int index, int count)
        {
            NativeCalls.IndexOrRaise(index, count);
        }
    }

    public class ExpectedExceptionTests
    {
        [Test, ExpectedException(typeof(ArgumentException), ExpectedMessage = "raised by native code")]
        public void TypeAndMessageOfANativeRaise() { NativeCalls.RaiseArgument("raised by native code"); }

        [Test, ExpectedException(typeof(NullReferenceException))]
        public void NullCheckOfANativeCall() { NativeCalls.RaiseNullReference(); }
    }

    public class IgnoreTests
    {
        [Test, Ignore("an ignored test must not run")]
        public void IgnoredTestDoesNotRun() { Assert.Fail("an ignored test ran"); }
    }

    [Ignore("an ignored fixture must not run")]
    public class IgnoredFixtureTests
    {
        [TestFixtureSetUp]
        public void FixtureSetUp() { Assert.Fail("an ignored fixture was set up"); }

        [Test]
        public void InsideAnIgnoredFixture() { Assert.Fail("a test of an ignored fixture ran"); }
    }
}
