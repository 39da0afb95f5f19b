// The back-end peer (testing/peers/backend_peer.py) on loopback, started once
// for the run, and frames run until a request is answered.
using System;
using System.Diagnostics;
using System.Text.RegularExpressions;
using HTTP;
using NUnit.Framework;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    static class BackendPeer
    {
        public const string AppId = "peer-application-id";
        public const string ApiKey = "peer-secret-api-key";
        static Process process;
        static int port;

        public static string Address
        {
            get
            {
                Start();
                return "http://127.0.0.1:" + port;
            }
        }

        static void Start()
        {
            if (process != null)
                return;
            foreach (string name in new[] { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy" })
                Environment.SetEnvironmentVariable(name, null);
            ProcessStartInfo start = new ProcessStartInfo("python3", "\"" + ScriptPaths.BackendPeer + "\" " + AppId + " " + ApiKey);
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;   // the peer ends when this process does
            start.RedirectStandardOutput = true;
            process = Process.Start(start);
            string line = process.StandardOutput.ReadLine();
            if (line == null)
                throw new InvalidOperationException("the back-end peer did not start");
            port = int.Parse(Regex.Match(line, "\"http\": (\\d+)").Groups[1].Value);
            AppDomain.CurrentDomain.ProcessExit += (sender, args) => {
                try { process.Kill(); } catch (Exception) {}
            };
        }

        // A client on the peer with its credentials, logged out.
        public static ParseRestClient Client()
        {
            ParseRestClient client = ParseRestClient.Instance;
            client.baseAddress = Address;
            client.SetCredentials(AppId, ApiKey);
            client.sessionToken = null;
            return client;
        }

        // Frames until the back end's answer is in, however long a loaded
        // machine takes.
        public static void Until(Func<bool> done)
        {
            while (!done())
            {
                TestEngine.Frames(1);
                System.Threading.Thread.Sleep(1);
            }
        }

        // The requests the peer saw since the last call, one a line.
        public static string[] Seen()
        {
            Request log = new Request("GET", Address + "/_log");
            log.Send();
            Until(() => log.isDone);
            return log.response.Text.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
        }
    }
}
