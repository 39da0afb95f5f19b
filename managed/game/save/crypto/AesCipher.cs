// Password-based AES for save payloads: key and IV both come from the
// password, so equal input gives equal output and nothing is stored beside
// the ciphertext. Stored saves depend on every constant here.
using System;
using System.IO;
using System.Security.Cryptography;
using System.Text;

namespace BrenwickSecurity
{
    public enum AesKeyLength
    {
        Key128 = 0,
        Key192 = 1,
        Key256 = 2,
    }

    public class AesCipher
    {
        // Changing any of these makes every encrypted save unreadable.
        const int kDerivationRounds = 50;
        const int kIvLength = 16;
        const int kBlockLength = 16;
        static readonly byte[] s_DefaultSalt =
        {
            0x42, 0x72, 0x65, 0x6E, 0x77, 0x69, 0x63, 0x6B, 0x2D, 0x53, 0x61, 0x6C, 0x74, 0x21, 0x07,
        };

        string password;
        byte[] salt;
        AesKeyLength keyLength;

        public AesCipher(string password, AesKeyLength keyLength)
            : this(password, keyLength, (byte[])s_DefaultSalt.Clone())
        {
        }

        public AesCipher(string password, AesKeyLength keyLength, byte[] salt)
        {
            this.password = password;
            this.keyLength = keyLength;
            this.salt = salt;
        }

        public string Password { get { return password; } set { password = value; } }
        public AesKeyLength KeyLength { get { return keyLength; } set { keyLength = value; } }
        public byte[] Salt { get { return salt; } set { salt = value; } }

        public byte[] EncryptBytes(byte[] data)
        {
            byte[] key, iv;
            if (!DeriveKeyAndIv(out key, out iv))
                return null;
            return EncryptBytes(data, key, iv);
        }

        public byte[] DecryptBytes(byte[] data)
        {
            byte[] key, iv;
            if (!DeriveKeyAndIv(out key, out iv))
                return null;
            return DecryptBytes(data, key, iv);
        }

        public string EncryptString(string text)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            byte[] encrypted = EncryptBytes(new UnicodeEncoding(false, false).GetBytes(text));
            return encrypted == null ? null : Convert.ToBase64String(encrypted);
        }

        public string DecryptString(string text)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            byte[] plain = DecryptBytes(Convert.FromBase64String(text));
            return plain == null ? null : new UnicodeEncoding(false, false).GetString(plain);
        }

        public byte[] EncryptBytes(byte[] data, byte[] key, byte[] iv)
        {
            return Transform(data, key, iv, true);
        }

        public byte[] DecryptBytes(byte[] data, byte[] key, byte[] iv)
        {
            return Transform(data, key, iv, false);
        }

        static int KeyBytes(AesKeyLength length)
        {
            switch (length)
            {
                case AesKeyLength.Key128: return 16;
                case AesKeyLength.Key192: return 24;
                case AesKeyLength.Key256: return 32;
                default: return 0;
            }
        }

        // One derivation per operation; key and IV are one run of its output.
        bool DeriveKeyAndIv(out byte[] key, out byte[] iv)
        {
            key = null;
            iv = null;
            if (password == null)
                throw new ArgumentNullException("password");
            using (var derivation = new Rfc2898DeriveBytes(new UTF8Encoding(false).GetBytes(password), salt, kDerivationRounds))
            {
                int keyBytes = KeyBytes(keyLength);
                if (keyBytes == 0)
                    return false;
                byte[] derived = derivation.GetBytes(keyBytes + kIvLength);
                key = new byte[keyBytes];
                iv = new byte[kIvLength];
                Buffer.BlockCopy(derived, 0, key, 0, keyBytes);
                Buffer.BlockCopy(derived, keyBytes, iv, 0, kIvLength);
                return true;
            }
        }

        // CBC with PKCS #7: closing the stream pads on the way in. On the way
        // out the padding is checked here: the class library of this host
        // fails some bad paddings with an argument error instead of the
        // cryptographic one that callers of a wrong password expect.
        static byte[] Transform(byte[] data, byte[] key, byte[] iv, bool encrypt)
        {
            if (data == null)
                throw new ArgumentNullException("data");
            byte[] result;
            using (var buffer = new MemoryStream())
            using (Aes aes = Aes.Create())
            {
                aes.Mode = CipherMode.CBC;
                aes.Padding = encrypt ? PaddingMode.PKCS7 : PaddingMode.None;
                aes.Key = key;
                aes.IV = iv;
                if (!encrypt && data.Length % kBlockLength != 0)
                    throw new CryptographicException("The data to decrypt is not a whole number of blocks.");
                using (ICryptoTransform transform = encrypt ? aes.CreateEncryptor() : aes.CreateDecryptor())
                {
                    var stream = new CryptoStream(buffer, transform, CryptoStreamMode.Write);
                    stream.Write(data, 0, data.Length);
                    stream.Close();
                }
                result = buffer.ToArray();
            }
            return encrypt ? result : RemovePadding(result);
        }

        static byte[] RemovePadding(byte[] plain)
        {
            int padding = plain.Length == 0 ? 0 : plain[plain.Length - 1];
            bool valid = padding >= 1 && padding <= kBlockLength;
            for (int i = 1; valid && i <= padding; i++)
                valid = plain[plain.Length - i] == padding;
            if (!valid)
                throw new CryptographicException("Padding is invalid and cannot be removed.");
            var unpadded = new byte[plain.Length - padding];
            Buffer.BlockCopy(plain, 0, unpadded, 0, unpadded.Length);
            return unpadded;
        }
    }
}
