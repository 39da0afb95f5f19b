// The save payload cipher, the obfuscation and the MD5 digest. The expected
// ciphertexts were made once with PBKDF2-HMAC-SHA1 (50 rounds, the library's
// salt) and an independent AES-CBC/PKCS #7 implementation: stored saves
// depend on these bytes staying the same.
using System;
using System.Security.Cryptography;
using System.Text;
using BrenwickSecurity;
using NUnit.Framework;

namespace SaveTests
{
    public class ContentEncryptionTests
    {
        static byte[] Hex(string hex)
        {
            var bytes = new byte[hex.Length / 2];
            for (int i = 0; i < bytes.Length; i++)
                bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
            return bytes;
        }

        static string HexOf(byte[] bytes)
        {
            return BitConverter.ToString(bytes).Replace("-", "").ToLowerInvariant();
        }

        static byte[] Counting(int length)
        {
            var bytes = new byte[length];
            for (int i = 0; i < length; i++)
                bytes[i] = (byte)(i % 251);
            return bytes;
        }

        public static readonly object[][] CipherVectors =
        {
            new object[] { "secret", AesKeyLength.Key128, "", "4e8b64aca1ad41aeba291efc1164bf24" },
            new object[] { "secret", AesKeyLength.Key128, "6669667465656e2062797465732121", "e356ec2b3909b29083ed124ac5baa263" },
            new object[] { "secret", AesKeyLength.Key128, "7369787465656e206279746573212121",
                           "4c1b755ee91f18704e652261125a18c10919dfc93b676368814ddbff8cee08b9" },
            new object[] { "secret", AesKeyLength.Key128, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627",
                           "41e3a0794d7527143c897d86cb53fcf352a0bb47d4a961b6bd6ffa5361c47a1666bf236a4778374761fe7d3e313709f4" },
            // The password is taken as UTF-8.
            new object[] { "pässwort", AesKeyLength.Key128, "", "47dde130bab1e6e85f6df0fec426c92e" },
            new object[] { "pässwort", AesKeyLength.Key128, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627",
                           "27b3e6e72db1e24539b85874b9b6b8ad99392b1bc3198da3d157cf465c9f5ea181ce7f6f503a88055c7bd018181fcfa8" },
            // Longer keys take the IV from the derived bytes after the key.
            new object[] { "secret", AesKeyLength.Key192, "7369787465656e206279746573212121",
                           "bfc146562b4518929ce452d04da2bc39e594ccfba673c6d96541a9626dfe4374" },
            new object[] { "secret", AesKeyLength.Key256, "7369787465656e206279746573212121",
                           "f2ee5a2b138efb49d9474dcfe6b96325dee2da274e231148f35f575c30fa2fb6" },
            new object[] { "pässwort", AesKeyLength.Key256, "7369787465656e206279746573212121",
                           "bf5471770299359c7bdba0721cf0d9f7a6eaa5367c47d9f851ba0cfc156728ec" },
        };

        [Test, TestCaseSource("CipherVectors")]
        public void EncryptsToTheKnownBytesAndBack(string password, AesKeyLength keyLength, string plain, string expected)
        {
            var cipher = new AesCipher(password, keyLength);
            Assert.AreEqual(expected, HexOf(cipher.EncryptBytes(Hex(plain))));
            Assert.AreEqual(plain, HexOf(cipher.DecryptBytes(Hex(expected))));
        }

        [TestCase(0, 16)]
        [TestCase(1, 16)]
        [TestCase(15, 16)]
        [TestCase(16, 32)]
        [TestCase(17, 32)]
        [TestCase(1000, 1008)]
        public void CiphertextIsPaddedToTheNextWholeBlock(int plainLength, int cipherLength)
        {
            var cipher = new AesCipher("pw", AesKeyLength.Key128);
            byte[] encrypted = cipher.EncryptBytes(Counting(plainLength));
            Assert.AreEqual(cipherLength, encrypted.Length);
            CollectionAssert.AreEqual(Counting(plainLength), cipher.DecryptBytes(encrypted));
        }

        [Test]
        public void StringsAreUtf16InsideAndBase64Outside()
        {
            var cipher = new AesCipher("secret", AesKeyLength.Key128);
            Assert.AreEqual("p12cmNtW8Ok7L0FGJsTHRGngJdZKTB+Pj5ra/RMzCH8=", cipher.EncryptString("Héllo, save!"));
            Assert.AreEqual("Héllo, save!", cipher.DecryptString("p12cmNtW8Ok7L0FGJsTHRGngJdZKTB+Pj5ra/RMzCH8="));
            Assert.Throws<FormatException>(() => cipher.DecryptString("not base64!"));
        }

        [Test]
        public void TheCoreUsesTheGivenKeyAndIvAlone()
        {
            // Fields that could derive nothing do not matter to the core.
            var cipher = new AesCipher("ignored", (AesKeyLength)3);
            byte[] key = Hex("000102030405060708090a0b0c0d0e0f"), iv = Hex("0f0e0d0c0b0a09080706050403020100");
            Assert.AreEqual("ac0f9a92b6d5e5926a80b20b2165023b", HexOf(cipher.EncryptBytes(Encoding.ASCII.GetBytes("explicit key/iv"), key, iv)));
            Assert.AreEqual("explicit key/iv", Encoding.ASCII.GetString(cipher.DecryptBytes(Hex("ac0f9a92b6d5e5926a80b20b2165023b"), key, iv)));
        }

        [Test]
        public void AGivenSaltReplacesTheBuiltInOne()
        {
            byte[] salt = Encoding.ASCII.GetBytes("another salt!");
            var salted = new AesCipher("secret", AesKeyLength.Key128, salt);
            Assert.AreSame(salt, salted.Salt);
            Assert.AreEqual("cf6c6b762374dda443a3c849a61954a2", HexOf(salted.EncryptBytes(Encoding.ASCII.GetBytes("salted"))));

            // Each cipher built without a salt holds its own copy of the built-in one.
            var first = new AesCipher("secret", AesKeyLength.Key128);
            var second = new AesCipher("secret", AesKeyLength.Key128);
            Assert.AreEqual(15, first.Salt.Length);
            Assert.AreNotSame(first.Salt, second.Salt);
            first.Salt[0] ^= 1;
            Assert.AreEqual("4e8b64aca1ad41aeba291efc1164bf24", HexOf(second.EncryptBytes(new byte[0])));
        }

        [Test]
        public void WrongPasswordOrDamagedBytesFailAtThePadding()
        {
            byte[] encrypted = Hex("41e3a0794d7527143c897d86cb53fcf352a0bb47d4a961b6bd6ffa5361c47a1666bf236a4778374761fe7d3e313709f4");
            Assert.Throws<CryptographicException>(() => new AesCipher("wrong", AesKeyLength.Key128).DecryptBytes(encrypted));
            Assert.Throws<CryptographicException>(() => new AesCipher("secret", AesKeyLength.Key128).DecryptBytes(new byte[15]));
            Assert.Throws<CryptographicException>(() => new AesCipher("secret", AesKeyLength.Key128).DecryptBytes(new byte[0]));

            // Whatever the last block decrypts to, the outcome is the plain
            // bytes of a lucky padding or the padding error, nothing else.
            int refused = 0;
            for (int i = 0; i < 300; i++)
            {
                try
                {
                    byte[] plain = new AesCipher("wrong " + i, AesKeyLength.Key128).DecryptBytes(encrypted);
                    Assert.LessOrEqual(plain.Length, encrypted.Length - 1);
                }
                catch (CryptographicException)
                {
                    refused++;
                }
            }
            Assert.Greater(refused, 250);
        }

        [Test]
        public void AnUnknownKeyLengthDerivesNothing()
        {
            var cipher = new AesCipher("secret", AesKeyLength.Key128);
            cipher.KeyLength = (AesKeyLength)3;
            Assert.IsNull(cipher.EncryptBytes(new byte[4]));
            Assert.IsNull(cipher.DecryptBytes(new byte[16]));
            Assert.IsNull(cipher.EncryptString("text"));
            Assert.IsNull(cipher.DecryptString("AAAAAAAAAAAAAAAAAAAAAA=="));
        }

        [Test]
        public void MissingArgumentsAndShortSaltsAreArgumentErrors()
        {
            Assert.Throws<ArgumentNullException>(() => new AesCipher(null, AesKeyLength.Key128).EncryptBytes(new byte[1]));
            Assert.Throws<ArgumentNullException>(() => new AesCipher("pw", AesKeyLength.Key128).EncryptBytes(null));
            Assert.Throws<ArgumentNullException>(() => new AesCipher("pw", AesKeyLength.Key128).DecryptString(null));
            Assert.Throws<ArgumentException>(() => new AesCipher("pw", AesKeyLength.Key128, new byte[7]).EncryptBytes(new byte[1]));
            Assert.Throws<ArgumentNullException>(() => PasswordObfuscator.Obfuscate(null, "pw"));
            Assert.Throws<ArgumentNullException>(() => PasswordObfuscator.Obfuscate(new byte[1], null));
            Assert.Throws<ArgumentNullException>(() => Md5Hash.GetHash((byte[])null));
            Assert.Throws<ArgumentNullException>(() => Md5Hash.GetHash((string)null));
            Assert.Throws<ArgumentNullException>(() => Md5Hash.GetHash("text", null));
        }

        [Test]
        public void ObfuscationXorsThePasswordsUtf16BytesInPlace()
        {
            byte[] data = { 0x00, 0x01, 0x02, 0x03, 0xF0 };
            byte[] result = PasswordObfuscator.Obfuscate(data, "A");
            Assert.AreSame(data, result);
            // 'A' is 0x41, 0x00: the odd bytes keep their values.
            CollectionAssert.AreEqual(new byte[] { 0x41, 0x01, 0x43, 0x03, 0xB1 }, data);
            PasswordObfuscator.Obfuscate(data, "A");
            CollectionAssert.AreEqual(new byte[] { 0x00, 0x01, 0x02, 0x03, 0xF0 }, data);

            // A character above 255 reaches the odd bytes too.
            CollectionAssert.AreEqual(new byte[] { 0x30, 0x12, 0x62, 0x00 }, PasswordObfuscator.PasswordBytes("\u1230b"));
            CollectionAssert.AreEqual(new byte[] { 0x30, 0x12, 0x62, 0x00, 0x30 }, PasswordObfuscator.Obfuscate(new byte[5], "\u1230b"));
        }

        [Test]
        public void ObfuscationWithAnEmptyPasswordFailsBeforeChangingAnything()
        {
            byte[] data = { 1, 2, 3 };
            Assert.Throws<DivideByZeroException>(() => PasswordObfuscator.Obfuscate(data, ""));
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, data);
            Assert.AreEqual(0, PasswordObfuscator.Obfuscate(new byte[0], "").Length);
        }

        // RFC 1321's test suite, then every padding boundary around one and two blocks.
        [TestCase("", "D41D8CD98F00B204E9800998ECF8427E")]
        [TestCase("a", "0CC175B9C0F1B6A831C399E269772661")]
        [TestCase("abc", "900150983CD24FB0D6963F7D28E17F72")]
        [TestCase("message digest", "F96B697D7CB7938D525A2F31AAF161D0")]
        [TestCase("abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B")]
        [TestCase("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F")]
        [TestCase("12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57EDF4A22BE3C955AC49DA2E2107B67A")]
        public void Md5MatchesTheRfcSuite(string message, string digest)
        {
            Assert.AreEqual(digest, Md5Hash.GetHashString(Encoding.ASCII.GetBytes(message)));
            Assert.AreEqual(digest, Md5Hash.GetHashString(message));
            Assert.AreEqual(digest, new Md5Hasher().HashText(message));
        }

        [TestCase(55, "6912EE65FFF2D9F9CE2508CDDF8BCDA0")]
        [TestCase(56, "51FDD1ACDA72405DFDFA03FCB85896D7")]
        [TestCase(57, "5320EF4C17EF34A0CF2DB763338D25EB")]
        [TestCase(63, "48A6295221902E8E0938F773A7185E72")]
        [TestCase(64, "B2D3F56BC197FD985D5965079B5E7148")]
        [TestCase(65, "8BD7053801C768420FAF816FADBA971C")]
        [TestCase(119, "1C772251899A7FF007400B888D6B2042")]
        [TestCase(120, "B7BA1EFC6022E9ED272F00B8831E26E6")]
        [TestCase(128, "37EFF01866BA3F538421B30B7CBEFCAC")]
        public void Md5PadsAtEveryBlockBoundary(int length, string digest)
        {
            byte[] data = Counting(length);
            Assert.AreEqual(digest, new Md5Hasher().HashBytes(data));
            Assert.AreEqual(digest, HexOf(Md5Hash.GetHash(data)).ToUpperInvariant());
            CollectionAssert.AreEqual(Counting(length), data, "the input is left as it was");
        }

        [Test]
        public void Md5OfTextUsesTheGivenEncodingOrUtf8()
        {
            Assert.AreEqual("49C5F675B49037B6044B803AC9D1A6D7", Md5Hash.GetHashString("Grüße"));
            Assert.AreEqual("49C5F675B49037B6044B803AC9D1A6D7", new Md5Hasher().HashText("Grüße"));
            Assert.AreEqual("D8634E3E19167BDBE990F969AD19C65F", Md5Hash.GetHashString("Grüße", new UnicodeEncoding(false, false)));
        }
    }
}
