// The back-end client's JSON reader and writer: how numbers are typed, what
// is escaped, what fails, and outside text that is malformed or too deep.
using System;
using System.Collections;
using System.Text;
using NUnit.Framework;

namespace GameScripts.Tests
{
    [TestFixture]
    public class JsonTests
    {
        static object Read(string text, out bool success) { return Json.Decode(text, out success); }

        // Each number with the type and value it reads as.
        [TestCase("[1]", typeof(int), 1.0)]
        [TestCase("[2.5]", typeof(float), 2.5)]
        [TestCase("[1.0]", typeof(float), 1.0)]
        [TestCase("[1e3]", typeof(int), 1000.0)]
        [TestCase("[-7]", typeof(int), -7.0)]
        [TestCase("[16777217]", typeof(int), 16777217.0)]
        [TestCase("[1099511627776]", typeof(long), 1099511627776.0)]
        [TestCase("[-9223372036854775808]", typeof(long), -9223372036854775808.0)]
        [TestCase("[1e30]", typeof(float), 1e30)]
        public void NumbersAreTyped(string text, Type type, double value)
        {
            bool success;
            object number = ((ArrayList)Read(text, out success))[0];
            Assert.IsTrue(success);
            Assert.AreEqual(type, number.GetType());
            Assert.AreEqual(value, Convert.ToDouble(number), Math.Abs(value) * 1e-7);
        }

        [Test]
        public void IntegersReadExactly()
        {
            Assert.AreEqual(16777217, ((ArrayList)Json.Decode("[16777217]"))[0]);
            Assert.AreEqual(1L << 40, ((ArrayList)Json.Decode("[1099511627776]"))[0]);
            Assert.AreEqual("[1099511627776, 16777217]", Json.Encode(new ArrayList { 1L << 40, 16777217 }));
        }

        [Test]
        public void AnObjectReadsAndWritesBack()
        {
            Hashtable map = (Hashtable)Json.Decode("{ \"a\" : 1 , \"b\":2.5, \"a\": 3}");
            Assert.AreEqual(3, map["a"]);
            Assert.AreEqual(2.5f, map["b"]);
            Hashtable one = new Hashtable { { "b", 2.5f } };
            Assert.AreEqual("{\"b\":2.5}", Json.Encode(one));
            Assert.AreEqual("[0.100000001490116, true, null, \"x\"]", Json.Encode(new ArrayList { 0.1f, true, null, "x" }));
        }

        // Text with the success flag and the value's JSON form (null for none).
        [TestCase("{\"a\":1,,}", true, "{\"a\":1}")]
        [TestCase("[,1,,2,]", true, "[1, 2]")]
        [TestCase("{\"a\" 1}", false, null)]
        [TestCase("[tru]", false, null)]
        [TestCase("{} trailing", true, "{}")]
        [TestCase("[1", false, null)]
        [TestCase("\"open", false, null)]
        [TestCase("[\"\\u12\"]", false, null)]
        [TestCase("[+1]", false, null)]
        [TestCase("[-]", false, null)]
        [TestCase("", false, null)]
        [TestCase("{\"a\":[{\"b\":null}]}", true, "{\"a\":[{\"b\":null}]}")]
        public void MalformedTextFailsWithoutRaising(string text, bool ok, string written)
        {
            bool success;
            object value = Read(text, out success);
            Assert.AreEqual(ok, success);
            if (written != null)
                Assert.AreEqual(written, Json.Encode(value));
            else if (text.StartsWith("[") || text.StartsWith("{"))
                Assert.IsNull(value);
        }

        [Test]
        public void StringsAndEscapes()
        {
            Assert.AreEqual("é", ((ArrayList)Json.Decode("[\"\\u00E9\"]"))[0]);
            Assert.AreEqual("\"\\u00e9\"", Json.Encode("é"));
            Assert.AreEqual("\"\\u0001 \\\" \\\\ / \\n\\t\"", Json.Encode("\u0001 \" \\ / \n\t"));
            Assert.AreEqual("a\"\\/\b\f\n\r\tb", ((ArrayList)Json.Decode("[\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\qb\"]"))[0]);
            // A surrogate pair written as two escapes joins; a lone half stays.
            Assert.AreEqual("😀", ((ArrayList)Json.Decode("[\"\\ud83d\\ude00\"]"))[0]);
            Assert.AreEqual("\ud83d", ((ArrayList)Json.Decode("[\"\\ud83d\"]"))[0]);
            Assert.AreEqual("\"\\ud83d\\ude00\"", Json.Encode("😀"));
        }

        [Test]
        public void BytesAreUtf8()
        {
            Hashtable map = (Hashtable)Json.Decode(Encoding.UTF8.GetBytes("{\"name\":\"é😀\"}"));
            Assert.AreEqual("é😀", map["name"]);
            Assert.IsNull(Json.Decode((byte[])null));
        }

        [Test]
        public void WritingAnUnsupportedValueGivesNull()
        {
            Assert.IsNull(Json.Encode(new Hashtable { { "when", DateTime.Now } }));
            Assert.IsNull(Json.Encode(new ArrayList { double.NaN }));
            Assert.IsNull(Json.Encode(new object()));
        }

        [TestCase(512, true)]
        [TestCase(513, false)]
        [TestCase(100000, false)]
        public void NestingIsLimited(int depth, bool ok)
        {
            string text = new string('[', depth) + new string(']', depth);
            bool success;
            Read(text, out success);
            Assert.AreEqual(ok, success);
        }
    }
}
