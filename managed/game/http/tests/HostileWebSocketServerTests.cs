// The WebSocket client against servers written here, on a loopback socket,
// that break the protocol on purpose: frames a server may not send, and a
// server that pings without ever reading the answers.
using System;
using System.Collections.Generic;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace HTTP.Tests
{
    public class HostileWebSocketServerTests
    {
        // One connection: the handshake answered properly, then the script.
        sealed class RawServer : IDisposable
        {
            readonly TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            readonly Thread thread;
            public volatile Exception failure;
            public volatile bool done;
            // The accepted connection's socket, for a script that ends one
            // side of the line.
            public volatile Socket accepted;

            public RawServer(int receiveBuffer, Action<NetworkStream> script)
            {
                if (receiveBuffer > 0)
                    listener.Server.ReceiveBufferSize = receiveBuffer;   // the accepted socket inherits it
                listener.Start();
                thread = new Thread(() => {
                    try
                    {
                        using (TcpClient client = listener.AcceptTcpClient())
                        {
                            accepted = client.Client;
                            NetworkStream stream = client.GetStream();
                            Handshake(stream);
                            script(stream);
                        }
                    }
                    catch (Exception error)
                    {
                        failure = error;
                    }
                    done = true;
                });
                thread.IsBackground = true;
                thread.Start();
            }

            public string Url { get { return "http://127.0.0.1:" + ((IPEndPoint)listener.LocalEndpoint).Port + "/"; } }

            static void Handshake(NetworkStream stream)
            {
                StringBuilder head = new StringBuilder();
                while (!head.ToString().EndsWith("\r\n\r\n", StringComparison.Ordinal))
                {
                    int b = stream.ReadByte();
                    if (b < 0)
                        throw new IOException("the client left during the handshake");
                    head.Append((char)b);
                }
                string key = null;
                foreach (string line in head.ToString().Split(new[] { "\r\n" }, StringSplitOptions.None))
                    if (line.StartsWith("Sec-WebSocket-Key:", StringComparison.OrdinalIgnoreCase))
                        key = line.Substring(18).Trim();
                byte[] answer = Encoding.ASCII.GetBytes("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n" +
                    "Connection: Upgrade\r\nSec-WebSocket-Accept: " + WebSocket.ExpectedAccept(key) + "\r\n\r\n");
                stream.Write(answer, 0, answer.Length);
            }

            public void Dispose()
            {
                listener.Stop();
            }
        }

        // A server frame, final unless told: first byte as given, masked when asked.
        static byte[] Frame(int firstByte, byte[] payload, bool masked = false)
        {
            MemoryStream frame = new MemoryStream();
            frame.WriteByte((byte)firstByte);
            frame.WriteByte((byte)(payload.Length | (masked ? 0x80 : 0)));
            byte[] mask = { 1, 2, 3, 4 };
            if (masked)
                frame.Write(mask, 0, 4);
            for (int i = 0; i < payload.Length; ++i)
                frame.WriteByte((byte)(masked ? payload[i] ^ mask[i & 3] : payload[i]));
            return frame.ToArray();
        }

        // The code of the client's close frame (client frames are masked).
        static int ReadCloseCode(NetworkStream stream)
        {
            while (true)
            {
                byte[] header = new byte[2];
                if (stream.Read(header, 0, 1) != 1 || stream.Read(header, 1, 1) != 1)
                    return -1;
                int length = header[1] & 0x7F;
                byte[] rest = new byte[4 + length];
                int got = 0;
                while (got < rest.Length)
                {
                    int n = stream.Read(rest, got, rest.Length - got);
                    if (n <= 0)
                        return -1;
                    got += n;
                }
                if ((header[0] & 0x0F) == WebSocket.kOpClose)
                    return length < 2 ? 1005 : ((rest[4] ^ rest[0]) << 8) | (rest[5] ^ rest[1]);
            }
        }

        // Reads exactly `count` bytes; false when the client left first.
        static bool ReadExactly(NetworkStream stream, byte[] into, int count)
        {
            int got = 0;
            while (got < count)
            {
                int n = stream.Read(into, got, count - got);
                if (n <= 0)
                    return false;
                got += n;
            }
            return true;
        }

        // The payload length of the client's next frame with that opcode (-1: it left).
        static long ReadFrameLength(NetworkStream stream, int opcode)
        {
            byte[] header = new byte[8];
            while (true)
            {
                if (!ReadExactly(stream, header, 2))
                    return -1;
                int op = header[0] & 0x0F;
                long length = header[1] & 0x7F;
                int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
                if (extra > 0)
                {
                    if (!ReadExactly(stream, header, extra))
                        return -1;
                    length = 0;
                    for (int i = 0; i < extra; ++i)
                        length = (length << 8) | header[i];
                }
                byte[] rest = new byte[4 + length];
                if (!ReadExactly(stream, rest, rest.Length))
                    return -1;
                if (op == opcode)
                    return length;
            }
        }

        class Client
        {
            public WebSocket socket = new WebSocket();
            public List<string> texts = new List<string>();
            public int closes;

            public Client(string url, int writeTimeoutMilliseconds = 10000, int closeWaitMilliseconds = 5000)
            {
                socket.writeTimeoutMilliseconds = writeTimeoutMilliseconds;
                socket.closeWaitMilliseconds = closeWaitMilliseconds;
                socket.OnTextMessage += t => texts.Add(t);
                socket.OnClose += () => closes++;
                socket.Connect(url, null);
                WsPeer.FramesUntil(() => socket.connectDone);
                Assert.IsNotNull(socket.connection, "the handshake was accepted");
            }
        }

        static readonly byte[] kAfter = Encoding.ASCII.GetBytes("after");

        [TestCase("masked text", 0x81, "ok", true, 1002, "masked frame")]
        [TestCase("reserved bit 1", 0xC1, "ok", false, 1002, "reserved bits")]
        [TestCase("reserved bit 2", 0xA1, "ok", false, 1002, "reserved bits")]
        [TestCase("reserved bit 3", 0x92, "ok", false, 1002, "reserved bits")]
        [TestCase("bytes that are not UTF-8", 0x81, "\xC3\x28", false, 1007, "not UTF-8")]
        [TestCase("a cut character", 0x81, "ab\xE2\x82", false, 1007, "not UTF-8")]
        [TestCase("a close reason that is not UTF-8", 0x88, "\x03\xE8\xC3\x28", false, 1007, "not UTF-8")]
        public void AFrameAServerMayNotSendFailsTheConnection(string what, int firstByte, string payload, bool masked,
                                                              int code, string logged)
        {
            byte[] bytes = new byte[payload.Length];
            for (int i = 0; i < payload.Length; ++i)
                bytes[i] = (byte)payload[i];
            int closeCode = 0;
            using (LogRecorder log = new LogRecorder())
            using (RawServer server = new RawServer(0, stream => {
                byte[] wire = Frame(firstByte, bytes, masked);
                stream.Write(wire, 0, wire.Length);
                byte[] after = Frame(0x81, kAfter);
                stream.Write(after, 0, after.Length);
                closeCode = ReadCloseCode(stream);
            }))
            {
                Client client = new Client(server.Url);
                WsPeer.FramesUntil(() => client.closes == 1 && server.done);
                Assert.IsNull(server.failure, what);
                Assert.AreEqual(code, closeCode, what);
                Assert.IsEmpty(client.texts, what + ": nothing after the bad frame is taken");
                StringAssert.Contains(logged, log.Text, what);
            }
        }

        [Test]
        public void TextSplitOverFramesIsCheckedWhole()
        {
            int closeCode = 0;
            using (RawServer server = new RawServer(0, stream => {
                // A character split across the fragments is fine; a cut one at the end is not.
                foreach (byte[] wire in new[] { Frame(0x01, new byte[] { 0x61, 0xE2 }), Frame(0x80, new byte[] { 0x82, 0xAC }),
                                                Frame(0x01, new byte[] { 0x62 }), Frame(0x80, new byte[] { 0xE2, 0x82 }) })
                    stream.Write(wire, 0, wire.Length);
                closeCode = ReadCloseCode(stream);
            }))
            {
                Client client = new Client(server.Url);
                WsPeer.FramesUntil(() => client.closes == 1 && server.done);
                Assert.AreEqual(1007, closeCode);
                CollectionAssert.AreEqual(new[] { "a\u20AC" }, client.texts);
            }
        }

        // A server that goes on sending past a message over the limit and
        // never ends the line: the client takes its bytes while its close
        // waits, then drops the line.
        [Test]
        public void AServerThatFloodsPastTheCloseIsDroppedOnceTheCloseWaitEnds()
        {
            long written = 0;
            int closeCode = 0;
            using (LogRecorder log = new LogRecorder())
            using (RawServer server = new RawServer(0, stream => {
                byte[] head = { 0x82, 127, 0, 0, 0, 0, 0x01, 0x10, 0, 0 };   // 17 MiB announced
                stream.Write(head, 0, head.Length);
                byte[] chunk = new byte[64 * 1024];
                try
                {
                    while (true)
                    {
                        stream.Write(chunk, 0, chunk.Length);
                        written += chunk.Length;
                    }
                }
                catch (IOException)
                {
                    // The client gave the line up.
                }
                closeCode = ReadCloseCode(stream);
            }))
            {
                Client client = new Client(server.Url, 10000, 1000);
                WsPeer.FramesUntil(() => client.closes == 1 && server.done);
                Assert.IsNull(server.failure);
                Assert.AreEqual(1009, closeCode, "the close came before the line ended");
                Assert.Greater(written, 17 * 1024 * 1024, "the client took bytes past the message it gave up on");
                StringAssert.Contains("passes the limit", log.Text);
            }
        }

        // A server that pings and never reads: the answers it leaves untaken
        // are one pong at most, and the client drops it once a write waits
        // past its time-out.
        [Test]
        public void AServerThatPingsWithoutReadingIsDropped()
        {
            int pings = 0;
            using (LogRecorder log = new LogRecorder())
            using (RawServer server = new RawServer(4096, stream => {
                byte[] ping = Frame(0x89, new byte[125]);
                try
                {
                    while (true)
                    {
                        stream.Write(ping, 0, ping.Length);
                        ++pings;
                    }
                }
                catch (IOException)
                {
                    // The client gave the line up.
                }
            }))
            {
                Client client = new Client(server.Url, 300);
                long most = 0;
                WsPeer.FramesUntil(() => {
                    most = Math.Max(most, client.socket.QueuedBytes);
                    return client.closes == 1 && server.done;
                });
                Assert.Greater(pings, 1000);
                Assert.LessOrEqual(most, 2 * 125, "one pong waits, one is being written");
                StringAssert.Contains("does not take what is sent", log.Text);
            }
        }

        // A message whose write timed out is no longer counted as queued: the
        // same client connects again and sends as much as the cap lets it.
        [Test]
        public void AMessageLostWithItsLineLeavesTheQueueEmptyForTheNext()
        {
            long cap = WebSocket.maximumQueuedBytes;
            WebSocket.maximumQueuedBytes = 4 * 1024 * 1024;
            ManualResetEvent release = new ManualResetEvent(false);
            byte[] block = new byte[3 * 1024 * 1024];
            try
            {
                Client client;
                using (LogRecorder log = new LogRecorder())
                using (RawServer silent = new RawServer(4096, stream => release.WaitOne()))
                {
                    client = new Client(silent.Url, 300);
                    client.socket.Send(block);
                    WsPeer.FramesUntil(() => client.closes == 1);
                    StringAssert.Contains("does not take what is sent", log.Text);
                    Assert.AreEqual(0, client.socket.QueuedBytes, "nothing waits once the line is gone");
                }
                long received = 0;
                using (RawServer reading = new RawServer(0, stream => received = ReadFrameLength(stream, WebSocket.kOpBinary)))
                {
                    client.socket.Connect(reading.Url, null);
                    WsPeer.FramesUntil(() => client.socket.connectDone);
                    Assert.IsTrue(client.socket.isConnected, "connected again");
                    client.socket.Send(block);
                    WsPeer.FramesUntil(() => reading.done);
                    Assert.IsNull(reading.failure);
                    Assert.AreEqual(block.Length, received, "the second line carries the message");
                    client.socket.Close(1000, "done");
                    WsPeer.FramesUntil(() => client.closes == 2);
                }
            }
            finally
            {
                release.Set();
                WebSocket.maximumQueuedBytes = cap;
            }
        }

        // A write's time-out closes the socket under the reader before the
        // sender has said why. OnClose still follows the reason, with nothing
        // counted as queued: the sender is held inside its log line while the
        // reader ends, and no OnClose comes until it goes on.
        [Test]
        public void OnCloseWaitsForTheSenderToSayWhyTheLineWasDropped()
        {
            ManualResetEvent release = new ManualResetEvent(false);
            try
            {
                using (LogRecorder log = new LogRecorder("does not take what is sent"))
                using (RawServer silent = new RawServer(4096, stream => release.WaitOne()))
                {
                    Client client = new Client(silent.Url, 300);
                    string logAtClose = null;
                    long queuedAtClose = -1;
                    client.socket.OnClose += () => {
                        logAtClose = log.Text;
                        queuedAtClose = client.socket.QueuedBytes;
                    };
                    client.socket.Send(new byte[3 * 1024 * 1024]);
                    WsPeer.FramesUntil(() => log.Holding && client.socket.readerFinished);
                    // The dispatcher looks at the end flags every frame.
                    TestEngine.Frames(3);
                    Assert.AreEqual(0, client.closes, "no OnClose while the sender is still saying why");
                    log.Release();
                    WsPeer.FramesUntil(() => client.closes == 1);
                    StringAssert.Contains("does not take what is sent", logAtClose);
                    Assert.AreEqual(0, queuedAtClose, "nothing counted as queued at OnClose");
                }
            }
            finally
            {
                release.Set();
            }
        }

        // A server that ends its side of the line and reads nothing more
        // leaves the sender blocked in a write; with no write time-out at all
        // the line is closed under it once the close's wait has passed, and
        // OnClose comes.
        [Test]
        public void AWriteBlockedWithoutATimeOutEndsWithTheLine()
        {
            ManualResetEvent release = new ManualResetEvent(false);
            RawServer server = null;
            try
            {
                using (server = new RawServer(4096, stream => {
                    // The first byte of the message is here: its write has begun.
                    stream.ReadByte();
                    server.accepted.Shutdown(SocketShutdown.Send);
                    release.WaitOne();
                }))
                {
                    Client client = new Client(server.Url, Timeout.Infinite, 300);
                    client.socket.Send(new byte[3 * 1024 * 1024]);
                    WsPeer.FramesUntil(() => client.closes == 1);
                    Assert.AreEqual(0, client.socket.QueuedBytes, "nothing counted as queued once the line is gone");
                }
            }
            finally
            {
                release.Set();
            }
        }

        // The client's next frame, unmasked: its opcode and payload (null: it left).
        static byte[] ReadClientFrame(NetworkStream stream, out int opcode)
        {
            opcode = -1;
            byte[] header = new byte[8];
            if (!ReadExactly(stream, header, 2))
                return null;
            opcode = header[0] & 0x0F;
            long length = header[1] & 0x7F;
            int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
            byte[] more = new byte[8];
            if (extra > 0 && !ReadExactly(stream, more, extra))
                return null;
            for (int i = 0; i < extra; ++i)
                length = (i == 0 ? 0 : length << 8) | more[i];
            byte[] rest = new byte[4 + length];
            if (!ReadExactly(stream, rest, rest.Length))
                return null;
            byte[] payload = new byte[length];
            for (int i = 0; i < length; ++i)
                payload[i] = (byte)(rest[4 + i] ^ rest[i & 3]);
            return payload;
        }

        // A server that records the client's first frame, then waits for the
        // client to leave.
        sealed class FirstFrame
        {
            public volatile int opcode = -2;
            public volatile string text;
            public readonly RawServer server;

            public FirstFrame()
            {
                server = new RawServer(0, stream => {
                    int first;
                    byte[] payload = ReadClientFrame(stream, out first);
                    text = payload == null ? null : Encoding.UTF8.GetString(payload);
                    opcode = first;
                    ReadCloseCode(stream);
                });
            }
        }

        // A script that closes its socket once the server has ended the line
        // (in OnClose, say) and then connects it again: there was no line to
        // close, so nothing waits to be sent, and the new line carries what
        // is sent on it, not a close left from the old one.
        [Test]
        public void ACloseAfterTheLineEndedDoesNotCloseTheNextLine()
        {
            using (RawServer ending = new RawServer(0, stream => {}))
            {
                Client client = new Client(ending.Url);
                client.socket.OnClose += () => client.socket.Close(1000, "after the end");
                WsPeer.FramesUntil(() => client.closes == 1);
                Assert.AreEqual(0, client.socket.QueuedBytes, "no close waits for a line that is gone");
                FirstFrame next = new FirstFrame();
                using (next.server)
                {
                    client.socket.Connect(next.server.Url, null);
                    WsPeer.FramesUntil(() => client.socket.connectDone);
                    Assert.IsTrue(client.socket.isConnected, "connected again");
                    client.socket.Send("hello");
                    WsPeer.FramesUntil(() => next.opcode != -2);
                    Assert.AreEqual(WebSocket.kOpText, next.opcode, "the new line's first frame is what was sent on it");
                    Assert.AreEqual("hello", next.text);
                    Assert.IsTrue(client.socket.isConnected);
                    client.socket.Close(1000, "done");
                    WsPeer.FramesUntil(() => client.closes == 2 && next.server.done);
                    Assert.IsNull(next.server.failure);
                }
            }
        }

        // A Connect while the last line is still closing is refused with a
        // message (its threads and end flags are the object's: a new line
        // over them took the old one's close and end for its own); one from
        // OnClose opens a line that the old one's end leaves alone.
        [Test]
        public void AConnectBeforeOnCloseIsRefusedAndOneFromOnCloseHolds()
        {
            ManualResetEvent answer = new ManualResetEvent(false);
            int heardClose = 0;
            try
            {
                FirstFrame next = new FirstFrame();
                using (next.server)
                using (LogRecorder log = new LogRecorder())
                using (RawServer closing = new RawServer(0, stream => {
                    heardClose = ReadCloseCode(stream);
                    // Answered only once the test has tried to connect again.
                    answer.WaitOne();
                    byte[] close = Frame(0x88, new byte[] { 0x03, 0xE8 });
                    stream.Write(close, 0, close.Length);
                    ReadCloseCode(stream);
                }))
                {
                    Client client = new Client(closing.Url);
                    client.socket.OnClose += () => {
                        if (client.closes == 1)
                            client.socket.Connect(next.server.Url, null);
                    };
                    client.socket.Close(1000, "bye");
                    client.socket.Connect(next.server.Url, null);
                    StringAssert.Contains("Connect while the last connection has not ended", log.Text);
                    WsPeer.FramesUntil(() => heardClose != 0);
                    Assert.AreEqual(1000, heardClose);
                    answer.Set();
                    WsPeer.FramesUntil(() => client.closes == 1 && client.socket.connectDone && client.socket.isConnected);
                    client.socket.Send("hello");
                    WsPeer.FramesUntil(() => next.opcode != -2);
                    Assert.AreEqual(WebSocket.kOpText, next.opcode, "the new line's first frame is what was sent on it");
                    Assert.AreEqual("hello", next.text);
                    WsPeer.FramesUntil(() => closing.done);
                    TestEngine.Frames(3);
                    Assert.AreEqual(1, client.closes, "the old line's end raised one OnClose");
                    Assert.IsTrue(client.socket.isConnected, "the old line's end left the new one open");
                    client.socket.Close(1000, "done");
                    WsPeer.FramesUntil(() => client.closes == 2 && next.server.done);
                    Assert.IsNull(next.server.failure);
                    Assert.IsNull(closing.failure);
                }
            }
            finally
            {
                answer.Set();
            }
        }

        // A server's close is answered whatever the close's wait (it bounds
        // how long our own close waits for an answer): the end of the reader
        // never cuts the answer short while the writes have a time-out.
        [TestCase(0)]
        [TestCase(1)]
        [TestCase(Timeout.Infinite)]
        public void AServerCloseIsAnsweredWhateverTheCloseWait(int closeWaitMilliseconds)
        {
            for (int round = 0; round < 5; ++round)
            {
                int answered = 0;
                using (RawServer server = new RawServer(0, stream => {
                    byte[] close = Frame(0x88, new byte[] { 0x03, 0xE8, (byte)'b', (byte)'y', (byte)'e' });
                    stream.Write(close, 0, close.Length);
                    answered = ReadCloseCode(stream);
                }))
                {
                    Client client = new Client(server.Url, 10000, closeWaitMilliseconds);
                    WsPeer.FramesUntil(() => client.closes == 1 && server.done);
                    Assert.IsNull(server.failure);
                    Assert.AreEqual(1000, answered, "round " + round + ": the close was echoed before the line ended");
                    Assert.AreEqual(0, client.socket.QueuedBytes);
                }
            }
        }

        // A connect handler that throws is logged; the connect still
        // finishes, what the server says is delivered and the line ends in
        // OnClose, so the socket can be connected again.
        [Test]
        public void AThrowingConnectHandlerLeavesTheLineWorking()
        {
            int closeCode = 0;
            using (LogRecorder log = new LogRecorder())
            using (RawServer server = new RawServer(0, stream => {
                byte[] hello = Frame(0x81, Encoding.ASCII.GetBytes("hello"));
                stream.Write(hello, 0, hello.Length);
                closeCode = ReadCloseCode(stream);
            }))
            {
                WebSocket socket = new WebSocket();
                List<string> texts = new List<string>();
                int closes = 0;
                socket.OnConnect += () => { throw new InvalidOperationException("a connect handler's fault"); };
                socket.OnTextMessage += t => texts.Add(t);
                socket.OnClose += () => closes++;
                socket.Connect(server.Url, null);
                WsPeer.FramesUntil(() => socket.connectDone);
                Assert.IsTrue(socket.isConnected);
                StringAssert.Contains("a connect handler's fault", log.Text);
                WsPeer.FramesUntil(() => texts.Count == 1);
                Assert.AreEqual("hello", texts[0]);
                socket.Close(1000, "done");
                WsPeer.FramesUntil(() => closes == 1 && server.done);
                Assert.AreEqual(1000, closeCode);
                Assert.IsNull(server.failure);
            }
        }

        // A write time-out no stream takes is refused with an error, and the
        // connect ends (a script waiting on it goes on).
        [TestCase(0)]
        [TestCase(-7)]
        public void AWriteTimeOutNoStreamTakesFailsTheConnect(int milliseconds)
        {
            using (LogRecorder log = new LogRecorder())
            using (RawServer server = new RawServer(0, stream => ReadCloseCode(stream)))
            {
                WebSocket socket = new WebSocket();
                int connects = 0;
                socket.OnConnect += () => connects++;
                socket.writeTimeoutMilliseconds = milliseconds;
                socket.Connect(server.Url, null);
                WsPeer.FramesUntil(() => socket.connectDone);
                Assert.IsFalse(socket.isConnected);
                Assert.AreEqual(0, connects);
                Assert.IsInstanceOf<ArgumentOutOfRangeException>(socket.error);
                StringAssert.Contains("writeTimeoutMilliseconds must be positive", log.Text);
                // The same socket connects once given a time-out it can take.
                socket.writeTimeoutMilliseconds = 10000;
                socket.Connect(server.Url, null);
                WsPeer.FramesUntil(() => socket.connectDone);
                Assert.IsTrue(socket.isConnected);
                socket.Close(1000, "done");
                WsPeer.FramesUntil(() => server.done && !socket.isConnected);
                Assert.IsNull(server.failure);
            }
        }

        // Messages the game sends to a server that does not read stop at the
        // queue's cap: the line is dropped rather than the queue grown.
        [Test]
        public void SendingToAServerThatDoesNotReadStopsAtTheCap()
        {
            long cap = WebSocket.maximumQueuedBytes;
            WebSocket.maximumQueuedBytes = 4 * 1024 * 1024;
            ManualResetEvent release = new ManualResetEvent(false);
            try
            {
                using (LogRecorder log = new LogRecorder())
                using (RawServer server = new RawServer(4096, stream => release.WaitOne()))
                {
                    Client client = new Client(server.Url, 600000);
                    byte[] block = new byte[256 * 1024];
                    for (int i = 0; i < 64 && client.socket.isConnected; ++i)
                        client.socket.Send(block);
                    WsPeer.FramesUntil(() => client.closes == 1);
                    Assert.LessOrEqual(client.socket.QueuedBytes, WebSocket.maximumQueuedBytes);
                    StringAssert.Contains("does not take what is sent", log.Text);
                }
            }
            finally
            {
                release.Set();
                WebSocket.maximumQueuedBytes = cap;
            }
        }

        // One message larger than all that may wait is refused with its own
        // message, and the line, healthy, carries the next one.
        [Test]
        public void OneMessageLargerThanTheQueueIsRefusedAndTheLineStays()
        {
            long cap = WebSocket.maximumQueuedBytes;
            WebSocket.maximumQueuedBytes = 1024 * 1024;
            try
            {
                long received = -2;
                using (LogRecorder log = new LogRecorder())
                using (RawServer server = new RawServer(0, stream => received = ReadFrameLength(stream, WebSocket.kOpText)))
                {
                    Client client = new Client(server.Url);
                    client.socket.Send(new byte[2 * 1024 * 1024]);
                    client.socket.Send("after");
                    WsPeer.FramesUntil(() => server.done);
                    Assert.IsNull(server.failure);
                    Assert.AreEqual(5, received, "the text after the refused message arrived");
                    StringAssert.Contains("a message of 2097152 bytes is larger than the 1048576 that may wait", log.Text);
                    StringAssert.DoesNotContain("does not take what is sent", log.Text);
                    // The sender counts a message off once its write has
                    // returned, which may be after the server has read it:
                    // nothing stays counted (the refused message never was),
                    // or the wait runs out.
                    WsPeer.FramesUntil(() => client.socket.QueuedBytes == 0);
                }
            }
            finally
            {
                WebSocket.maximumQueuedBytes = cap;
            }
        }

        // Texts while only a binary handler is attached wait within the
        // bounds: the oldest go, with one log line, and a text handler
        // attached later takes the newest.
        [Test]
        public void MessagesNoHandlerTakesAreHeldWithinBounds()
        {
            const int kTexts = 20000;
            using (LogRecorder log = new LogRecorder())
            using (RawServer server = new RawServer(0, stream => {
                MemoryStream all = new MemoryStream();
                for (int i = 0; i < kTexts; ++i)
                {
                    string text = i.ToString("D6") + new string('t', 994);
                    byte[] payload = Encoding.ASCII.GetBytes(text);
                    all.WriteByte(0x81);
                    all.WriteByte(126);
                    all.WriteByte((byte)(payload.Length >> 8));
                    all.WriteByte((byte)payload.Length);
                    all.Write(payload, 0, payload.Length);
                }
                byte[] done = Frame(0x82, new byte[] { 7 });
                all.Write(done, 0, done.Length);
                stream.Write(all.ToArray(), 0, (int)all.Length);
                ReadCloseCode(stream);
            }))
            {
                WebSocket socket = new WebSocket();
                List<byte[]> blocks = new List<byte[]>();
                socket.OnBinaryMessage += b => blocks.Add(b);
                socket.Connect(server.Url, null);
                WsPeer.FramesUntil(() => blocks.Count == 1);
                Assert.LessOrEqual(socket.HeldMessages, WebSocket.maximumHeldMessages);
                Assert.LessOrEqual(socket.HeldBytes, WebSocket.maximumHeldBytes);
                // The binary message took one place while it waited.
                Assert.AreEqual(WebSocket.maximumHeldMessages - 1, socket.HeldMessages);
                List<string> texts = new List<string>();
                socket.OnTextMessage += t => texts.Add(t);
                WsPeer.FramesUntil(() => texts.Count > 0);
                Assert.AreEqual(socket.HeldMessages, 0);
                Assert.AreEqual(0, socket.HeldBytes);
                Assert.AreEqual((kTexts - 1).ToString("D6"), texts[texts.Count - 1].Substring(0, 6), "the newest is kept");
                Assert.AreEqual((kTexts - texts.Count).ToString("D6"), texts[0].Substring(0, 6), "the oldest went");
                Assert.AreEqual(1, log.Text.Split(new[] { "no handler took were dropped" }, StringSplitOptions.None).Length - 1);
                socket.Close(1000, "done");
                WsPeer.FramesUntil(() => server.done);
            }
        }

        // After the client fails a connection, the server's answering close
        // ends the client's wait at once, whatever the frame it gave up on
        // left on the line, even with a close wait far longer than any test.
        [TestCase("a masked frame", 0x81, 300, true, 1002)]
        [TestCase("reserved bits", 0xC2, 300, false, 1002)]
        [TestCase("a message over the limit", 0x82, 3000, false, 1009)]
        [TestCase("text that is not UTF-8", 0x81, -1, false, 1007)]
        public void TheServersCloseEndsTheWaitAfterAFailure(string what, int firstByte, int payloadLength, bool masked,
                                                           int code)
        {
            int limit = WebSocket.maximumMessageLength;
            WebSocket.maximumMessageLength = 1000;
            try
            {
                int closeCode = 0;
                using (RawServer server = new RawServer(0, stream => {
                    MemoryStream wire = new MemoryStream();
                    byte[] payload = payloadLength < 0 ? new byte[] { 0xC3, 0x28 } : new byte[payloadLength];
                    wire.WriteByte((byte)firstByte);
                    int lengthByte = payload.Length <= 125 ? payload.Length : 126;
                    wire.WriteByte((byte)(lengthByte | (masked ? 0x80 : 0)));
                    if (lengthByte == 126)
                    {
                        wire.WriteByte((byte)(payload.Length >> 8));
                        wire.WriteByte((byte)payload.Length);
                    }
                    if (masked)
                        wire.Write(new byte[] { 1, 2, 3, 4 }, 0, 4);
                    wire.Write(payload, 0, payload.Length);
                    // Then a ping, and the close answering the client's.
                    byte[] ping = Frame(0x89, new byte[] { 0x88, 0x88 });
                    wire.Write(ping, 0, ping.Length);
                    stream.Write(wire.ToArray(), 0, (int)wire.Length);
                    closeCode = ReadCloseCode(stream);
                    byte[] close = Frame(0x88, new byte[] { (byte)(closeCode >> 8), (byte)closeCode });
                    stream.Write(close, 0, close.Length);
                    // The line stays open until the client ends it.
                    byte[] rest = new byte[1024];
                    while (stream.Read(rest, 0, rest.Length) > 0)
                    {
                    }
                }))
                {
                    Client client = new Client(server.Url, 10000, 3600 * 1000);
                    // A failure bound only: without the close ending it, the
                    // wait would last the hour.
                    System.Diagnostics.Stopwatch bound = System.Diagnostics.Stopwatch.StartNew();
                    while (!(client.closes == 1 && server.done) && bound.ElapsedMilliseconds < 30000)
                    {
                        TestEngine.Frames(1, 0.02);
                        Thread.Sleep(5);
                    }
                    Assert.AreEqual(1, client.closes, what + ": the close ended the wait");
                    WsPeer.FramesUntil(() => server.done);
                    Assert.IsNull(server.failure, what);
                    Assert.AreEqual(code, closeCode, what);
                    Assert.IsTrue(client.socket.closeReceived, what);
                }
            }
            finally
            {
                WebSocket.maximumMessageLength = limit;
            }
        }
    }
}
