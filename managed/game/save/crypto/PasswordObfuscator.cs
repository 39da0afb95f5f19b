// The cheap alternative to the cipher: the payload xored with the password's
// UTF-16 bytes. Its own inverse; it only keeps a casual reader out.
using System;

namespace BrenwickSecurity
{
    public class PasswordObfuscator
    {
        public PasswordObfuscator()
        {
        }

        // Changes the data in place and returns the same array. An empty
        // password fails on the first byte, before anything is changed.
        public static byte[] Obfuscate(byte[] data, string password)
        {
            if (data == null)
                throw new ArgumentNullException("data");
            byte[] key = PasswordBytes(password);
            for (int i = 0; i < data.Length; i++)
                data[i] ^= key[i % key.Length];
            return data;
        }

        public static byte[] PasswordBytes(string password)
        {
            if (password == null)
                throw new ArgumentNullException("password");
            var bytes = new byte[password.Length * 2];
            for (int i = 0; i < password.Length; i++)
            {
                bytes[2 * i] = (byte)password[i];
                bytes[2 * i + 1] = (byte)(password[i] >> 8);
            }
            return bytes;
        }
    }
}
