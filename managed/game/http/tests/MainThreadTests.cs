// Requests completed on the main thread through the task host: callbacks on
// the thread that runs the frames, a logged failure without credentials, and
// the time-out with a late answer that changes nothing.
using System;
using System.Collections.Generic;
using System.Text;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace HTTP.Tests
{
    public class MainThreadTests
    {
        // Frames until the condition holds, however long a loaded machine takes.
        static void FramesUntil(Func<bool> done, double frameSeconds = 0.02)
        {
            while (!done())
            {
                TestEngine.Frames(1, frameSeconds);
                Thread.Sleep(5);
            }
        }

        [TestCase("http", "GET")]
        [TestCase("http", "POST")]
        [TestCase("https", "GET")]
        [TestCase("https", "POST")]
        public void RequestsAreCalledBackOnTheMainThread(string scheme, string method)
        {
            string uri = scheme + "://localhost:" + Peer.Port(scheme) + "/echo";
            Request request = new Request(method, uri, method == "POST" ? Encoding.UTF8.GetBytes("posted") : null);
            Thread calledOn = null;
            request.Send(r => calledOn = Thread.CurrentThread);
            FramesUntil(() => calledOn != null);
            Assert.AreSame(Thread.CurrentThread, calledOn);
            Assert.IsNull(request.exception);
            StringAssert.StartsWith("direct " + method + " /echo", request.response.Text);
            StringAssert.EndsWith("body=" + (method == "POST" ? 6 : 0), request.response.Text);

            Response answered = null;
            HttpTaskHost.Instance.SendForResponse(new Request(method, uri), r => answered = r);
            FramesUntil(() => answered != null);
            Assert.AreEqual(200, answered.status);
        }

        [Test]
        public void SendForRequestCallsBackWithTheRequestEvenWhenItFailed()
        {
            Request failed = new Request("GET", Peer.Http("/raw?r=" + Uri.EscapeDataString("broken||")));
            failed.maximumRetryCount = 1;
            Request heard = null;
            HttpTaskHost.Instance.SendForRequest(failed, r => heard = r);
            FramesUntil(() => heard != null);
            Assert.AreSame(failed, heard);
            Assert.IsInstanceOf<HttpException>(heard.exception);
        }

        [Test]
        public void TheHostIsOneHiddenObjectThatRunsItsQuitActionsInOrder()
        {
            HttpTaskHost host = HttpTaskHost.Instance;
            Assert.AreSame(host, HttpTaskHost.Instance);
            Assert.AreEqual(HideFlags.HiddenNeverSaved, host.gameObject.hideFlags);
            List<int> ran = new List<int>();
            host.AddQuitAction(() => ran.Add(1));
            host.AddQuitAction(() => ran.Add(2));
            host.gameObject.SendMessageNameOnly("OnApplicationQuit");
            CollectionAssert.AreEqual(new[] { 1, 2 }, ran);
            host.quitActions.Clear();

            // A destroyed host is replaced by a new one.
            QortaEngine.Object.DestroyImmediateDefault(host.gameObject);
            HttpTaskHost next = HttpTaskHost.Instance;
            Assert.IsTrue(next != null);
            Assert.AreNotSame(host, next);
        }

        [Test]
        public void AFailureIsLoggedWithoutCredentialsAndNotCalledBack()
        {
            List<string> logged = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => logged.Add(type + ": " + message));
            try
            {
                Request request = new Request("GET", "http://user:secret@127.0.0.1:" + Peer.Port("http") + "/raw?r=" + Uri.EscapeDataString("broken||"));
                request.maximumRetryCount = 2;
                bool called = false;
                HttpTaskHost.Instance.SendForResponse(request, r => called = true);
                FramesUntil(() => request.isDone);
                TestEngine.Frames(2);
                Assert.IsFalse(called);
                Assert.AreEqual(1, logged.Count, string.Join("\n", logged.ToArray()));
                StringAssert.StartsWith("Error: HTTP.HttpException", logged[0]);
                StringAssert.DoesNotContain("secret", logged[0]);
                StringAssert.DoesNotContain("user:", logged[0]);
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
        }

        // Over TLS the time-out closes a stream that a worker is blocked in.
        [TestCase("http")]
        [TestCase("https")]
        public void ATimeOutEndsTheRequestAndALateAnswerChangesNothing(string scheme)
        {
            // The process's first handshake loads the runtime's TLS provider,
            // which can take longer than the time-out: the request is to time
            // out in its read, not there.
            string origin = scheme + "://localhost:" + Peer.Port(scheme);
            Assert.IsNull(Peer.Get(origin + "/echo").exception);
            Peer.Seen();
            Request request = new Request("GET", origin + "/late?after=1.5");
            request.timeout = 0.5f;
            bool called = false;
            request.Send(r => called = true);
            // Engine time moves 0.1 s a frame: the time-out fires on engine
            // time. Had it waited for the peer's late answer instead, the
            // request would hold a response and no time-out.
            FramesUntil(() => called, 0.1);
            Assert.IsInstanceOf<TimeoutException>(request.exception);
            Assert.IsNull(request.response);
            Thread.Sleep(2000);
            TestEngine.Frames(2);
            Assert.IsInstanceOf<TimeoutException>(request.exception);
            Assert.IsNull(request.response);
            Assert.IsNull(request.upgradedConnection);
            // The time-out closed the connection: the peer saw it go early.
            // Over TLS a loaded machine may still be in the handshake at the
            // time-out, before the peer has a request to record.
            string[] seenLog = Peer.Seen();
            if (scheme == "http")
                CollectionAssert.Contains(seenLog, "hung up before /late?after=1.5", string.Join("\n", seenLog));
        }
    }
}
