// Socket.IO message texts parsed and formatted: tables that need no server,
// so they run whether or not the loopback peers can start.
using NUnit.Framework;
using HTTP.SocketIO;

namespace HTTP.Tests
{
    public class SocketIOMessageTests
    {
        [TestCase("5:::{\"name\":\"chat\",\"args\":[\"hi\"]}", 5, -1, false, null, "chat", "hi")]
        [TestCase("5:7+::{\"name\":\"x\",\"args\":[]}", 5, 7, true, null, "x", "")]
        [TestCase("5:::[1,2]", 5, -1, false, null, null, null)]
        [TestCase("1::", 1, -1, false, null, null, null)]
        [TestCase("1::/chat", 1, -1, false, "/chat", null, null)]
        [TestCase("3:::a:b", 3, -1, false, null, null, null)]
        [TestCase("x:y", 0, -1, false, null, null, null)]
        public void MessagesParse(string text, int type, int id, bool ack, string endpoint, string name, string args)
        {
            SocketIOMessage message = SocketIOMessage.Parse(text);
            Assert.AreEqual(type, message.type);
            Assert.AreEqual(id < 0 ? (int?)null : id, message.id);
            Assert.AreEqual(ack, message.ack);
            Assert.AreEqual(endpoint, message.endpoint);
            Assert.AreEqual(name, message.name);
            if (args == null)
                Assert.IsNull(message.args);
            else
                CollectionAssert.AreEqual(args.Length == 0 ? new object[0] : new object[] { args }, message.args);
            if (text == "1::")
                Assert.IsNull(message.data);
            if (text == "3:::a:b")
                Assert.AreEqual("a:b", message.data);
        }

        [TestCase(4, 0, false, null, "{}", "4:0::{}")]
        [TestCase(2, -1, false, null, null, "2:::")]
        [TestCase(5, 7, true, "/room", "{}", "5:7+:/room:{}")]
        public void MessagesFormat(int type, int id, bool ack, string endpoint, string data, string text)
        {
            SocketIOMessage message = new SocketIOMessage { type = type, ack = ack, endpoint = endpoint, data = data };
            if (id >= 0)
                message.id = id;
            Assert.AreEqual(text, message.ToString());
            Assert.AreEqual(text, SocketIOMessage.Parse(text).ToString());
        }
    }
}
