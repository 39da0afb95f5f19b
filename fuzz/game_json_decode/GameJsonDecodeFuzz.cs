// Managed side of the game JSON target: the input is a body the back end
// sends. The reader must answer with a value or a false success flag and never
// raise; a value it accepts must encode again (or be refused by the writer)
// and read back to an equal value (maps compared by key: their order is the
// hash table's). Any exception escapes to the native side,
// which aborts.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;

namespace Fuzz
{
    public static class GameJsonDecodeFuzz
    {
        static List<byte[]> s_Seeds;

        public static int Prepare() { return 1; }

        // 1 when the reader refused the input.
        public static int Read(byte[] bytes)
        {
            Json.Decode(bytes);
            bool success;
            object value = Json.Decode(Encoding.UTF8.GetString(bytes), out success);
            if (!success)
                return 1;
            string written = Json.Encode(value);
            if (written != null)
            {
                bool again;
                object reread = Json.Decode(written, out again);
                if (!again || !Same(value, reread))
                    throw new InvalidOperationException("a written value does not read back the same");
            }
            return 0;
        }

        static bool Same(object a, object b)
        {
            Hashtable mapA = a as Hashtable, mapB = b as Hashtable;
            if (mapA != null || mapB != null)
            {
                if (mapA == null || mapB == null || mapA.Count != mapB.Count)
                    return false;
                foreach (DictionaryEntry entry in mapA)
                {
                    if (!mapB.ContainsKey(entry.Key) || !Same(entry.Value, mapB[entry.Key]))
                        return false;
                }
                return true;
            }
            ArrayList listA = a as ArrayList, listB = b as ArrayList;
            if (listA != null || listB != null)
            {
                if (listA == null || listB == null || listA.Count != listB.Count)
                    return false;
                for (int i = 0; i < listA.Count; ++i)
                {
                    if (!Same(listA[i], listB[i]))
                        return false;
                }
                return true;
            }
            // Numbers may change type through their text (2.0 is written 2).
            if (a is float || b is float)
                return a != null && b != null && Convert.ToDouble(a) == Convert.ToDouble(b);
            return Equals(a, b);
        }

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
                "{\"a\":1,\"b\":2.5}", "[1e3]", "[1.0]", "{\"a\":1,,}", "{\"a\" 1}", "[tru]", "{} tail",
                "[\"\\u00E9\"]", "[\"\\ud83d\\ude00\"]", "[\"\\ud83d\"]", "[16777217]", "[1099511627776]",
                "[99999999999999999999999]", "[-]", "\"open", "[\"\\u12\"]",
            };
            List<byte[]> seeds = new List<byte[]>();
            foreach (string document in documents)
                seeds.Add(Encoding.UTF8.GetBytes(document));
            Hashtable answer = new Hashtable();
            answer["results"] = new ArrayList { new Hashtable { { "objectId", "a1" }, { "count", 3 }, { "ratio", 0.5f } } };
            answer["text"] = "tab\t\u00e9\"\\\U0001F600";
            answer["big"] = 1L << 40;
            seeds.Add(Encoding.UTF8.GetBytes(Json.Encode(answer)));
            seeds.Add(Encoding.UTF8.GetBytes(new string('[', 512) + new string(']', 512)));
            seeds.Add(Encoding.UTF8.GetBytes(new string('{', 600)));
            return seeds;
        }
    }
}
