// A printable MD5 digest: 16 upper-case hexadecimal pairs joined by '-'.
using System;
using System.Security.Cryptography;
using System.Text;

namespace Durvan
{
    public class HashHelper
    {
        public HashHelper() {}

        public string Md5Hex(byte[] data)
        {
            using (MD5 md5 = MD5.Create())
                return BitConverter.ToString(md5.ComputeHash(data));
        }

        public string Md5Hex(string text) { return Md5Hex(Encoding.Default.GetBytes(text)); }
    }
}
