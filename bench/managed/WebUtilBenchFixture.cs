// The managed bodies of the utility library's benchmark: a 1 MB JSON document
// decoded by the library and read token by token by the class library's JSON
// reader, MD5 of a mebibyte by the library and by the class library, and
// modular powers by the library's big integer and System.Numerics.
using System;
using System.Collections;
using System.IO;
using System.Runtime.Serialization.Json;
using System.Security.Cryptography;
using System.Text;
using System.Xml;
using QorExtensions;

namespace WebUtilBench
{
    public static class Fixture
    {
        static string s_Document;
        static byte[] s_DocumentBytes;
        static byte[] s_Mebibyte;
        static MD5 s_Reference;
        static BigInteger[][] s_Ours = new BigInteger[2][];
        static System.Numerics.BigInteger[][] s_Numerics = new System.Numerics.BigInteger[2][];

        // 1 when every body gives its expected answer.
        public static int Prepare(int unused)
        {
            Random random = new Random(67);
            ArrayList players = new ArrayList();
            while (s_Document == null || s_Document.Length < 1000000)
            {
                for (int i = 0; i < 200; ++i)
                {
                    Hashtable player = new Hashtable();
                    player["name"] = "player \"" + random.Next() + "\" \u00e9";
                    player["level"] = random.Next(100);
                    player["ratio"] = (float)random.NextDouble();
                    player["active"] = random.Next(2) == 0;
                    player["tags"] = new ArrayList { "a", "b,c", null, random.Next(1000000) };
                    Hashtable position = new Hashtable();
                    position["x"] = random.Next(-500, 500) * 0.25f;
                    position["y"] = random.Next(-500, 500) * 0.25f;
                    player["position"] = position;
                    players.Add(player);
                }
                s_Document = Json.Encode(players);
            }
            s_DocumentBytes = Encoding.UTF8.GetBytes(s_Document);
            s_Mebibyte = new byte[1 << 20];
            random.NextBytes(s_Mebibyte);
            s_Reference = MD5.Create();
            for (int size = 0; size < 2; ++size)
            {
                int bits = size == 0 ? 1024 : 2048;
                byte[][] parts = new byte[3][];
                for (int p = 0; p < 3; ++p)
                {
                    parts[p] = new byte[bits / 8];
                    random.NextBytes(parts[p]);
                    parts[p][0] |= 0x80;
                }
                parts[2][parts[2].Length - 1] |= 1;
                s_Ours[size] = new BigInteger[] { new BigInteger(parts[0]), new BigInteger(parts[1]), new BigInteger(parts[2]) };
                s_Numerics[size] = new System.Numerics.BigInteger[3];
                for (int p = 0; p < 3; ++p)
                {
                    byte[] little = new byte[parts[p].Length + 1];
                    for (int i = 0; i < parts[p].Length; ++i)
                        little[i] = parts[p][parts[p].Length - 1 - i];
                    s_Numerics[size][p] = new System.Numerics.BigInteger(little);
                }
            }
            if (DecodeWithLibrary(0) != ((ArrayList)Json.Decode(s_Document)).Count || DecodeWithReference(0) <= 0)
                return 0;
            if (Convert.ToBase64String(new Md5().ComputeHash(s_Mebibyte)) != Convert.ToBase64String(s_Reference.ComputeHash(s_Mebibyte)))
                return 0;
            if (ModPowWithLibrary(0) != ModPowWithNumerics(0))
                return 0;
            return 1;
        }

        public static int DocumentLength(int unused) { return s_DocumentBytes.Length; }

        public static int DecodeWithLibrary(int unused)
        {
            bool success;
            ArrayList list = (ArrayList)Json.Decode(s_Document, out success);
            return success ? list.Count : -1;
        }

        // Every token of the document, with the text of every value.
        public static int DecodeWithReference(int unused)
        {
            int tokens = 0;
            using (XmlDictionaryReader reader = JsonReaderWriterFactory.CreateJsonReader(s_DocumentBytes, XmlDictionaryReaderQuotas.Max))
            {
                while (reader.Read())
                {
                    ++tokens;
                    if (reader.HasValue)
                        tokens += reader.Value.Length > 0 ? 1 : 0;
                }
            }
            return tokens;
        }

        public static int Md5WithLibrary(int unused) { return new Md5().ComputeHash(s_Mebibyte)[0]; }

        public static int Md5WithReference(int unused) { return s_Reference.ComputeHash(s_Mebibyte)[0]; }

        // size 0: 1024 bits, 1: 2048 bits. -1 when the 2240-bit integer cannot
        // hold the work (a 2048-bit modulus squares past its capacity).
        public static int ModPowWithLibrary(int size)
        {
            BigInteger[] p = s_Ours[size];
            try
            {
                return (int)(p[0].ModPow(p[1], p[2]).ToInt64() & 0x7FFFFFFF);
            }
            catch (ArithmeticException)
            {
                return -1;
            }
        }

        public static int ModPowWithNumerics(int size)
        {
            System.Numerics.BigInteger[] p = s_Numerics[size];
            byte[] bytes = System.Numerics.BigInteger.ModPow(p[0], p[1], p[2]).ToByteArray();
            byte[] low = new byte[8];
            Array.Copy(bytes, low, Math.Min(8, bytes.Length));
            return (int)(BitConverter.ToInt64(low, 0) & 0x7FFFFFFF);
        }

        public static int Collect(int unused)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return 0;
        }
    }
}
