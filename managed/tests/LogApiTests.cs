// The one script log handler: which messages reach it, with which log type,
// on which thread, and what happens when it logs or throws itself.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class LogApiTests
    {
        List<string> m_Heard;

        [SetUp]
        public void Listen() { m_Heard = new List<string>(); }

        [TearDown]
        public void Unregister() { Application.RegisterLogCallback(null); }

        void Record(string message, string stackTrace, LogType type) { m_Heard.Add(message + "|" + (int)type); }

        static void LogAtLevel(int level, string message)
        {
            MethodInfo log = typeof(Debug).GetMethod("Internal_Log", BindingFlags.NonPublic | BindingFlags.Static);
            log.Invoke(null, new object[] { level, message, null });
        }

        [Test]
        public void OnlyTheLastRegisteredHandlerHearsAndNullStopsTheEngine()
        {
            List<string> first = new List<string>();
            Application.RegisterLogCallback((m, s, t) => first.Add(m));
            Application.RegisterLogCallback(Record);
            Debug.LogMessage("x");
            CollectionAssert.IsEmpty(first);
            CollectionAssert.AreEqual(new[] { "x|3" }, m_Heard);

            // With the handler removed the engine no longer calls in: a handler
            // slipped into the field behind its back stays unheard.
            Application.RegisterLogCallback(null);
            typeof(Application).GetField("s_LogCallback", BindingFlags.NonPublic | BindingFlags.Static)
                .SetValue(null, (Application.ScriptLogHandler)Record);
            Debug.LogMessage("y");
            CollectionAssert.AreEqual(new[] { "x|3" }, m_Heard);
        }

        [Test]
        public void EachLevelReachesTheHandlerWithItsLogType()
        {
            Application.RegisterLogCallback(Record);
            Debug.LogMessage("log");
            Debug.LogLevel1("warning");
            Debug.LogLevel2("error");
            LogAtLevel(5, "other level");
            Debug.LogExceptionNoContext(new InvalidOperationException("thrown"));
            Debug.LogMessage(null);
            CollectionAssert.AreEqual(new[] { "log|3", "warning|2", "error|0", "other level|0", "InvalidOperationException: thrown|4", "Null|3" },
                                      m_Heard);
        }

        [Test]
        public void AWarningOfNullRaisesAndLogsNothing()
        {
            Application.RegisterLogCallback(Record);
            Assert.Throws<NullReferenceException>(() => Debug.LogLevel1(null));
            CollectionAssert.IsEmpty(m_Heard);
        }

        [Test]
        public void AMessageLoggedInsideTheHandlerIsDropped()
        {
            Application.RegisterLogCallback((m, s, t) => {
                Record(m, s, t);
                Debug.LogMessage("inner");
            });
            NativeCalls.StartConsoleCapture();
            Debug.LogMessage("outer");
            string console = NativeCalls.StopConsoleCapture();
            CollectionAssert.AreEqual(new[] { "outer|3" }, m_Heard);
            StringAssert.Contains("outer", console);
            StringAssert.DoesNotContain("inner", console, "neither passed on nor printed");
        }

        [Test]
        public void AWorkersMessageReachesOnlyAThreadedHandler()
        {
            Application.RegisterLogCallback(Record);
            NativeCalls.StartConsoleCapture();
            TestEngine.LogFromWorker("from worker");
            StringAssert.Contains("from worker", NativeCalls.StopConsoleCapture(), "printed all the same");
            CollectionAssert.IsEmpty(m_Heard);

            Application.RegisterLogCallbackThreaded(Record);
            TestEngine.LogFromWorker("from worker");
            CollectionAssert.AreEqual(new[] { "from worker|3" }, m_Heard);
        }

        [Test]
        public void AThrowingHandlerIsPrintedAndTheLoggerGoesOn()
        {
            Application.RegisterLogCallback((m, s, t) => { throw new InvalidOperationException("handler failed"); });
            NativeCalls.StartConsoleCapture();
            Debug.LogMessage("message");
            string console = NativeCalls.StopConsoleCapture();
            StringAssert.Contains("handler failed", console);
            StringAssert.Contains("message", console);
        }
    }
}
