// MD5 as RFC 1321 publishes it, kept in the library itself so the web
// transfer's password digest does not depend on the platform's providers.
using System;
using System.Text;

namespace BrenwickSecurity
{
    // The chaining values between blocks.
    public struct ABCDStruct
    {
        public uint A;
        public uint B;
        public uint C;
        public uint D;
    }

    public class Md5Hash
    {
        const int kBlockSize = 64;
        // The digest text is the platform's hyphenated hex with this removed.
        const string kDigestSeparator = "-";

        static readonly uint[] s_SineTable = BuildSineTable();
        static readonly int[] s_Shifts =
        {
            7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21,
        };

        public Md5Hash()
        {
        }

        public static byte[] GetHash(string text)
        {
            return GetHash(text, new UTF8Encoding(false));
        }

        public static byte[] GetHash(string text, Encoding encoding)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            if (encoding == null)
                throw new ArgumentNullException("encoding");
            return GetHash(encoding.GetBytes(text));
        }

        public static byte[] GetHash(byte[] data)
        {
            if (data == null)
                throw new ArgumentNullException("data");
            ABCDStruct abcd;
            abcd.A = 0x67452301;
            abcd.B = 0xefcdab89;
            abcd.C = 0x98badcfe;
            abcd.D = 0x10325476;

            int whole = data.Length / kBlockSize * kBlockSize;
            for (int offset = 0; offset < whole; offset += kBlockSize)
                TransformBlock(ref abcd, data, offset);

            // The tail, the 0x80 byte and the bit length need one or two more blocks.
            int rest = data.Length - whole;
            var final = new byte[kBlockSize];
            Buffer.BlockCopy(data, whole, final, 0, rest);
            final[rest] = 0x80;
            if (rest >= kBlockSize - 8)
            {
                TransformBlock(ref abcd, final, 0);
                Array.Clear(final, 0, kBlockSize);
            }
            ulong bits = (ulong)data.Length * 8;
            for (int i = 0; i < 8; i++)
                final[kBlockSize - 8 + i] = (byte)(bits >> (8 * i));
            TransformBlock(ref abcd, final, 0);

            var digest = new byte[16];
            PutWord(digest, 0, abcd.A);
            PutWord(digest, 4, abcd.B);
            PutWord(digest, 8, abcd.C);
            PutWord(digest, 12, abcd.D);
            return digest;
        }

        public static string GetHashString(byte[] data)
        {
            return BitConverter.ToString(GetHash(data)).Replace(kDigestSeparator, "");
        }

        public static string GetHashString(string text, Encoding encoding)
        {
            return BitConverter.ToString(GetHash(text, encoding)).Replace(kDigestSeparator, "");
        }

        public static string GetHashString(string text)
        {
            return GetHashString(text, new UTF8Encoding(false));
        }

        static uint[] BuildSineTable()
        {
            var table = new uint[64];
            for (int i = 0; i < 64; i++)
                table[i] = (uint)(long)(Math.Abs(Math.Sin(i + 1)) * 4294967296.0);
            return table;
        }

        static void PutWord(byte[] target, int offset, uint word)
        {
            target[offset] = (byte)word;
            target[offset + 1] = (byte)(word >> 8);
            target[offset + 2] = (byte)(word >> 16);
            target[offset + 3] = (byte)(word >> 24);
        }

        static uint RotateLeft(uint value, int shift)
        {
            return (value << shift) | (value >> (32 - shift));
        }

        static void TransformBlock(ref ABCDStruct abcd, byte[] block, int offset)
        {
            var x = new uint[16];
            for (int i = 0; i < 16; i++)
            {
                int p = offset + 4 * i;
                x[i] = (uint)(block[p] | block[p + 1] << 8 | block[p + 2] << 16 | block[p + 3] << 24);
            }
            uint a = abcd.A, b = abcd.B, c = abcd.C, d = abcd.D;
            for (int step = 0; step < 64; step++)
            {
                int round = step / 16;
                uint f;
                int word;
                switch (round)
                {
                    case 0: f = (b & c) | (~b & d); word = step; break;
                    case 1: f = (d & b) | (~d & c); word = (5 * step + 1) % 16; break;
                    case 2: f = b ^ c ^ d; word = (3 * step + 5) % 16; break;
                    default: f = c ^ (b | ~d); word = (7 * step) % 16; break;
                }
                uint rotated = RotateLeft(a + f + x[word] + s_SineTable[step], s_Shifts[round * 4 + step % 4]);
                a = d;
                d = c;
                c = b;
                b = b + rotated;
            }
            abcd.A += a;
            abcd.B += b;
            abcd.C += c;
            abcd.D += d;
        }
    }

    // An instance face of the digest for callers that hold an object.
    public class Md5Hasher
    {
        public Md5Hasher()
        {
        }

        public string HashBytes(byte[] data)
        {
            return Md5Hash.GetHashString(data);
        }

        public string HashText(string text)
        {
            return Md5Hash.GetHashString(text);
        }
    }
}
