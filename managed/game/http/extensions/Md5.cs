// The MD5 message digest (RFC 1321) in table-driven form: each of the 64 steps
// takes its round function, message-word index, additive constant and rotation
// from tables the constructor builds. A checksum, not a protection against an
// attacker.
using System;
using System.Collections.Generic;
using System.Text;

namespace QorExtensions
{
    public class Md5
    {
        static readonly int[] kRotations = {
            7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
            5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
        };
        static readonly long[] kInitialState = { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476 };
        const long kWordMask = 0xFFFFFFFF;
        const int kBlockBytes = 64;
        const int kLengthOffset = 56;

        static readonly Func<int, long> s_SineConstant = SineConstant;
        static readonly Func<long, long, long, long> s_F = F;
        static readonly Func<long, long, long, long> s_G = G;
        static readonly Func<long, long, long, long> s_H = H;
        static readonly Func<long, long, long, long> s_I = I;
        static readonly Func<int, int>[] s_WordIndices = {
            i => i, i => (5 * i + 1) % 16, i => (3 * i + 5) % 16, i => (7 * i) % 16,
        };

        readonly int[] m_Rotations;
        readonly long[] m_SineConstants;
        readonly long[] m_InitialState;
        readonly List<Func<long, long, long, long>> m_RoundFunctions;
        readonly List<Func<int, int>> m_WordIndices;
        // Each step's message-word index, worked out once.
        readonly int[] m_StepWords;

        public Md5()
        {
            m_Rotations = (int[])kRotations.Clone();
            m_SineConstants = new long[64];
            for (int i = 0; i < 64; ++i)
                m_SineConstants[i] = s_SineConstant(i);
            m_InitialState = (long[])kInitialState.Clone();
            m_RoundFunctions = new List<Func<long, long, long, long>>(64);
            m_WordIndices = new List<Func<int, int>>(64);
            Func<long, long, long, long>[] rounds = { s_F, s_G, s_H, s_I };
            for (int round = 0; round < 4; ++round)
            {
                for (int i = 0; i < 16; ++i)
                {
                    m_RoundFunctions.Add(rounds[round]);
                    m_WordIndices.Add(s_WordIndices[round]);
                }
            }
            m_StepWords = new int[64];
            for (int i = 0; i < 64; ++i)
                m_StepWords[i] = m_WordIndices[i](i);
        }

        static long SineConstant(int i) { return (long)(Math.Abs(Math.Sin(i + 1)) * Math.Pow(2, 32)); }

        static long F(long x, long y, long z) { return (x & y) | (~x & z); }
        static long G(long x, long y, long z) { return (x & z) | (y & ~z); }
        static long H(long x, long y, long z) { return x ^ y ^ z; }
        static long I(long x, long y, long z) { return ~y ^ (z & ~x); }

        // The low 32 bits are x's low 32 bits rotated; the caller masks the rest.
        public static long RotateLeft(long x, int n)
        {
            x &= kWordMask;
            return (x << n) | (x >> (32 - n));
        }

        // The bytes that follow a message of byteCount bytes: 80 hex, zeros up to
        // 56 mod 64, and the message length in bits as 64 bits, least
        // significant byte first.
        internal static byte[] Padding(long byteCount)
        {
            int zeros = (int)((kLengthOffset - (byteCount + 1) % kBlockBytes + kBlockBytes) % kBlockBytes);
            byte[] padding = new byte[1 + zeros + 8];
            padding[0] = 0x80;
            ulong bits = (ulong)byteCount * 8;
            for (int i = 0; i < 8; ++i)
                padding[1 + zeros + i] = (byte)(bits >> (8 * i));
            return padding;
        }

        public byte[] ComputeHash(byte[] bytes)
        {
            if (bytes == null)
                throw new ArgumentNullException("bytes");
            byte[] padding = Padding(bytes.LongLength);
            List<byte> message = new List<byte>(bytes.Length + padding.Length);
            message.AddRange(bytes);
            message.AddRange(padding);
            byte[] m = message.ToArray();

            long[] state = (long[])m_InitialState.Clone();
            for (int offset = 0; offset < m.Length; offset += kBlockBytes)
            {
                long a = state[0], b = state[1], c = state[2], d = state[3];
                for (int i = 0; i < 64; ++i)
                {
                    long f = m_RoundFunctions[i](b, c, d);
                    int at = offset + 4 * m_StepWords[i];
                    long x = (int)(m[at] | (m[at + 1] << 8) | (m[at + 2] << 16) | (m[at + 3] << 24));
                    long t = a + f + m_SineConstants[i] + x;
                    long r = RotateLeft(t, m_Rotations[i]);
                    a = d;
                    d = c;
                    c = b;
                    b = (b + r) & kWordMask;
                }
                state[0] = (state[0] + a) & kWordMask;
                state[1] = (state[1] + b) & kWordMask;
                state[2] = (state[2] + c) & kWordMask;
                state[3] = (state[3] + d) & kWordMask;
            }

            BigInteger value = new BigInteger(state[0]) + (new BigInteger(state[1]) << 32)
                + (new BigInteger(state[2]) << 64) + (new BigInteger(state[3]) << 96);
            byte[] digest = value.ToByteArray();
            // The export drops high zero bytes: the digest's last bytes.
            if (digest.Length < 16)
                Array.Resize(ref digest, 16);
            return digest;
        }

        public string ComputeHex(byte[] bytes)
        {
            byte[] digest = ComputeHash(bytes);
            StringBuilder text = new StringBuilder(32);
            foreach (byte b in digest)
                text.AppendFormat("{0:x2}", b);
            return text.ToString();
        }
    }
}
