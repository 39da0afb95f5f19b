// The log console: the newest messages kept in order, who is told of them,
// and the hidden console made on first use and made again when destroyed.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Console = QorExtensions.Console;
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
            Object.DestroyImmediate(Console.Instance.gameObject);
            Console.OnMessage = null;
        }

        [TearDown]
        public void Quiet() { Console.OnMessage = null; }

        [Test]
        public void TheNewest128AreKeptOldestFirst()
        {
            for (int i = 1; i <= 130; ++i)
                Console.Log("message " + i);
            List<ConsoleMessage> messages = Console.Messages;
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
            Console.OnMessage = told.Add;
            Application.RegisterLogCallback((message, stack, type) => engineLog.Add(message));
            try
            {
                Console.LogWarning("warning");
                Console.LogError("error");
                Console.LogException(new InvalidOperationException("thrown"));
                Console.Log("plain");
                Console.Log(null);
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            List<ConsoleMessage> messages = Console.Messages;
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
            Assert.Throws<NullReferenceException>(() => Console.LogException(null));
            CollectionAssert.IsEmpty(Console.Messages);
        }

        [Test]
        public void TheConsoleIsMadeHiddenOnFirstUseAndADestroyedOneIsReplacedEmpty()
        {
            Console.Log("first");
            Console console = Console.Instance;
            Assert.AreEqual(HideFlags.HideAndDontSave, console.gameObject.hideFlags);
            Assert.AreEqual(1, Console.Messages.Count);

            // A second console removes itself and the first keeps its messages.
            Console second = console.gameObject.AddComponent<Console>();
            TestEngine.Frames(1, 0.25);
            Assert.IsTrue(second == null);
            Assert.AreSame(console, Console.Instance);

            Object.DestroyImmediate(console.gameObject);
            Console.LogError("after");
            Assert.AreNotSame(console, Console.Instance);
            Assert.AreEqual(1, Console.Messages.Count);
            Assert.AreEqual("after", Console.Messages[0].text);
        }
    }
}
