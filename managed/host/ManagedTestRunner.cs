// NUnit's own core runs a managed test assembly inside the engine's host, in
// the host's domain and on its thread, so the internal calls the engine
// registered resolve and every NUnit attribute behaves as NUnit documents it.
// The host calls Run and exits with its result.
using System;
using System.Collections;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using NUnit.Core;

namespace QortaEngine.Testing
{
    public static class ManagedTestRunner
    {
        // 0 when every test passed and at least one ran, else 1. The last line
        // printed is "N passed, N failed"; "N skipped" comes just before it
        // when tests were ignored.
        public static int Run(string assemblyPath)
        {
            // Standard output itself: the engine routes Console.Out to its log,
            // whose console is held while the tests run.
            StreamWriter output = new StreamWriter(Console.OpenStandardOutput());
            output.AutoFlush = true;
            Counts counts = new Counts();
            try
            {
                if (!CoreExtensions.Host.Initialized)
                    CoreExtensions.Host.InitializeService();
                SimpleTestRunner runner = new SimpleTestRunner();
                if (!runner.Load(new TestPackage(assemblyPath)))
                {
                    output.WriteLine("0 passed, 1 failed (NUnit found no tests in {0})", assemblyPath);
                    return 1;
                }
                if (!Shuffle(runner, output))
                    counts.failed++;
                Listener listener = new Listener(output, counts);
                TestResult result = runner.Run(listener, ChosenTests(), false, LoggingThreshold.Off);
                Tally(result, output, counts);
            }
            catch (Exception e)
            {
                output.WriteLine("ERROR the runner failed: {0}", e);
                counts.failed++;
            }
            if (counts.skipped > 0)
                output.WriteLine("{0} skipped", counts.skipped);
            output.WriteLine("{0} passed, {1} failed", counts.passed, counts.failed);
            output.Flush();
            return counts.failed == 0 && counts.passed > 0 ? 0 : 1;
        }

        // QORTA_MANAGED_TESTS="<full name>|<full name>|..." runs only those
        // tests (or fixtures), named as the run prints them after "RUN", in the
        // order the seed gives: how a failure of one shuffled order is cut
        // down to the test that leaves the state behind.
        static ITestFilter ChosenTests()
        {
            string chosen = Environment.GetEnvironmentVariable("QORTA_MANAGED_TESTS");
            if (string.IsNullOrEmpty(chosen))
                return TestFilter.Empty;
            return new NUnit.Core.Filters.SimpleNameFilter(chosen.Split('|'));
        }

        // As the native test programs do: with GTEST_SHUFFLE=1 every suite's
        // tests and fixtures run in an order drawn from GTEST_RANDOM_SEED (the
        // commit's, from scripts/test.sh), so a test that leans on what ran
        // before it fails sooner or later; the same seed repeats the order.
        // False when asked to shuffle and the tests cannot be reached: a run
        // that silently kept NUnit's order would hide what the seed is for.
        static bool Shuffle(SimpleTestRunner runner, TextWriter output)
        {
            if (Environment.GetEnvironmentVariable("GTEST_SHUFFLE") != "1")
                return true;
            int seed;
            if (!int.TryParse(Environment.GetEnvironmentVariable("GTEST_RANDOM_SEED"), out seed) || seed <= 0)
                seed = 1;
            // The loaded tree itself: the runner hands out only copies of it.
            FieldInfo loaded = typeof(SimpleTestRunner).GetField("test", BindingFlags.Instance | BindingFlags.NonPublic);
            TestSuite root = loaded != null ? loaded.GetValue(runner) as TestSuite : null;
            if (root == null)
            {
                output.WriteLine("ERROR the runner keeps its tests where the shuffle cannot reach them");
                return false;
            }
            output.WriteLine("test order seed {0} (GTEST_SHUFFLE=1)", seed);
            ShuffleSuite(root, new Random(seed));
            return true;
        }

        static void ShuffleSuite(TestSuite suite, Random random)
        {
            IList tests = suite.Tests;
            for (int i = tests.Count - 1; i > 0; --i)
            {
                int j = random.Next(i + 1);
                object swapped = tests[i];
                tests[i] = tests[j];
                tests[j] = swapped;
            }
            foreach (object test in tests)
            {
                TestSuite inner = test as TestSuite;
                if (inner != null)
                    ShuffleSuite(inner, random);
            }
        }

        sealed class Counts
        {
            public int passed;
            public int failed;
            public int skipped;
        }

        // Test cases count one each. A suite counts only for what its cases do
        // not show: a failed fixture tear-down, or a failure with no case run.
        static void Tally(TestResult result, TextWriter output, Counts counts)
        {
            if (result.Test.IsSuite)
            {
                bool childrenRan = result.HasResults && result.Results.Count > 0;
                if (IsFailed(result.ResultState) && (result.FailureSite == FailureSite.TearDown || !childrenRan))
                    Report("FAILED", result, output, counts);
                if (childrenRan)
                    foreach (TestResult child in result.Results)
                        Tally(child, output, counts);
                else if (!IsFailed(result.ResultState) && result.ResultState != ResultState.Success)
                    Skip(result, result.Test.TestCount, output, counts);
                return;
            }
            if (result.ResultState == ResultState.Success)
                counts.passed++;
            else if (IsFailed(result.ResultState))
                Report("FAILED", result, output, counts);
            else
                Skip(result, 1, output, counts);
        }

        // An ignored fixture skips every case it holds.
        static void Skip(TestResult result, int cases, TextWriter output, Counts counts)
        {
            counts.skipped += cases;
            output.WriteLine("{0} {1}: {2}", result.ResultState.ToString().ToUpperInvariant(), result.FullName, result.Message);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string TakeHeldConsole();

        static bool IsFailed(ResultState state)
        {
            return state == ResultState.Failure || state == ResultState.Error || state == ResultState.NotRunnable ||
                   state == ResultState.Cancelled;
        }

        static void Report(string what, TestResult result, TextWriter output, Counts counts)
        {
            counts.failed++;
            output.WriteLine("{0} {1}{2}: {3}", what, result.FullName,
                result.FailureSite == FailureSite.Test || result.FailureSite == FailureSite.Parent ? "" : " (" + result.FailureSite + ")",
                result.Message);
            if (!string.IsNullOrEmpty(result.StackTrace))
                output.WriteLine(result.StackTrace);
        }

        // What tests write goes to the host's output; an exception thrown on a
        // thread the test left behind is a failure of the run.
        sealed class Listener : EventListener
        {
            readonly TextWriter m_Output;
            readonly Counts m_Counts;

            public Listener(TextWriter output, Counts counts)
            {
                m_Output = output;
                m_Counts = counts;
            }

            public void RunStarted(string name, int testCount) {}
            public void RunFinished(TestResult result) {}
            public void RunFinished(Exception exception) { Unhandled("the run ended", exception); }
            // Named as it starts: a test that hangs until the suite's time
            // limit ends the host is the last one named.
            public void TestStarted(TestName testName) { m_Output.WriteLine("RUN {0}", testName.FullName); }
            public void TestFinished(TestResult result) { ConsoleOf(result); }
            public void SuiteStarted(TestName testName) {}
            public void SuiteFinished(TestResult result) { ConsoleOf(result); }
            public void UnhandledException(Exception exception) { Unhandled("unhandled exception", exception); }
            public void TestOutput(TestOutput testOutput) { m_Output.Write(testOutput.Text); }

            // The engine's console since the last result, printed only when this one failed.
            void ConsoleOf(TestResult result)
            {
                string held = TakeHeldConsole();
                if (IsFailed(result.ResultState) && held.Length > 0)
                {
                    m_Output.WriteLine("Console of {0}:", result.FullName);
                    m_Output.Write(held);
                }
            }

            void Unhandled(string what, Exception exception)
            {
                m_Output.Write(TakeHeldConsole());
                m_Counts.failed++;
                m_Output.WriteLine("FAILED {0}: {1}", what, exception);
            }
        }
    }
}
