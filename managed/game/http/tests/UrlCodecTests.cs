// URL encoding by code point with upper-case digits, decoding by the engine's
// rules, and query strings split into a dictionary.
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class UrlCodecTests
    {
        [TestCase("a b", "a%20b")]
        [TestCase("a~b.c_d-e", "a~b.c_d-e")]
        [TestCase("AZaz09", "AZaz09")]
        [TestCase("é", "%C3%A9")]
        [TestCase("a+b&c=d/e?f", "a%2Bb%26c%3Dd%2Fe%3Ff")]
        [TestCase("\u00ff\u0000", "%C3%BF%00")]
        [TestCase("\u20ac", "%E2%82%AC")]
        // A character beyond the BMP is one code point: four bytes, not two U+FFFD.
        [TestCase("\U0001F600", "%F0%9F%98%80")]
        [TestCase("x\U0001F600y\U0001F600", "x%F0%9F%98%80y%F0%9F%98%80")]
        [TestCase("", "")]
        public void EncodeEscapesAllButUnreservedCharacters(string text, string expected)
        {
            Assert.AreEqual(expected, UrlCodec.Encode(text));
        }

        [Test]
        public void ASurrogateWithoutItsPartnerEncodesAsTheReplacementCharacter()
        {
            // Kept out of the attributes: their strings are stored as UTF-8.
            string[,] cases = {
                { "\ud83d", "%EF%BF%BD" },
                { "\ude00a", "%EF%BF%BDa" },
                { "\ud83dx", "%EF%BF%BDx" },
                { "\ude00\ud83d", "%EF%BF%BD%EF%BF%BD" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 1], UrlCodec.Encode(cases[i, 0]), "case " + i);
        }

        [TestCase("a%20b", "a b")]
        [TestCase("a+b", "a b")]
        [TestCase("%c3%A9", "é")]
        [TestCase("%F0%9F%98%80", "\U0001F600")]
        // An escape among the last two characters is kept as it is.
        [TestCase("50%", "50%")]
        [TestCase("a%4", "a%4")]
        [TestCase("%41%", "A%")]
        // A pair that is no hex number reads as '?'.
        [TestCase("%zz1", "?1")]
        [TestCase("%4g", "?")]
        // The escaped text is US-ASCII: another character becomes '?'.
        [TestCase("é%20", "? ")]
        // Bytes that are no UTF-8 become U+FFFD.
        [TestCase("%ff", "\ufffd")]
        public void DecodeUndoesEscapes(string text, string expected)
        {
            Assert.AreEqual(expected, UrlCodec.Decode(text));
        }

        [Test]
        public void DecodeGivesBackTextWithoutEscapesAndNull()
        {
            string text = new string("é-plain".ToCharArray());
            Assert.AreSame(text, UrlCodec.Decode(text));
            Assert.IsNull(UrlCodec.Decode(null));
        }

        [Test]
        public void EncodedTextDecodesToItself()
        {
            string text = "key=va lue&\u00e9\u4e2d\U0001F600+~%";
            Assert.AreEqual(text, UrlCodec.Decode(UrlCodec.Encode(text)));
        }

        static string Parsed(string query)
        {
            return string.Join(" ", UrlCodec.ParseQuery(query).Select(p => p.Key + ":" + p.Value).ToArray());
        }

        [TestCase("", "")]
        [TestCase("a=1&b=x%20y", "a:1 b:x y")]
        [TestCase("a=1&a=2", "a:2")]
        [TestCase("flag&c=3", "c:3")]
        [TestCase("x=1=2", "x:1")]
        [TestCase("?q=1", "?q:1")]
        [TestCase("a=&=b", "a: :b")]
        [TestCase("&&", "")]
        [TestCase("n%26m=v%3D1+2", "n&m:v=1 2")]
        public void ParseQuerySplitsPairs(string query, string expected)
        {
            Assert.AreEqual(expected, Parsed(query));
        }

        [Test]
        public void ParseQueryGivesANewDictionaryEachCall()
        {
            Dictionary<string, string> first = UrlCodec.ParseQuery("a=1");
            first["b"] = "2";
            Assert.AreEqual("a:1", Parsed("a=1"));
            Assert.AreNotSame(first, UrlCodec.ParseQuery("a=1"));
        }
    }
}
