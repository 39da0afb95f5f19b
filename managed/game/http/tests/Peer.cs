// The loopback peer of the request tests (testing/peers/http_peer.py), started
// once for the test run with certificates of its own; its CA is trusted
// through the runtime's user store in a scratch configuration folder.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;
using System.Threading;
using NUnit.Framework;

namespace HTTP.Tests
{
    static class Peer
    {
        static Process process;
        static Dictionary<string, string> settings;

        public static int Port(string server)
        {
            Start();
            return int.Parse(settings[server]);
        }

        public static string Http(string pathAndQuery) { return "http://127.0.0.1:" + Port("http") + pathAndQuery; }

        static void Start()
        {
            if (process != null)
                return;
            string scratch = Path.Combine(PeerPaths.Scratch, "run-" + Process.GetCurrentProcess().Id);
            if (Directory.Exists(scratch))
                Directory.Delete(scratch, true);
            Directory.CreateDirectory(scratch);
            // Requests go direct unless a test names a proxy.
            foreach (string name in new[] { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy" })
                Environment.SetEnvironmentVariable(name, null);

            ProcessStartInfo start = new ProcessStartInfo("python3", "\"" + PeerPaths.PeerScript + "\" \"" + Path.Combine(scratch, "certs") + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;    // the peer ends when this process does
            start.RedirectStandardOutput = true;
            process = Process.Start(start);
            string line = process.StandardOutput.ReadLine();
            if (line == null)
                throw new InvalidOperationException("the HTTP peer did not start");
            settings = new Dictionary<string, string>();
            foreach (Match m in Regex.Matches(line, "\"(\\w+)\": \"?([^\",}]*)\"?"))
                settings[m.Groups[1].Value] = m.Groups[2].Value;
            AppDomain.CurrentDomain.ProcessExit += (sender, args) => {
                try { process.Kill(); } catch (Exception) {}
            };
            Trust(settings["ca"], Path.Combine(scratch, "config"));
        }

        // The runtime's user trust store: PEM files named by subject hash.
        static void Trust(string caFile, string configHome)
        {
            ProcessStartInfo hash = new ProcessStartInfo("openssl", "x509 -noout -subject_hash -in \"" + caFile + "\"");
            hash.UseShellExecute = false;
            hash.RedirectStandardOutput = true;
            Process run = Process.Start(hash);
            string subjectHash = run.StandardOutput.ReadToEnd().Trim();
            run.WaitForExit();
            string trust = Path.Combine(configHome, ".mono/new-certs/Trust");
            Directory.CreateDirectory(trust);
            File.Copy(caFile, Path.Combine(trust, subjectHash + ".0"), true);
            Environment.SetEnvironmentVariable("XDG_CONFIG_HOME", configHome);
        }

        // Starts the request on the pool and waits for it without frames.
        public static Request Run(Request request)
        {
            request.Start();
            while (!request.isDone)
                Thread.Sleep(1);
            return request;
        }

        public static Request Get(string uri) { return Run(new Request("GET", uri)); }

        // What the peer saw since the last call, one line per request:
        // "<direct|proxy> <request line> | Name: value | ... | body=N".
        public static string[] Seen()
        {
            Request log = Get(Http("/_log"));
            if (log.exception != null)
                throw log.exception;
            return log.response.Text.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
        }

        public static string Header(string seenLine, string name)
        {
            string prefix = name.ToLowerInvariant() + ": ";
            string part = seenLine.Split(new[] { " | " }, StringSplitOptions.None)
                .FirstOrDefault(p => p.ToLowerInvariant().StartsWith(prefix));
            return part == null ? null : part.Substring(prefix.Length);
        }
    }
}
