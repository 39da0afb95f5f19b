// A JSON document from the loopback peer, end to end: fetched with a request,
// decoded with the HTTP library's codec, mapped onto a record, written back
// indented; Python finds the same document in our text and the same MD5 and
// RC4 bytes of it.
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class JsonRoundTripTests
    {
        public class PlayerRecord
        {
            public string name;
            public long score;
            public float ratio;
            public long level;
            public bool active;
            public List<string> tags;
            public PlayerRecord best;
        }

        [Test]
        public void APeersDocumentSurvivesDecodingMappingAndPrettyPrinting()
        {
            Request request = Peer.Get(Peer.Http("/player.json"));
            Assert.IsNull(request.exception);
            byte[] body = request.response.Bytes;
            bool success;
            object tree = HttpJson.Decode(Encoding.UTF8.GetString(body), out success);
            Assert.IsTrue(success);
            PlayerRecord record = (PlayerRecord)HttpJson.ConvertTo(typeof(PlayerRecord), tree);
            Assert.AreEqual(12345678901L, record.score);
            Assert.AreEqual("Ren\u00e9e \"R\" \U0001F600", record.name);
            Assert.AreEqual(-3L, record.best.score);
            CollectionAssert.AreEqual(new[] { "a,b", "{c}" }, record.tags);

            string pretty = JsonFormatter.PrettyPrint(HttpJson.Encode(record));
            StringAssert.Contains("\n    \"", pretty);
            byte[] text = Encoding.UTF8.GetBytes(pretty);
            const string key = "Secret";
            string[] answer = Oracle.Run("roundtrip " + key, new[] { Oracle.Hex(body), Oracle.Hex(text) })[0].Split(' ');
            Assert.AreEqual("equal", answer[0], pretty);
            Assert.AreEqual(answer[1], DataExtensions.Md5Hex(text));
            byte[] cipher = (byte[])text.Clone();
            DataExtensions.Rc4(cipher, key);
            Assert.AreEqual(answer[2], Oracle.Hex(cipher));
        }
    }
}
