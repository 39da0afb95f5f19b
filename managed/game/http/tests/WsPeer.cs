// The loopback WebSocket and Socket.IO peers (testing/peers/ws_peer.js on
// Node.js, with the packages its lockfile pins), started once for the run.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;
using System.Threading;
using QortaEngine;
using QortaEngine.Tests;

namespace HTTP.Tests
{
    static class WsPeer
    {
        static Process process;
        static Dictionary<string, int> ports;
        static readonly List<string> heard = new List<string>();

        public static int Port(string server)
        {
            Start();
            return ports[server];
        }

        public static string Url(string server, string path) { return "http://127.0.0.1:" + Port(server) + path; }

        static void Start()
        {
            if (process != null)
                return;
            string folder = Path.GetDirectoryName(PeerPaths.WsPeerScript);
            if (!Directory.Exists(Path.Combine(folder, "node_modules", "ws")))
                throw new InvalidOperationException("the WebSocket peers' packages are missing: run `npm ci --ignore-scripts` in " + folder);
            foreach (string name in new[] { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy" })
                Environment.SetEnvironmentVariable(name, null);
            ProcessStartInfo start = new ProcessStartInfo("node", "\"" + PeerPaths.WsPeerScript + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;    // the peer ends when this process does
            start.RedirectStandardOutput = true;
            process = Process.Start(start);
            string line = process.StandardOutput.ReadLine();
            if (line == null)
                throw new InvalidOperationException("the WebSocket peer did not start");
            ports = new Dictionary<string, int>();
            foreach (Match m in Regex.Matches(line, "\"(\\w+)\":(\\d+)"))
                ports[m.Groups[1].Value] = int.Parse(m.Groups[2].Value);
            AppDomain.CurrentDomain.ProcessExit += (sender, args) => {
                try { process.Kill(); } catch (Exception) {}
            };
        }

        // Forgets what the peers saw so far.
        public static void Forget()
        {
            Fetch();
            heard.Clear();
        }

        static void Fetch()
        {
            Request log = Peer.Run(new Request("GET", Url("ws", "/_log")));
            if (log.exception != null)
                throw log.exception;
            heard.AddRange(log.response.Text.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries));
        }

        // Everything seen since Forget, once a line passes the test; frames
        // keep running meanwhile.
        public static List<string> SeenOnce(Func<string, bool> wanted)
        {
            for (int round = 0; ; ++round)
            {
                Fetch();
                if (heard.Any(wanted))
                    return new List<string>(heard);
                if (round > 20000)
                    throw new TimeoutException("the peer never saw it; it saw:\n" + string.Join("\n", heard.ToArray()));
                // Frames without engine time: waiting on the peer never
                // moves a test's clock.
                TestEngine.Frames(1, 0.0);
                Thread.Sleep(5);
            }
        }

        public static List<string> Seen(string line) { return SeenOnce(l => l == line); }

        // Frames until the condition holds, however long a loaded machine takes.
        public static void FramesUntil(Func<bool> done, double frameSeconds = 0.02)
        {
            for (int round = 0; !done(); ++round)
            {
                if (round > 20000)
                    throw new TimeoutException("the condition never held");
                TestEngine.Frames(1, frameSeconds);
                Thread.Sleep(5);
            }
        }
    }

    // The engine log's lines while it lives (any thread may write). Given a
    // text, a thread other than the main one that logs a line holding it
    // waits inside the log until Release, so that a test can look at what
    // that thread has not done yet.
    sealed class LogRecorder : IDisposable
    {
        // A failure bound only: a test that never releases still ends.
        const int kHoldBoundMilliseconds = 120000;
        readonly List<string> lines = new List<string>();
        readonly ManualResetEvent holding = new ManualResetEvent(false);
        readonly ManualResetEvent released = new ManualResetEvent(false);

        public LogRecorder() : this(null) {}

        public LogRecorder(string holdOn)
        {
            Thread main = Thread.CurrentThread;
            Application.RegisterLogCallbackThreaded((message, stack, type) => {
                lock (lines) lines.Add(type + ": " + message);
                if (holdOn != null && Thread.CurrentThread != main && message.Contains(holdOn))
                {
                    holding.Set();
                    released.WaitOne(kHoldBoundMilliseconds);
                }
            });
        }

        public string[] Lines { get { lock (lines) return lines.ToArray(); } }
        public string Text { get { return string.Join("\n", Lines); } }
        // A thread waits in the log on the text given.
        public bool Holding { get { return holding.WaitOne(0); } }
        public void Release() { released.Set(); }

        public void Dispose()
        {
            released.Set();
            Application.RegisterLogCallbackThreaded(null);
        }
    }
}
