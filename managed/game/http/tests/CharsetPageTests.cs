// The peer's charset pages serve a text in the codec and under the content
// type a test names, byte for byte, for the web-request decoding tests.
using System;
using System.Text;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class CharsetPageTests
    {
        [TestCase("text/html; charset=\"utf-16\";x", "h\u00e9 \U0001F600", "utf-16-le", "utf-16LE")]
        [TestCase("text/plain; charset='iso-8859-1'", "caf\u00e9", "latin-1", "iso-8859-1")]
        [TestCase("text/plain", "\u00e9t\u00e9 & \"quotes\"", "utf-8", "utf-8")]
        public void APageHoldsTheTextInTheNamedCodec(string contentType, string text, string codec, string encoding)
        {
            Request request = Peer.Get(Peer.Http("/charset?ct=" + Uri.EscapeDataString(contentType)
                + "&text=" + Uri.EscapeDataString(text) + "&enc=" + codec));
            Assert.IsNull(request.exception);
            Assert.AreEqual(200, request.response.status);
            Assert.AreEqual(contentType, request.response.headers.FirstValue("Content-Type"));
            CollectionAssert.AreEqual(Encoding.GetEncoding(encoding).GetBytes(text), request.response.bytes);
        }
    }
}
