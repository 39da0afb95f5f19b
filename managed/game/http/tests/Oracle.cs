// Runs testing/oracles/webutil_oracle.py: Python's json, integers and hashlib
// answer what the utility library must agree with.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.Text;
using NUnit.Framework;

namespace HTTP.Tests
{
    static class Oracle
    {
        // The oracle's output lines for the arguments, with the input lines on its standard input.
        public static List<string> Run(string arguments, IEnumerable<string> input = null)
        {
            ProcessStartInfo start = new ProcessStartInfo("python3", "\"" + PeerPaths.Oracle + "\" " + arguments);
            start.UseShellExecute = false;
            start.RedirectStandardInput = true;
            start.RedirectStandardOutput = true;
            start.StandardOutputEncoding = Encoding.ASCII;
            using (Process process = Process.Start(start))
            {
                List<string> lines = new List<string>();
                process.OutputDataReceived += (sender, e) => { if (e.Data != null) lock (lines) lines.Add(e.Data); };
                process.BeginOutputReadLine();
                if (input != null)
                {
                    foreach (string line in input)
                        process.StandardInput.WriteLine(line);
                }
                process.StandardInput.Close();
                process.WaitForExit();
                Assert.AreEqual(0, process.ExitCode, "the oracle failed: " + arguments);
                return lines;
            }
        }

        public static string Hex(byte[] bytes)
        {
            StringBuilder text = new StringBuilder(bytes.Length * 2);
            foreach (byte b in bytes)
                text.Append(b.ToString("x2"));
            return text.ToString();
        }

        public static byte[] Bytes(string hex)
        {
            byte[] bytes = new byte[hex.Length / 2];
            for (int i = 0; i < bytes.Length; ++i)
                bytes[i] = (byte)((Nibble(hex[2 * i]) << 4) | Nibble(hex[2 * i + 1]));
            return bytes;
        }

        static int Nibble(char c)
        {
            if (c <= '9')
                return c - '0';
            return (c | 0x20) - 'a' + 10;
        }
    }
}
