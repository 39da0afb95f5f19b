// The two JSON codecs (the utility library's Json and the HTTP library's
// HttpJson) side by side: each edge case with the answer of each codec, random
// documents Python writes, our text read back by Python, and the mapper.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Text;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class JsonCodecTests
    {
        delegate object Decoder(string text, out bool success);

        static readonly Decoder[] kDecoders = { Json.Decode, HttpJson.Decode };
        static readonly Func<object, string>[] kEncoders = { Json.Encode, HttpJson.Encode };
        static readonly string[] kCodecNames = { "Json", "HttpJson" };

        // The decoded tree in the oracle's canonical form; as written, a float
        // with an integral value reads back as an integer (it has no decimal point).
        public static string Canon(object value, bool asWritten = false)
        {
            if (value == null)
                return "n";
            if (value is bool)
                return (bool)value ? "t" : "f";
            if (value is int || value is long)
                return "i" + Convert.ToInt64(value).ToString(CultureInfo.InvariantCulture);
            if (value is float && asWritten && (float)value == Math.Floor((float)value))
                return "i" + ((long)(float)value).ToString(CultureInfo.InvariantCulture);
            if (value is float)
                return "d" + BitConverter.ToInt32(BitConverter.GetBytes((float)value), 0).ToString("x8");
            string text = value as string;
            if (text != null)
                return CanonString(text);
            Hashtable table = value as Hashtable;
            if (table != null)
            {
                List<string> keys = table.Keys.Cast<string>().ToList();
                keys.Sort(string.CompareOrdinal);
                return "{" + string.Join(",", keys.Select(k => CanonString(k) + ":" + Canon(table[k], asWritten)).ToArray()) + "}";
            }
            ArrayList list = value as ArrayList;
            if (list != null)
                return "[" + string.Join(",", list.Cast<object>().Select(v => Canon(v, asWritten)).ToArray()) + "]";
            return "?" + value.GetType().Name;
        }

        static string CanonString(string text) { return "s" + Oracle.Hex(Encoding.BigEndianUnicode.GetBytes(text)) + "."; }

        // text, then the canonical tree and success of Json, then of HttpJson.
        static readonly object[][] kDecodeCases = {
            new object[] { "{\"a\":1,\"b\":[true,null],\"c\":\"x\"}",
                "{s0061.:i1,s0062.:[t,n],s0063.:s0078.}", true, "{s0061.:i1,s0062.:[t,n],s0063.:s0078.}", true },
            new object[] { "12345678901", CanonString("12345678901"), true, "i12345678901", true },
            new object[] { "123456789012345678901234", CanonString("123456789012345678901234"), true,
                CanonString("123456789012345678901234"), true },
            new object[] { "7", "i7", true, "i7", true },
            new object[] { "1.5", "d3fc00000", true, "d3fc00000", true },
            new object[] { "-0", "i0", true, "i0", true },
            new object[] { "[,1,,2,]", "[i1,i2]", true, "[i1,i2]", true },
            new object[] { "{,\"a\":1,,}", "{s0061.:i1}", true, "{s0061.:i1}", true },
            new object[] { "{\"a\" 1}", "n", false, "n", false },
            new object[] { "[1] trailing", "[i1]", true, "[i1]", true },
            new object[] { "", "n", false, "n", false },
            new object[] { "\ufeff[1]", "n", false, "n", false },
            new object[] { "\"a\\/b\\xc\"", CanonString("a/bc"), true, CanonString("a/bc"), true },
            new object[] { "\"\\u00e9\\t\"", CanonString("\u00e9\t"), true, CanonString("\u00e9\t"), true },
            new object[] { "\"\\uzzzz\"", CanonString(""), false, CanonString(""), false },
            new object[] { "\"open", "n", false, "n", false },
            // A surrogate pair's escapes join into one character; a lone half stays that unit.
            new object[] { "\"\\ud83d\\ude00\"", CanonString("\U0001F600"), true, CanonString("\U0001F600"), true },
            new object[] { "\"\\ud83dx\"", CanonString("\ud83dx"), true, CanonString("\ud83dx"), true },
        };

        [Test]
        public void EdgeCasesDecodeAsEachCodecSays()
        {
            foreach (object[] row in kDecodeCases)
            {
                for (int codec = 0; codec < 2; ++codec)
                {
                    bool success;
                    object value = kDecoders[codec]((string)row[0], out success);
                    string where = kCodecNames[codec] + " on " + row[0];
                    Assert.AreEqual(row[1 + 2 * codec], Canon(value), where);
                    Assert.AreEqual(row[2 + 2 * codec], success, where);
                }
            }
        }

        [Test]
        public void BytesAreReadAsUtf8AndAByteOrderMarkFails()
        {
            Assert.AreEqual("[i1,s00e9.]", Canon(Json.Decode(Encoding.UTF8.GetBytes("[1,\"\u00e9\"]"))));
            Assert.AreEqual("[i1,s00e9.]", Canon(HttpJson.Decode(Encoding.UTF8.GetBytes("[1,\"\u00e9\"]"))));
            Assert.IsNull(Json.Decode(new byte[] { 0xEF, 0xBB, 0xBF, (byte)'1' }));
            Assert.IsNull(HttpJson.Decode(new byte[] { 0xEF, 0xBB, 0xBF, (byte)'1' }));
        }

        // value, then what each codec writes.
        static readonly object[][] kEncodeCases = {
            new object[] { "tab\t\u00e9\"\\", "\"tab\\t\\u00e9\\\"\\\\\"" },
            new object[] { 'A', "65" },
            new object[] { 1.5f, "1.5" },
            new object[] { 12345678901L, "12345678901" },
            new object[] { 4000000000u, "4000000000" },
            new object[] { new ArrayList { true, null, "x" }, "[true,null,\"x\"]" },
            new object[] { new { n = 1 }, "{\"n\":1}" },
            // Quoted and in the round-trip ISO 8601 form, so the text stays JSON.
            new object[] { new DateTime(2024, 2, 29, 13, 5, 9, DateTimeKind.Utc), "\"2024-02-29T13:05:09.0000000Z\"" },
            new object[] { "\U0001F600", "\"\\ud83d\\ude00\"" },
        };

        [Test]
        public void ValuesEncodeAsEachCodecSays()
        {
            foreach (object[] row in kEncodeCases)
            {
                for (int codec = 0; codec < 2; ++codec)
                    Assert.AreEqual(row[1], kEncoders[codec](row[0]), kCodecNames[codec] + " on " + row[0]);
            }
        }

        [Test]
        public void AnEmojiAndALoneHalfSurviveTheRoundTrip()
        {
            foreach (string text in new[] { "\U0001F600", "\ud83d", "a\ude00b" })
            {
                for (int codec = 0; codec < 2; ++codec)
                {
                    bool success;
                    Assert.AreEqual(text, kDecoders[codec](kEncoders[codec](text), out success), kCodecNames[codec]);
                    Assert.IsTrue(success);
                }
            }
        }

        static string Nested(string open, string close, int times)
        {
            return string.Concat(Enumerable.Repeat(open, times).ToArray()) + string.Concat(Enumerable.Repeat(close, times).ToArray());
        }

        [Test]
        public void NestingBeyond512FailsWithoutOverflowingTheStack()
        {
            object[][] cases = {
                new object[] { Nested("[", "]", 512), true },
                new object[] { Nested("[", "]", 513), false },
                new object[] { Nested("{\"a\":[", "]}", 256), true },
                new object[] { Nested("{\"a\":[", "]}", 257), false },
                new object[] { Nested("[", "]", 100000), false },
            };
            foreach (object[] row in cases)
            {
                for (int codec = 0; codec < 2; ++codec)
                {
                    bool success;
                    object value = kDecoders[codec]((string)row[0], out success);
                    string where = kCodecNames[codec] + " at length " + ((string)row[0]).Length;
                    Assert.AreEqual(row[1], success, where);
                    Assert.AreEqual(row[1], value != null, where);
                }
            }
        }

        // Public members that lead back to their own type fail the encoding at
        // the depth limit.
        public class EndlessMembers
        {
            public EndlessMembers Next { get { return this; } }
        }

        [Test]
        public void EncodingEndlessMembersFailsWithNull()
        {
            Assert.IsNull(Json.Encode(new EndlessMembers()));
            Assert.IsNull(HttpJson.Encode(new ArrayList { new EndlessMembers() }));
        }

        static object NumberOfType(string type, string text)
        {
            CultureInfo invariant = CultureInfo.InvariantCulture;
            switch (type)
            {
                case "sbyte": return sbyte.Parse(text, invariant);
                case "byte": return byte.Parse(text, invariant);
                case "short": return short.Parse(text, invariant);
                case "ushort": return ushort.Parse(text, invariant);
                case "int": return int.Parse(text, invariant);
                case "uint": return uint.Parse(text, invariant);
                case "long": return long.Parse(text, invariant);
                case "ulong": return ulong.Parse(text, invariant);
                case "decimal": return decimal.Parse(text, NumberStyles.Number, invariant);
                case "float": return float.Parse(text, invariant);
                case "double": return double.Parse(text, invariant);
            }
            throw new ArgumentException(type);
        }

        // Every numeric type is written as the number Python's json writes for
        // it, in an array and as a member; NaN and the infinities, which JSON
        // has no number for, as null.
        [Test]
        public void EveryNumericTypeEncodesAsPythonWritesIt()
        {
            List<string> lines = Oracle.Run("json-numbers 31 20");
            Assert.Greater(lines.Count, 100);
            foreach (string line in lines)
            {
                string[] p = line.Split(' ');
                object value = NumberOfType(p[0], p[1]);
                Assert.AreEqual("[" + p[2] + "]", Json.Encode(new ArrayList { value }), line);
                Hashtable member = new Hashtable();
                member["v"] = value;
                Assert.AreEqual("{\"v\":" + p[2] + "}", HttpJson.Encode(member), line);
            }
        }

        [Test]
        public void RandomDocumentsFromPythonDecodeToTheSameTrees()
        {
            List<string> lines = Oracle.Run("json-docs 67 200");
            Assert.AreEqual(200, lines.Count);
            List<string> ours = new List<string>();
            List<string> ourCanons = new List<string>();
            foreach (string line in lines)
            {
                string[] parts = line.Split(' ');
                byte[] document = Oracle.Bytes(parts[0]);
                for (int codec = 0; codec < 2; ++codec)
                {
                    bool success;
                    object value = kDecoders[codec](Encoding.UTF8.GetString(document), out success);
                    Assert.IsTrue(success, Encoding.UTF8.GetString(document));
                    Assert.AreEqual(parts[1 + codec], Canon(value), kCodecNames[codec] + " on " + Encoding.UTF8.GetString(document));
                    string written = kEncoders[codec](value);
                    ours.Add(Oracle.Hex(Encoding.UTF8.GetBytes(written)));
                    ourCanons.Add(Canon(value, true));
                    ours.Add(Oracle.Hex(Encoding.UTF8.GetBytes(JsonFormatter.PrettyPrint(written))));
                    ourCanons.Add(Canon(value, true));
                }
            }
            // Python reads our compact and pretty-printed text back to the same trees.
            List<string> read = Oracle.Run("json-canon", ours);
            for (int i = 0; i < ours.Count; ++i)
                Assert.AreEqual(ourCanons[i], read[i], Encoding.UTF8.GetString(Oracle.Bytes(ours[i])));
        }

        [TestCase("{\"a\":\"x,{}\\\"[\",\"b\":[1,{}]}",
            "{\n    \"a\": \"x,{}\\\"[\",\n    \"b\": [\n        1,\n        {\n            \n        }\n    ]\n}")]
        [TestCase("[\"\\\\\",2]", "[\n    \"\\\\\",\n    2\n]")]
        public void PrettyPrintingLeavesStringsAlone(string compact, string pretty)
        {
            Assert.AreEqual(pretty.Replace("\n", Environment.NewLine), JsonFormatter.PrettyPrint(compact));
        }

        // Every bracket deeper indents no further than the readers' depth limit,
        // so a peer's run of brackets costs linear, not quadratic, output.
        [Test]
        public void PrettyPrintingIndentsNoDeeperThanTheDepthLimit()
        {
            string pretty = JsonFormatter.PrettyPrint(Nested("[", "]", 2000));
            string[] lines = pretty.Split(new[] { Environment.NewLine }, StringSplitOptions.None);
            Assert.AreEqual(4001, lines.Length);
            Assert.AreEqual(512 * 4, lines.Max(line => line.Length - line.TrimStart(' ').Length));
            Assert.AreEqual("]", lines[lines.Length - 1]);
        }

        public class Player
        {
            public string name;
            public double ratio;
            public int level;
            public List<string> tags;
            public Player friend;
            public string Title { get { return "unset"; } }
        }

        public class Pair<A, B> : List<object> {}

        [Test]
        public void TheMapperFillsPublicFieldsWithoutNumericConversion()
        {
            const string text = "{\"name\":\"ann\",\"ratio\":1.5,\"level\":3,\"tags\":[\"a\",\"b\"],\"friend\":{\"name\":\"bo\"},\"Title\":\"t\"}";
            Player json = Json.DecodeAs<Player>(text);
            Player http = HttpJson.DecodeAs<Player>(text);
            Assert.AreEqual("ann", json.name);
            Assert.AreEqual("bo", json.friend.name);
            CollectionAssert.AreEqual(new[] { "a", "b" }, json.tags);
            // A float for a double, an int for an int, a 64-bit integer for an int: no conversion.
            Assert.AreEqual(0.0, json.ratio);
            Assert.AreEqual(3, json.level);
            Assert.AreEqual(0, http.level);
            CollectionAssert.AreEqual(new[] { "a", "b" }, http.tags);

            Player target = new Player { name = "kept", level = 9 };
            Assert.AreSame(target, Json.FillObject(target, "{\"level\":4}"));
            Assert.AreEqual("kept", target.name);
            Assert.AreEqual(4, target.level);

            Assert.IsNull(Json.ConvertTo(typeof(Pair<int, int>), Json.Decode("[1,2]")));
            Assert.IsNull(HttpJson.ConvertTo(typeof(Pair<int, int>), HttpJson.Decode("[1,2]")));
        }

        [Test]
        public void IsNumberReadsTheTextForm()
        {
            Assert.IsFalse(Json.IsNumber(null));
            Assert.IsTrue(Json.IsNumber(7));
            Assert.IsTrue(HttpJson.IsNumber("1.5"));
            Assert.IsFalse(Json.IsNumber("x"));
        }
    }
}
