// The Socket.IO client against socket.io 0.9.19 (chat, refused handshakes)
// and a hand-written server that counts heartbeats and disconnects on demand.
using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using HTTP.SocketIO;

namespace HTTP.Tests
{
    public class SocketIOTests
    {
        class Client
        {
            public SocketIOConnection connection;
            public List<string> events = new List<string>();
            public List<SocketIOMessage> chats = new List<SocketIOMessage>();

            public int Count(string name) { return events.Count(e => e == name); }
        }

        static readonly string[] kLifeCycle = {
            SocketIOConnection.kConnecting, SocketIOConnection.kConnect, SocketIOConnection.kConnectFailed,
            SocketIOConnection.kReconnecting, SocketIOConnection.kReconnect, SocketIOConnection.kReconnectFailed,
            SocketIOConnection.kDisconnect,
        };

        static Client Start(string url, bool autoReconnect = false)
        {
            Client client = new Client();
            client.connection = TestEngine.AddScript<SocketIOConnection>("socket.io client");
            client.connection.url = url;
            client.connection.autoReconnect = autoReconnect;
            foreach (string name in kLifeCycle)
            {
                string heard = name;
                client.connection.On(name, (c, m) => client.events.Add(heard));
            }
            client.connection.On("chat", (c, m) => client.chats.Add(m));
            return client;
        }

        static void Finish(Client client)
        {
            if (client.connection.websocket != null)
                client.connection.websocket.Close(1000, "");
            QortaEngine.Object.DestroyImmediateDefault(client.connection.gameObject);
        }

        [SetUp]
        public void ForgetThePeersLog() { WsPeer.Forget(); }

        [Test]
        public void ChatWithTheServer()
        {
            Client client = Start(WsPeer.Url("io", ""));
            using (LogRecorder log = new LogRecorder())
            {
                // Without a socket nothing is sent, and the id is used up all the same.
                Assert.AreEqual(-1, client.connection.Send(new SocketIOMessage { type = 3, data = "early" }));
                StringAssert.Contains("send without a socket", log.Text);
            }
            WsPeer.FramesUntil(() => client.events.Contains(SocketIOConnection.kConnect));
            CollectionAssert.AreEqual(new[] { SocketIOConnection.kConnecting, SocketIOConnection.kConnect }, client.events);
            Assert.IsTrue(client.connection.IsConnected());
            Assert.AreEqual(600f, client.connection.heartbeatTimeout);
            CollectionAssert.Contains(client.connection.transports, "websocket");

            Assert.AreEqual(1, client.connection.Emit("chat", new object[] { "hi" }));
            Assert.AreEqual(2, client.connection.Send(new SocketIOMessage { type = 3, data = "plain" }));
            Assert.AreEqual(3, client.connection.SendJson(new Dictionary<string, object> { { "a", 1 } }));
            WsPeer.FramesUntil(() => client.chats.Count == 1);
            Assert.AreEqual("chat", client.chats[0].name);
            CollectionAssert.AreEqual(new object[] { "hi" }, client.chats[0].args);
            Assert.AreSame(client.connection, client.chats[0].connection);
            WsPeer.Seen("io message plain");
            Finish(client);
        }

        [Test]
        public void RefusedHandshakesFail()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Client noWebSocket = Start(WsPeer.Url("nows", ""));
                Client unauthorised = Start(WsPeer.Url("auth", "/"));
                Client refusedUpgrade = Start(WsPeer.Url("raw", "/refuse"));
                Client[] all = { noWebSocket, unauthorised, refusedUpgrade };
                WsPeer.FramesUntil(() => all.All(c => c.events.Contains(SocketIOConnection.kConnectFailed)));
                TestEngine.Frames(3);
                foreach (Client client in all)
                {
                    CollectionAssert.AreEqual(new[] { SocketIOConnection.kConnecting, SocketIOConnection.kConnectFailed }, client.events);
                    Assert.IsFalse(client.connection.IsConnected());
                    Finish(client);
                }
                Assert.AreEqual(1, log.Lines.Count(l => l.Contains("offers no websocket")), log.Text);
                StringAssert.DoesNotContain("rawsid", log.Text);
            }
            WsPeer.Seen("raw upgrade refused");
        }

        // The heartbeats the hand-written server heard since the last mark:
        // a mark sent after the frames arrives after every beat they sent.
        static int beatsSeen;
        static int marks;

        static int NewBeats(SocketIOConnection connection)
        {
            string mark = "mark" + (++marks);
            connection.websocket.Send("3:::" + mark);
            List<string> seen = WsPeer.Seen("raw got 3:::" + mark);
            int total = seen.Count(l => l == "raw got 2:::");
            int fresh = total - beatsSeen;
            beatsSeen = total;
            return fresh;
        }

        [Test]
        public void OneHeartbeatPerIntervalAcrossAServerDisconnect()
        {
            beatsSeen = 0;
            Client client = Start(WsPeer.Url("raw", ""), true);
            WsPeer.FramesUntil(() => client.events.Contains(SocketIOConnection.kConnect), 0.0);
            Assert.AreEqual(2f, client.connection.heartbeatTimeout);
            // The first beat follows the server's connect message.
            WsPeer.Seen("raw got 2:::");
            Assert.AreEqual(1, NewBeats(client.connection));
            for (int round = 0; round < 2; ++round)
            {
                TestEngine.Frames(6, 0.25);   // 1.5 s (a frame's time is capped)
                Assert.AreEqual(0, NewBeats(client.connection), "early beat");
                TestEngine.Frames(1, 0.25);   // 1.75 s
                Assert.AreEqual(1, NewBeats(client.connection), "beats per 1.6 s");
            }

            WebSocket first = client.connection.websocket;
            first.Send("3:::kick");
            WsPeer.FramesUntil(() => client.events.Contains(SocketIOConnection.kReconnect), 0.0);
            Assert.AreNotSame(first, client.connection.websocket);
            WsPeer.FramesUntil(() => first.readerFinished, 0.0);
            TestEngine.Frames(3, 0.0);
            CollectionAssert.AreEqual(new[] {
                SocketIOConnection.kConnecting, SocketIOConnection.kConnect, SocketIOConnection.kDisconnect,
                SocketIOConnection.kReconnecting, SocketIOConnection.kReconnect }, client.events);

            WsPeer.FramesUntil(() => NewBeats(client.connection) > 0, 0.0);
            for (int round = 0; round < 2; ++round)
            {
                TestEngine.Frames(6, 0.25);   // 1.5 s (a frame's time is capped)
                Assert.AreEqual(0, NewBeats(client.connection), "early beat after the reconnect");
                TestEngine.Frames(1, 0.25);   // 1.75 s
                Assert.AreEqual(1, NewBeats(client.connection), "beats per 1.6 s after the reconnect");
            }
            Finish(client);
        }
    }
}
