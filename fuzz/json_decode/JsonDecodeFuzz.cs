// Managed side of the JSON target: the input is a body a peer sends. Both
// codecs must answer with a value or a false success flag and never raise; a
// value they accept must encode again and pretty-print. Any exception escapes
// to the native side, which aborts.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using HTTP;
using QorExtensions;

namespace Fuzz
{
    public static class JsonDecodeFuzz
    {
        static List<byte[]> s_Seeds;

        public static int Prepare() { return 1; }

        // The number of codecs that refused the input.
        public static int Read(byte[] bytes)
        {
            string text = Encoding.UTF8.GetString(bytes);
            bool narrow, wide;
            object a = Json.Decode(text, out narrow);
            object b = HttpJson.Decode(text, out wide);
            if (narrow != wide)
                throw new InvalidOperationException("the codecs disagree on whether the text is JSON");
            Check(narrow, a, Json.Encode);
            Check(wide, b, HttpJson.Encode);
            Json.Decode(bytes);
            HttpJson.Decode(bytes);
            return (narrow ? 0 : 1) + (wide ? 0 : 1);
        }

        static void Check(bool success, object value, Func<object, string> encode)
        {
            if (!success)
                return;
            string written = encode(value);
            if (written == null)
                throw new InvalidOperationException("a decoded value did not encode");
            JsonFormatter.PrettyPrint(written);
        }

        // ---- the seed corpus

        public static int SeedCount()
        {
            if (s_Seeds == null)
                s_Seeds = MakeSeeds();
            return s_Seeds.Count;
        }

        public static byte[] Seed(int index) { return s_Seeds[index]; }

        static List<byte[]> MakeSeeds()
        {
            string[] documents = {
                "{\"a\":1,\"b\":[true,null],\"c\":\"x\"}", "12345678901", "123456789012345678901234", "1.5", "-0",
                "[,1,,2,]", "{,\"a\":1,,}", "{\"a\" 1}", "[1] trailing", "", "\ufeff[1]", "\"a\\/b\\xc\"",
                "\"\\u00e9\\t\"", "\"\\uzzzz\"", "\"open", "\"\\ud83d\\ude00\"", "\"\\ud83dx\"",
            };
            List<byte[]> seeds = new List<byte[]>();
            foreach (string document in documents)
                seeds.Add(Encoding.UTF8.GetBytes(document));
            Hashtable tree = new Hashtable();
            tree["name"] = "tab\t\u00e9\"\\\U0001F600";
            tree["numbers"] = new ArrayList { 1, 12345678901L, 1.5f, -2.25, 'A', true, null };
            tree["when"] = new DateTime(2024, 2, 29, 13, 5, 9, DateTimeKind.Utc);
            Hashtable inner = new Hashtable();
            inner["list"] = new ArrayList { new ArrayList(), new Hashtable() };
            tree["inner"] = inner;
            string compact = Json.Encode(tree);
            seeds.Add(Encoding.UTF8.GetBytes(compact));
            seeds.Add(Encoding.UTF8.GetBytes(JsonFormatter.PrettyPrint(HttpJson.Encode(tree))));
            seeds.Add(Encoding.UTF8.GetBytes(new string('[', 512) + new string(']', 512)));
            return seeds;
        }
    }
}
