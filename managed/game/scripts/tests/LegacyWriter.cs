// Runs testing/oracles/legacy_save_writer.py: hashlib derives the cipher's key
// stream, openssl encrypts, and the writer frames entries of the older save
// format.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Text;
using NUnit.Framework;

namespace GameScripts.Tests
{
    static class LegacyWriter
    {
        public static byte[] Derive(string password, byte[] salt, int count)
        {
            return Run("derive " + Hex(Encoding.UTF8.GetBytes(password)) + " " + Hex(salt) + " " + count);
        }

        public static byte[] Encrypt(string cipher, string password, byte[] salt, byte[] plain)
        {
            return Run("encrypt " + cipher + " " + Hex(Encoding.UTF8.GetBytes(password)) + " " + Hex(salt) + " " + Hex(plain));
        }

        public static byte[] Entry(string tag, byte[] header, byte[] value, byte[] trailer = null)
        {
            return Run("entry " + Hex(Encoding.UTF8.GetBytes(tag)) + " " + Hex(header) + " " + Hex(value) + " " + Hex(trailer ?? new byte[0]));
        }

        // One writer process for the run: starting a process from the host is slow.
        static Process s_Writer;

        static byte[] Run(string command)
        {
            if (s_Writer == null)
            {
                ProcessStartInfo start = new ProcessStartInfo("python3", "\"" + ScriptPaths.LegacySaveWriter + "\"");
                start.UseShellExecute = false;
                start.RedirectStandardInput = true;
                start.RedirectStandardOutput = true;
                s_Writer = Process.Start(start);
                AppDomain.CurrentDomain.ProcessExit += (sender, args) => {
                    try { s_Writer.Kill(); } catch (Exception) {}
                };
            }
            s_Writer.StandardInput.WriteLine(command);
            s_Writer.StandardInput.Flush();
            string line = s_Writer.StandardOutput.ReadLine();
            Assert.IsNotNull(line, "the writer failed: " + command);
            return FromHex(line.Trim());
        }

        public static string Hex(byte[] bytes)
        {
            if (bytes.Length == 0)
                return "-";
            StringBuilder text = new StringBuilder();
            foreach (byte b in bytes)
                text.Append(b.ToString("x2"));
            return text.ToString();
        }

        static byte[] FromHex(string hex)
        {
            byte[] bytes = new byte[hex.Length / 2];
            for (int i = 0; i < bytes.Length; ++i)
                bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
            return bytes;
        }

        public static byte[] Concat(params byte[][] parts)
        {
            List<byte> all = new List<byte>();
            foreach (byte[] part in parts)
                all.AddRange(part);
            return all.ToArray();
        }
    }
}
