// Encrypts and decrypts bytes and text with two-key triple DES under a
// password, derived as AesPasswordCipher derives its key and IV.
using System;
using System.Security.Cryptography;
using System.Text;

namespace Durvan
{
    public class TripleDesPasswordCipher
    {
        static readonly byte[] kDefaultSalt = {
            0x44, 0x75, 0x72, 0x76, 0x61, 0x6e, 0x2d, 0x33, 0x44, 0x45, 0x53, 0x71, 0xa4 };
        const int kKeyLength = 16;
        const int kIvLength = 8;

        string password;
        byte[] salt;

        public TripleDesPasswordCipher(string password) : this(password, (byte[])kDefaultSalt.Clone()) {}

        public TripleDesPasswordCipher(string password, byte[] salt)
        {
            this.password = password;
            this.salt = salt;
        }

        public string Password { get { return password; } set { password = value; } }
        public byte[] Salt { get { return salt; } set { salt = value; } }

        public byte[] EncryptBytes(byte[] data) { return Run(data, true); }
        public byte[] DecryptBytes(byte[] data) { return Run(data, false); }

        public string EncryptString(string text)
        {
            return Convert.ToBase64String(Run(Encoding.Unicode.GetBytes(text), true));
        }

        public string DecryptString(string base64)
        {
            return Encoding.Unicode.GetString(Run(Convert.FromBase64String(base64), false));
        }

        public byte[] EncryptBytes(byte[] data, byte[] key, byte[] iv) { return CipherCore.Run(TripleDES.Create(), data, key, iv, true); }
        public byte[] DecryptBytes(byte[] data, byte[] key, byte[] iv) { return CipherCore.Run(TripleDES.Create(), data, key, iv, false); }

        byte[] Run(byte[] data, bool encrypt)
        {
            PasswordKeyStream stream = new PasswordKeyStream(password, salt);
            if (data == null)
                throw new ArgumentNullException("data");
            byte[] key = stream.GetBytes(kKeyLength);
            byte[] iv = stream.GetBytes(kIvLength);
            return CipherCore.Run(TripleDES.Create(), data, key, iv, encrypt);
        }
    }
}
