// The log console: the newest messages kept in order, who is told of them,
// and the hidden console made on first use and made again when destroyed.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using ConsoleMessage = QorExtensions.ConsoleMessage;
using ConsoleMessageType = QorExtensions.ConsoleMessageType;
using Object = QortaEngine.Object;

namespace HTTP.Tests
{
    public class ConsoleTests
    {
        [SetUp]
        public void FreshConsole()
        {
            Object.DestroyImmediateDefault(QorExtensions.Console.Instance.gameObject);
            QorExtensions.Console.OnMessage = null;
        }

        [TearDown]
        public void Quiet() { QorExtensions.Console.OnMessage = null; }

        [Test]
        public void TheNewest128AreKeptOldestFirst()
        {
            for (int i = 1; i <= 130; ++i)
                QorExtensions.Console.Log("message " + i);
            List<ConsoleMessage> messages = QorExtensions.Console.Messages;
            Assert.AreEqual(128, messages.Count);
            Assert.AreEqual("message 3", messages[0].text);
            Assert.AreEqual("message 130", messages[127].text);
            for (int i = 1; i < messages.Count; ++i)
                Assert.LessOrEqual(messages[i - 1].timestamp, messages[i].timestamp);
            Assert.AreEqual(DateTimeKind.Utc, messages[0].timestamp.Kind);
        }

        [Test]
        public void OnlyPlainMessagesAreToldOnceWithTheEntryJustKept()
        {
            List<ConsoleMessage> told = new List<ConsoleMessage>();
            List<string> engineLog = new List<string>();
            QorExtensions.Console.OnMessage = told.Add;
            Application.RegisterLogCallback((message, stack, type) => engineLog.Add(message));
            try
            {
                QorExtensions.Console.LogWarning("warning");
                QorExtensions.Console.LogError("error");
                QorExtensions.Console.LogException(new InvalidOperationException("thrown"));
                QorExtensions.Console.Log("plain");
                QorExtensions.Console.Log(null);
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            List<ConsoleMessage> messages = QorExtensions.Console.Messages;
            Assert.AreEqual(2, told.Count);
            Assert.AreSame(messages[3], told[0]);
            Assert.AreSame(messages[4], told[1]);
            Assert.AreEqual("", told[1].text);
            ConsoleMessageType[] types = { ConsoleMessageType.Warning, ConsoleMessageType.Error, ConsoleMessageType.Exception,
                                           ConsoleMessageType.Log, ConsoleMessageType.Log };
            for (int i = 0; i < types.Length; ++i)
                Assert.AreEqual(types[i], messages[i].type);
            StringAssert.StartsWith("System.InvalidOperationException: thrown", messages[2].text);
            // Outside the editor the engine log hears nothing.
            CollectionAssert.IsEmpty(engineLog);
        }

        [Test]
        public void ANullExceptionIsRefusedBeforeAnythingIsKept()
        {
            Assert.Throws<NullReferenceException>(() => QorExtensions.Console.LogException(null));
            CollectionAssert.IsEmpty(QorExtensions.Console.Messages);
        }

        [Test]
        public void TheConsoleIsMadeHiddenOnFirstUseAndADestroyedOneIsReplacedEmpty()
        {
            QorExtensions.Console.Log("first");
            QorExtensions.Console console = QorExtensions.Console.Instance;
            Assert.AreEqual(HideFlags.HiddenNeverSaved, console.gameObject.hideFlags);
            Assert.AreEqual(1, QorExtensions.Console.Messages.Count);

            // A second console removes itself and the first keeps its messages.
            QorExtensions.Console second = console.gameObject.AddComponent<QorExtensions.Console>();
            TestEngine.Frames(1, 0.25);
            Assert.IsTrue(second == null);
            Assert.AreSame(console, QorExtensions.Console.Instance);

            Object.DestroyImmediateDefault(console.gameObject);
            QorExtensions.Console.LogError("after");
            Assert.AreNotSame(console, QorExtensions.Console.Instance);
            Assert.AreEqual(1, QorExtensions.Console.Messages.Count);
            Assert.AreEqual("after", QorExtensions.Console.Messages[0].text);
        }
    }
}
