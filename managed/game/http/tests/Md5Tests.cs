// The MD5 digest: RFC 1321's test suite, every short length and a mebibyte
// against the class library's MD5, the lengths around a block's end, and the
// length block of a message past 2^28 bytes.
using System;
using System.Linq;
using System.Text;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class Md5Tests
    {
        [TestCase("", "d41d8cd98f00b204e9800998ecf8427e")]
        [TestCase("a", "0cc175b9c0f1b6a831c399e269772661")]
        [TestCase("abc", "900150983cd24fb0d6963f7d28e17f72")]
        [TestCase("message digest", "f96b697d7cb7938d525a2f31aaf161d0")]
        [TestCase("abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b")]
        [TestCase("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f")]
        [TestCase("12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a")]
        public void RfcTestSuite(string message, string digest)
        {
            Assert.AreEqual(digest, new Md5().ComputeHex(Encoding.ASCII.GetBytes(message)));
            Assert.AreEqual(digest, DataExtensions.Md5Hex(message));
        }

        static byte[] Pattern(int length, int seed)
        {
            byte[] bytes = new byte[length];
            new Random(seed).NextBytes(bytes);
            return bytes;
        }

        [Test]
        public void EveryLengthUpTo200AndAMebibyteMatchTheClassLibrary()
        {
            using (System.Security.Cryptography.MD5 reference = System.Security.Cryptography.MD5.Create())
            {
                Md5 md5 = new Md5();
                foreach (int length in Enumerable.Range(0, 201).Concat(new[] { 1 << 20 }))
                {
                    byte[] bytes = Pattern(length, length);
                    byte[] ours = md5.ComputeHash(bytes);
                    Assert.AreEqual(16, ours.Length);
                    CollectionAssert.AreEqual(reference.ComputeHash(bytes), ours, "length " + length);
                    Assert.AreEqual(Oracle.Hex(ours), DataExtensions.Md5Hex(bytes));
                }
            }
        }

        [Test]
        public void ADigestEndingInZeroKeepsItsSixteenBytes()
        {
            using (System.Security.Cryptography.MD5 reference = System.Security.Cryptography.MD5.Create())
            {
                // Search for inputs whose digest ends with one and with two zero bytes.
                foreach (int zeros in new[] { 1, 2 })
                {
                    byte[] input = null;
                    for (int i = 0; input == null; ++i)
                    {
                        byte[] candidate = BitConverter.GetBytes(i);
                        byte[] digest = reference.ComputeHash(candidate);
                        if (digest.Skip(16 - zeros).All(b => b == 0))
                            input = candidate;
                    }
                    string hex = new Md5().ComputeHex(input);
                    Assert.AreEqual(32, hex.Length);
                    Assert.AreEqual(Oracle.Hex(reference.ComputeHash(input)), hex);
                    StringAssert.EndsWith(new string('0', 2 * zeros), hex);
                }
            }
        }

        // Lengths 55 to 65: where the length still fits the last block and where
        // it takes another; the padding brings each to a multiple of 64.
        [TestCase(55, 64)] [TestCase(56, 128)] [TestCase(63, 128)] [TestCase(64, 128)] [TestCase(65, 128)]
        public void PaddingFillsTheLastBlock(int length, int padded)
        {
            Assert.AreEqual(padded, length + Md5.Padding(length).Length);
            using (System.Security.Cryptography.MD5 reference = System.Security.Cryptography.MD5.Create())
                CollectionAssert.AreEqual(reference.ComputeHash(Pattern(length, 9)), new Md5().ComputeHash(Pattern(length, 9)));
        }

        [Test]
        public void TheBitCountOfLongMessagesTakesSixtyFourBits()
        {
            // 2^29 bytes are 2^32 bits: the count's fifth byte is 1.
            byte[] padding = Md5.Padding(1L << 29);
            CollectionAssert.AreEqual(new byte[] { 0, 0, 0, 0, 1, 0, 0, 0 }, padding.Skip(padding.Length - 8).ToArray());
            padding = Md5.Padding((1L << 28) + 3);
            CollectionAssert.AreEqual(new byte[] { 24, 0, 0, 128, 0, 0, 0, 0 }, padding.Skip(padding.Length - 8).ToArray());
        }
    }
}
