// Encrypts and decrypts bytes and text with AES under a password: key and IV
// come from the password and a salt, so equal settings give equal ciphertext.
// It keeps casual readers out of stored data; it is no integrity check.
using System;
using System.Security.Cryptography;
using System.Text;

namespace Durvan
{
    public class AesPasswordCipher
    {
        // The library's own salt; data written with another cannot be read.
        static readonly byte[] kDefaultSalt = {
            0x44, 0x75, 0x72, 0x76, 0x61, 0x6e, 0x2d, 0x41, 0x45, 0x53, 0x1f, 0x8b, 0x3c, 0xd2, 0x65 };
        const int kIvLength = 16;

        string password;
        byte[] salt;
        AesKeySize keySize;

        public AesPasswordCipher(string password, AesKeySize keySize)
            : this(password, keySize, (byte[])kDefaultSalt.Clone())
        {
        }

        public AesPasswordCipher(string password, AesKeySize keySize, byte[] salt)
        {
            this.password = password;
            this.keySize = keySize;
            this.salt = salt;
        }

        public string Password { get { return password; } set { password = value; } }
        public AesKeySize KeySize { get { return keySize; } set { keySize = value; } }
        public byte[] Salt { get { return salt; } set { salt = value; } }

        public byte[] EncryptBytes(byte[] data) { return Run(data, true); }
        public byte[] DecryptBytes(byte[] data) { return Run(data, false); }

        public string EncryptString(string text)
        {
            byte[] encrypted = Run(Encoding.Unicode.GetBytes(text), true);
            return encrypted == null ? null : Convert.ToBase64String(encrypted);
        }

        public string DecryptString(string base64)
        {
            byte[] plain = Run(Convert.FromBase64String(base64), false);
            return plain == null ? null : Encoding.Unicode.GetString(plain);
        }

        public byte[] EncryptBytes(byte[] data, byte[] key, byte[] iv) { return CipherCore.Run(Aes.Create(), data, key, iv, true); }
        public byte[] DecryptBytes(byte[] data, byte[] key, byte[] iv) { return CipherCore.Run(Aes.Create(), data, key, iv, false); }

        // Null for a key size outside the three known ones.
        byte[] Run(byte[] data, bool encrypt)
        {
            PasswordKeyStream stream = new PasswordKeyStream(password, salt);
            int keyLength = KeyLength(keySize);
            if (keyLength == 0)
                return null;
            if (data == null)
                throw new ArgumentNullException("data");
            byte[] key = stream.GetBytes(keyLength);
            byte[] iv = stream.GetBytes(kIvLength);
            return CipherCore.Run(Aes.Create(), data, key, iv, encrypt);
        }

        static int KeyLength(AesKeySize size)
        {
            switch (size)
            {
                case AesKeySize.Key128: return 16;
                case AesKeySize.Key192: return 24;
                case AesKeySize.Key256: return 32;
                default: return 0;
            }
        }
    }
}
