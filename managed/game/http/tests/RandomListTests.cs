// Random values fed one by one, the list helpers that draw them, wrapped
// indices, Roman numerals and the name generator.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class RandomListTests
    {
        Queue<double> m_Values;
        int m_Draws;

        // The draws come from values; running out fails the test.
        void Feed(params double[] values)
        {
            m_Values = new Queue<double>(values);
            m_Draws = 0;
            RandomUtil.UseSource(() => { ++m_Draws; return m_Values.Dequeue(); });
        }

        [TearDown]
        public void BackToTheGenerator() { RandomUtil.Seed(12345); }

        [TestCase(-1, 30)]
        [TestCase(3, 10)]
        [TestCase(7, 20)]
        [TestCase(-7, 30)]
        public void IndicesWrapByWholeTurns(int index, int expected)
        {
            List<int> list = new List<int> { 10, 20, 30 };
            Assert.AreEqual(expected, list.GetWrapped(index));
            Assert.AreEqual(expected, list.RemoveAtWrapped(index));
            Assert.AreEqual(2, list.Count);
            CollectionAssert.DoesNotContain(list, expected);
            Assert.Throws<IndexOutOfRangeException>(() => new List<int>().GetWrapped(0));
        }

        // The count is read before each element: appended ones are visited.
        // (List<T>'s own ForEach would win over the extension syntax.)
        [Test]
        public void WalksSeeWhatTheirCallbacksAppend()
        {
            List<int> list = new List<int> { 1, 2 };
            List<int> seen = new List<int>();
            ListExtensions.ForEach(list, x => { seen.Add(x); if (x < 3) list.Add(x + 2); });
            CollectionAssert.AreEqual(new[] { 1, 2, 3, 4 }, seen);
            ListExtensions.MapInPlace(list, x => x * 10);
            CollectionAssert.AreEqual(new[] { 10, 20, 30, 40 }, list);
            int[] array = { 1, 2 };
            array.MapInPlace(x => -x);
            int sum = 0;
            array.ForEach(x => sum += x);
            Assert.AreEqual(-3, sum);
        }

        [TestCase(new[] { "a" }, new double[0], new[] { "a" })]
        [TestCase(new[] { "a", "b" }, new[] { 0.0 }, new[] { "b", "a" })]
        [TestCase(new[] { "a", "b" }, new[] { 0.9 }, new[] { "a", "b" })]
        [TestCase(new[] { "a", "b", "c" }, new[] { 0.0, 0.4 }, new[] { "b", "c", "a" })]
        public void AShuffleDrawsOncePerPositionAboveTheFirst(string[] items, double[] draws, string[] expected)
        {
            Feed(draws);
            List<string> list = new List<string>(items);
            list.Shuffle();
            CollectionAssert.AreEqual(expected, list);
            Assert.AreEqual(draws.Length, m_Draws);
        }

        [Test]
        public void ValuesStayBelowOneSoPicksStayInTheList()
        {
            // A double that rounds to 1 as a float is drawn again.
            Feed(0.99999999999, 0.25);
            Assert.AreEqual(0.25f, RandomUtil.Value);
            Assert.AreEqual(2, m_Draws);

            Feed(0.9999999, 0.9999999);
            List<string> one = new List<string> { "only" };
            Assert.AreEqual("only", one.RandomElement());
            Assert.AreEqual("only", one.PopRandom());
            CollectionAssert.IsEmpty(one);

            // Truncated toward zero: below zero that is not the floor.
            Feed(0.05, 0.5);
            Assert.AreEqual(-4, RandomUtil.Range(-5, 5));
            Assert.AreEqual(2.5f, RandomUtil.Range(0f, 5f));
        }

        [Test]
        public void AGaussianPairTakesTwoDrawsForTwoValues()
        {
            Feed(0.25, 0.5);
            double r = Math.Sqrt(-2.0 * Math.Log(0.5));
            Assert.AreEqual(10.0, RandomUtil.Gaussian(10f, 2f), 1e-5);
            Assert.AreEqual(2, m_Draws);
            Assert.AreEqual(10.0 + 2.0 * r, RandomUtil.Gaussian(10f, 2f), 1e-5);
            Assert.AreEqual(2, m_Draws);
        }

        [TestCase(0.0, 0f)]
        [TestCase(0.5, 5f)]
        [TestCase(0.98, 9f)]
        public void TriangularSamplesFollowTheInverseOfTheirDistribution(double draw, float expected)
        {
            Feed(draw);
            Assert.AreEqual(expected, RandomUtil.Triangular(0f, 10f), 1e-4f);
        }

        [Test]
        public void TriangularSamplesStayInsideTheirRange()
        {
            RandomUtil.Seed(7);
            int middle = 0;
            for (int i = 0; i < 2000; ++i)
            {
                float sample = RandomUtil.Triangular(0f, 10f);
                Assert.That(sample, Is.InRange(0f, 10f));
                if (sample >= 4f && sample < 6f)
                    ++middle;
            }
            // A triangle puts 36% of its mass in the middle fifth; even values 20%.
            Assert.Greater(middle, 600);
        }

        [TestCase(994, "CMXCIV")]
        [TestCase(-4, "-IV")]
        [TestCase(0, "NIL")]
        [TestCase(4000, "M(V)")]
        [TestCase(9998, "M(X)CMXCVIII")]
        [TestCase(-9998, "-M(X)CMXCVIII")]
        public void RomanNumeralsUseTheBarredThousands(int number, string expected)
        {
            Assert.AreEqual(expected, NameGenerator.ToRoman(number));
        }

        [TestCase(9999)]
        [TestCase(-9999)]
        public void RomanNumeralsEndBelowTenThousand(int number)
        {
            Assert.Throws<ArgumentOutOfRangeException>(() => NameGenerator.ToRoman(number));
        }

        [Test]
        public void FollowersAreCountedPerKey()
        {
            NameGenerator names = new NameGenerator(new[] { " anna", "ANNE ", "x" }, 1, 2);
            CollectionAssert.AreEqual(new[] { "ANNA", "ANNE" }, names.samples);
            CollectionAssert.AreEqual(new[] { 'N', 'N' }, names.followers["AN"]);
            CollectionAssert.AreEqual(new[] { 'A', 'E' }, names.followers["NN"]);
            Assert.AreEqual('?', names.NextChar("ZZ"));
        }

        [Test]
        public void HyphensBreakWordsAndEachWordIsCapitalised()
        {
            NameGenerator names = new NameGenerator(new[] { "jean-luc" }, 1, 7);
            Assert.AreEqual("JEAN LUC", names.samples[0]);
            Assert.AreEqual("Jean Luc", names.NextName());
        }

        // One sample gives one name: every later one needs fifteen failed
        // attempts, and so a numeral that grows by one each time.
        [Test]
        public void ANumeralFollowsFifteenFailedAttempts()
        {
            NameGenerator names = new NameGenerator(new[] { "abc" }, 1, 2);
            Assert.AreEqual("Abc", names.NextName());
            Assert.AreEqual("Abc II", names.NextName());
            Assert.AreEqual("Abc III", names.NextName());
            names.ClearUsed();
            Assert.AreEqual("Abc III", names.NextName());
            CollectionAssert.AreEqual(new[] { "Abc III" }, names.used);
        }

        [TestCase(-1, "Abc")]
        [TestCase(0, "Abc II")]
        public void NewNamesAreRetriedWhileTheyAreSampleWords(int retries, string expected)
        {
            NameGenerator names = new NameGenerator(new[] { "abc" }, 1, 2);
            Assert.AreEqual(expected, names.NextNewName(retries));
            Assert.AreEqual(retries + 2, names.used.Count);
        }
    }
}
