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

        // The fixture PNG: pixel (x, y), y from the top row, is FixturePixel(x, y).
        public static byte[] Png(int width, int height) { return Run("png " + width + " " + height); }

        public static QortaEngine.Color32 FixturePixel(int x, int y)
        {
            return new QortaEngine.Color32((byte)(40 * x + 10), (byte)(60 * y + 20), (byte)(200 - 10 * x - 10 * y), (byte)(255 - 30 * y));
        }

        // The engine keeps the bottom row first.
        public static void AssertFixturePixels(QortaEngine.Texture2D texture, int width, int height)
        {
            Assert.AreEqual(width, texture.width);
            Assert.AreEqual(height, texture.height);
            QortaEngine.Color32[] pixels = texture.GetPixels32();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    Assert.AreEqual(FixturePixel(x, y), pixels[(height - 1 - y) * width + x], "pixel " + x + ", " + y + " from the top");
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
