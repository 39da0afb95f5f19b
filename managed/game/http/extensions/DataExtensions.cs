// Data shortcuts: the RC4 stream cipher in place, a value as indented JSON,
// and MD5 digests as hexadecimal text. RC4 here only obscures old data: it
// keeps nothing secret from an attacker.
using System.Text;

namespace QorExtensions
{
    public static class DataExtensions
    {
        // Encrypts or decrypts in place: applying it twice with one key restores the data.
        public static void Rc4(byte[] data, string key)
        {
            byte[] k = Encoding.UTF8.GetBytes(key);
            byte[] s = new byte[256];
            byte[] t = new byte[256];
            // An empty key fails here, on the division by its length, before data changes.
            for (int i = 0; i < 256; ++i)
            {
                s[i] = (byte)i;
                t[i] = k[i % k.Length];
            }
            int j = 0;
            for (int i = 0; i < 256; ++i)
            {
                j = (j + s[i] + t[i]) & 255;
                byte swap = s[i];
                s[i] = s[j];
                s[j] = swap;
            }
            int x = 0, y = 0;
            for (int position = 0; position < data.Length; ++position)
            {
                x = (x + 1) & 255;
                y = (y + s[x]) & 255;
                byte swap = s[x];
                s[x] = s[y];
                s[y] = swap;
                data[position] ^= s[(s[x] + s[y]) & 255];
            }
        }

        public static string ToPrettyJson(object value) { return JsonFormatter.PrettyPrint(Json.Encode(value)); }

        public static string Md5Hex(byte[] bytes) { return new Md5().ComputeHex(bytes); }

        public static string Md5Hex(string text) { return new Md5().ComputeHex(Encoding.UTF8.GetBytes(text)); }
    }
}
