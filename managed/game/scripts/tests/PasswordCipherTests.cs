// The password cipher library against Python's hashlib and openssl: the same
// key stream, the same ciphertext, and the refusals its callers rely on.
using System;
using System.Security.Cryptography;
using System.Text;
using Durvan;
using NUnit.Framework;

namespace GameScripts.Tests
{
    [TestFixture]
    public class PasswordCipherTests
    {
        static readonly byte[] kSalt = Encoding.ASCII.GetBytes("fifteen-bytes!!");
        static readonly byte[] kShortSalt = Encoding.ASCII.GetBytes("thirteen-byte");

        [TestCase(AesKeySize.Key128, "aes128", 0)]
        [TestCase(AesKeySize.Key192, "aes192", 5)]
        [TestCase(AesKeySize.Key256, "aes256", 16)]
        [TestCase(AesKeySize.Key256, "aes256", 47)]
        public void AesMatchesOpenssl(AesKeySize size, string openssl, int length)
        {
            byte[] plain = new byte[length];
            for (int i = 0; i < length; ++i)
                plain[i] = (byte)(i * 37 + 1);
            AesPasswordCipher cipher = new AesPasswordCipher("pässword", size, kSalt);
            byte[] encrypted = cipher.EncryptBytes(plain);
            CollectionAssert.AreEqual(LegacyWriter.Encrypt(openssl, "pässword", kSalt, plain), encrypted);
            Assert.AreEqual((length / 16 + 1) * 16, encrypted.Length);
            CollectionAssert.AreEqual(plain, new AesPasswordCipher("pässword", size, kSalt).DecryptBytes(encrypted));
        }

        [TestCase(0)]
        [TestCase(16)]
        [TestCase(21)]
        public void TripleDesMatchesOpenssl(int length)
        {
            byte[] plain = new byte[length];
            for (int i = 0; i < length; ++i)
                plain[i] = (byte)(255 - i);
            byte[] encrypted = new TripleDesPasswordCipher("pw", kShortSalt).EncryptBytes(plain);
            CollectionAssert.AreEqual(LegacyWriter.Encrypt("des3", "pw", kShortSalt, plain), encrypted);
            Assert.AreEqual((length / 8 + 1) * 8, encrypted.Length);
            CollectionAssert.AreEqual(plain, new TripleDesPasswordCipher("pw", kShortSalt).DecryptBytes(encrypted));
        }

        // Key and IV come from one stream: for Key128 the IV starts inside the first block.
        [Test]
        public void KeyAndIvFollowTheDerivedStream()
        {
            byte[] stream = LegacyWriter.Derive("pw", kSalt, 48);
            byte[] key = new byte[32], iv = new byte[16];
            Array.Copy(stream, key, 32);
            Array.Copy(stream, 32, iv, 0, 16);
            AesPasswordCipher cipher = new AesPasswordCipher("pw", AesKeySize.Key256, kSalt);
            byte[] plain = Encoding.ASCII.GetBytes("legacy value");
            CollectionAssert.AreEqual(cipher.EncryptBytes(plain, key, iv), cipher.EncryptBytes(plain));
        }

        [Test]
        public void DefaultSaltsAreCopiesAndGiveEqualCiphertext()
        {
            AesPasswordCipher a = new AesPasswordCipher("pw", AesKeySize.Key128);
            AesPasswordCipher b = new AesPasswordCipher("pw", AesKeySize.Key128);
            Assert.AreEqual(15, a.Salt.Length);
            Assert.AreEqual(13, new TripleDesPasswordCipher("pw").Salt.Length);
            CollectionAssert.AreEqual(a.EncryptBytes(new byte[3]), b.EncryptBytes(new byte[3]));
            a.Salt[0] ^= 1;
            Assert.AreNotEqual(a.Salt[0], b.Salt[0]);
        }

        [Test]
        public void StringsAreUtf16UnderBase64()
        {
            AesPasswordCipher aes = new AesPasswordCipher("pw", AesKeySize.Key128);
            TripleDesPasswordCipher des = new TripleDesPasswordCipher("pw");
            Assert.AreEqual(24, aes.EncryptString("").Length);
            Assert.AreEqual(12, des.EncryptString("").Length);
            Assert.AreEqual("héllo 😀", aes.DecryptString(aes.EncryptString("héllo 😀")));
            Assert.AreEqual("héllo", des.DecryptString(des.EncryptString("héllo")));
            Assert.Throws<FormatException>(() => aes.DecryptString("not base64!"));
        }

        [Test]
        public void AnUnknownKeySizeGivesNull()
        {
            AesPasswordCipher cipher = new AesPasswordCipher("pw", AesKeySize.Key128);
            cipher.KeySize = (AesKeySize)3;
            Assert.IsNull(cipher.EncryptBytes(new byte[1]));
            Assert.IsNull(cipher.DecryptBytes(new byte[16]));
            Assert.IsNull(cipher.EncryptString("x"));
            Assert.IsNull(cipher.DecryptString("AAAAAAAAAAAAAAAAAAAAAA=="));
        }

        [Test]
        public void WrongPasswordsAndDamagedDataRaise()
        {
            byte[] encrypted = new AesPasswordCipher("right", AesKeySize.Key128).EncryptBytes(Encoding.ASCII.GetBytes("secret"));
            Assert.Throws<CryptographicException>(() => new AesPasswordCipher("wrong", AesKeySize.Key128).DecryptBytes(encrypted));
            Assert.Throws<CryptographicException>(() => new AesPasswordCipher("right", AesKeySize.Key128).DecryptBytes(new byte[15]));
            Assert.Throws<ArgumentNullException>(() => new AesPasswordCipher(null, AesKeySize.Key128).EncryptBytes(new byte[1]));
            Assert.Throws<ArgumentNullException>(() => new TripleDesPasswordCipher("pw").EncryptBytes(null));
        }

        [Test]
        public void Md5HexIsDashedUpperCase()
        {
            HashHelper hash = new HashHelper();
            Assert.AreEqual("D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E", hash.Md5Hex(new byte[0]));
            Assert.AreEqual("90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72", hash.Md5Hex("abc"));
        }
    }
}
