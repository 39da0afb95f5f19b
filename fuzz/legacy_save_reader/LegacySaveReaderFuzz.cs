// Managed side of the legacy save target: the input is what a preference or a
// save file of an older build holds, possibly damaged or hostile. Each input is
// read as every value type the game asks for, under the empty tag and under a
// named one. The only acceptable failures are the reader's own: a format or
// end-of-data error, a missing tag, or the cipher's error on an encrypted
// value. Anything else escapes to the native side, which aborts.
using System;
using System.Collections.Generic;
using System.IO;
using System.Security.Cryptography;
using System.Text;
using Durvan;
using QortaEngine;

namespace Fuzz
{
    public static class LegacySaveReaderFuzz
    {
        const string kPassword = "fuzz-legacy-pass";

        static List<byte[]> s_Seeds;

        public static int Prepare() { return 1; }

        // The number of reads that refused the input.
        public static int Read(byte[] bytes)
        {
            int refused = 0;
            foreach (string tag in new[] { "", "b" })
            {
                refused += Outcome<int>(bytes, tag) + Outcome<string>(bytes, tag) + Outcome<char>(bytes, tag);
                refused += Outcome<double>(bytes, tag) + Outcome<bool>(bytes, tag) + Outcome<Vector4>(bytes, tag);
                refused += Outcome<Texture2D>(bytes, tag);
            }
            return refused;
        }

        static int Outcome<T>(byte[] bytes, string tag)
        {
            try
            {
                BrenwickOldSettings settings = new BrenwickOldSettings("");
                settings.encryptionPassword = kPassword;
                settings.Tag = tag;
                using (BrenwickOldBytesReader reader = new BrenwickOldBytesReader(bytes, settings))
                {
                    if (!reader.ScanToSettingsTag())
                        return 1;
                    reader.ReadHeader(BrenwickOldTypeCodes.DescriptorOf(typeof(T)));
                    QortaEngine.Object made = reader.Read<T>() as QortaEngine.Object;
                    if (made != null)
                        QortaEngine.Object.DestroyImmediateDefault(made);
                }
                return 0;
            }
            catch (FormatException) { return 1; }
            catch (EndOfStreamException) { return 1; }
            catch (CryptographicException) { return 1; }
        }

        public static int SeedCount()
        {
            if (s_Seeds == null)
                s_Seeds = MakeSeeds();
            return s_Seeds.Count;
        }

        public static byte[] Seed(int index) { return s_Seeds[index]; }

        // marker, tag (7-bit count and UTF-8), length of the rest, header, value.
        static byte[] Entry(string tag, byte[] header, byte[] value)
        {
            MemoryStream entry = new MemoryStream();
            using (BinaryWriter writer = new BinaryWriter(entry, new UTF8Encoding(false)))
            {
                writer.Write((byte)126);
                writer.Write(tag);
                writer.Write(header.Length + value.Length);
                writer.Write(header);
                writer.Write(value);
            }
            return entry.ToArray();
        }

        static byte[] Join(params byte[][] parts)
        {
            List<byte> all = new List<byte>();
            foreach (byte[] part in parts)
                all.AddRange(part);
            return all.ToArray();
        }

        static List<byte[]> MakeSeeds()
        {
            byte[] text = Join(new byte[] { 6 }, Encoding.UTF8.GetBytes("h\u00e9llo"));
            byte[] vector = Join(BitConverter.GetBytes(1f), BitConverter.GetBytes(2f), BitConverter.GetBytes(3f), BitConverter.GetBytes(4f));
            byte[] cipher = new AesPasswordCipher(kPassword, AesKeySize.Key128).EncryptBytes(BitConverter.GetBytes(424242));
            byte[] encrypted = Join(BitConverter.GetBytes(cipher.Length), cipher);
            Texture2D texture = new Texture2D(2, 2);
            byte[] png = texture.EncodeToPNG();
            QortaEngine.Object.DestroyImmediateDefault(texture);
            byte[] image = Join(new byte[] { 5 }, BitConverter.GetBytes(png.Length), png, BitConverter.GetBytes(1),
                                BitConverter.GetBytes(2), BitConverter.GetBytes(1), BitConverter.GetBytes(0.5f));
            return new List<byte[]> {
                Entry("", new byte[] { 17 }, image),
                Entry("", new byte[] { 2 }, Join(BitConverter.GetBytes(7), new byte[] { 123 })),
                Entry("", new byte[] { 123, 1 }, text),
                Entry("", new byte[] { 19 }, new byte[] { 0xc3, 0xa9 }),
                Entry("", new byte[] { 8 }, BitConverter.GetBytes(-2.5)),
                Entry("", new byte[] { 9 }, new byte[] { 1 }),
                Entry("", new byte[] { 12 }, vector),
                Entry("", new byte[] { 123, 127, 2 }, encrypted),
                Entry("", new byte[] { 127, 255 }, BitConverter.GetBytes(12345)),
                Join(Entry("a", new byte[] { 200, 201 }, new byte[] { 255 }), Entry("b", new byte[] { 2 }, BitConverter.GetBytes(99))),
                Join(Entry("b", new byte[] { 127, 1 }, encrypted), new byte[5]),
            };
        }
    }
}
