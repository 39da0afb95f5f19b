// The library's WebSocket client (RFC 6455 framing). The handshake is an
// ordinary request; the kept-open connection then belongs to two threads of
// the socket's own: a sender that drains the outgoing queue and a reader that
// decodes frames. Messages reach game code on the main thread through a
// per-frame routine of the library's host.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Net.Sockets;
using System.Security.Cryptography;
using System.Text;
using System.Threading;
using QortaEngine;
using QorExtensions;

namespace HTTP
{
    public delegate void WebSocketTextHandler(string text);
    public delegate void WebSocketBinaryHandler(byte[] bytes);

    public struct OutgoingMessage
    {
        public int opcode;
        public byte[] data;

        public OutgoingMessage(int opcode, byte[] data)
        {
            this.opcode = opcode;
            this.data = data;
        }
    }

    // The decoded header of one frame.
    public struct WebSocketFrame
    {
        public int opcode;
        public bool fin;
        public bool rsv1;
        public bool rsv2;
        public bool rsv3;
        public bool masked;
        public int payloadStart;
        public int payloadLength;
        public int frameLength;
    }

    // A run of a byte list, enumerated without copying it first.
    public class ByteRange : IEnumerable<byte>
    {
        readonly IList<byte> list;
        readonly int start;
        readonly int count;

        public ByteRange(IList<byte> list, int start, int count)
        {
            this.list = list;
            this.start = start;
            this.count = count;
        }

        public IEnumerator<byte> GetEnumerator() { return new ByteRangeEnumerator(list, start, count); }
        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
    }

    public class ByteRangeEnumerator : IEnumerator<byte>
    {
        readonly IList<byte> list;
        readonly int start;
        readonly int count;
        int index = -1;

        public ByteRangeEnumerator(IList<byte> list, int start, int count)
        {
            this.list = list;
            this.start = start;
            this.count = count;
        }

        public byte Current { get { return list[start + index]; } }
        object IEnumerator.Current { get { return Current; } }

        public bool MoveNext()
        {
            if (index + 1 >= count)
                return false;
            ++index;
            return true;
        }

        public void Reset() { index = -1; }
        public void Dispose() {}
    }

    public class WebSocket
    {
        public const int kOpContinuation = 0;
        public const int kOpText = 1;
        public const int kOpBinary = 2;
        public const int kOpClose = 8;
        public const int kOpPing = 9;
        public const int kOpPong = 10;
        public const int kCloseNoStatus = 1005;
        public const int kCloseTooBig = 1009;
        public const int kCloseProtocolError = 1002;
        public const int kCloseInvalidText = 1007;
        // Control frames are short and never fragmented; a server that sends
        // anything else is not followed (a large ping would be echoed back).
        const int kMaximumControlPayload = 125;
        const string kBadControlFrame = "WebSocket: a control frame over 125 bytes or fragmented; closing.";
        // A whole message, its fragments summed; checked before anything is
        // allocated for it.
        public static int maximumMessageLength = 16 * 1024 * 1024;
        // What may wait to be written (the message being written included): a
        // server that does not take what we send is dropped past it, and when
        // a write waits longer than writeTimeoutMilliseconds.
        public static long maximumQueuedBytes = 32 * 1024 * 1024;
        const string kQueueFull = "WebSocket: the server does not take what is sent; dropping the connection.";
        // One message larger than all that may wait is refused alone: the
        // line is healthy, the message could never be queued.
        const string kTooLargeToSend = "WebSocket: a message of {0} bytes is larger than the {1} that may wait to be sent; it is not sent.";
        // Messages received and not yet delivered (no handler of their kind
        // may be attached): past either bound the oldest are dropped.
        public static int maximumHeldMessages = 4096;
        public static long maximumHeldBytes = 16 * 1024 * 1024;
        const string kHeldDropped = "WebSocket: messages no handler took were dropped, the oldest first (at most {0} messages or {1} bytes wait).";
        // Frames a server may not send: masked ones, reserved bits no
        // extension was agreed for (we offer none), text that is not UTF-8.
        const string kMaskedFrame = "WebSocket: the server sent a masked frame; closing.";
        const string kReservedBits = "WebSocket: the server set reserved bits; closing.";
        const string kInvalidText = "WebSocket: the server sent text that is not UTF-8; closing.";

        const string kSubprotocols = "chat, superchat";
        const string kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        const string kQuitReason = "quit";
        const string kStrayContinuation = "WebSocket: continuation without a start";
        const string kUnknownOpcode = "WebSocket: a frame with an unknown opcode was dropped.";

        public Exception error;
        Thread sendThread;
        Thread readThread;
        public HttpConnection connection;
        readonly List<string> incomingText = new List<string>();
        readonly List<byte[]> incomingBinary = new List<byte[]>();
        readonly List<OutgoingMessage> outgoing = new List<OutgoingMessage>();
        List<byte> fragments = new List<byte>();
        public string closeReason = "";
        readonly Encoding encoding = new UTF8Encoding(false, false);
        // What arrives must be UTF-8 throughout.
        static readonly Encoding strictText = new UTF8Encoding(false, true);
        long queuedBytes;
        // Bytes of the received messages waiting in incomingText and
        // incomingBinary (text counted as its UTF-8 bytes), under the lock of
        // incomingText; the drop is logged once a connection.
        long heldBytes;
        bool heldDropLogged;
        // Payload bytes of the frame the reader gave up on that are still on
        // the line, when it stopped after the header.
        long unreadPayload;

        public event Action OnConnect;
        public event Action OnClose;
        public event WebSocketTextHandler OnTextMessage;
        public event WebSocketBinaryHandler OnBinaryMessage;

        public int sendInterval = 100;
        // How long a close we sent waits for the server's answer (after a
        // failure, for the server to end the line).
        public int closeWaitMilliseconds = 5000;
        // How long one write may wait for the server to take it.
        public int writeTimeoutMilliseconds = 10000;
        public float connectTimeout;
        public volatile bool connectDone;
        public volatile bool isConnected;
        bool inFragment;
        int fragmentOpcode;
        public volatile bool closeReceived;
        public volatile int closeCode;
        public volatile bool closeSent;
        public volatile bool readerFinished;
        // OnClose waits for the sender too: a write's time-out closes the
        // socket under the reader before the sender can say why, and the
        // sender still counts off what it held and ends the line it had.
        public volatile bool senderFinished;
        // From Connect until OnClose (or the failed connect): one line at a
        // time, since the two threads and the end flags are the object's.
        // Main thread writes; the reader reads it in Close.
        volatile bool lineInUse;
        // The line's writes have no time-out (its reader takes it at start).
        volatile bool writesWaitForever;
        const string kConnectWhileInUse = "WebSocket: Connect while the last connection has not ended (no OnClose yet); it is not made.";
        const string kBadWriteTimeout = "WebSocket: writeTimeoutMilliseconds must be positive or Timeout.Infinite; not connecting.";

        public void Connect(string uri, Dictionary<string, string> headers) { Connect(new Uri(uri), headers); }

        public void Connect(Uri uri, Dictionary<string, string> headers)
        {
            // A second line over the first's threads would take their end
            // for its own (and the old sender would close the new line).
            if (lineInUse)
            {
                Debug.LogLevel2(kConnectWhileInUse);
                return;
            }
            lineInUse = true;
            HttpTaskHost.Instance.RunCoroutine(ConnectRoutine(uri, headers));
        }

        public IEnumerator WaitConnected()
        {
            while (!connectDone)
                yield return null;
        }

        public void Send(string text) { Enqueue(new OutgoingMessage(kOpText, encoding.GetBytes(text ?? ""))); }
        public void Send(byte[] bytes) { Enqueue(new OutgoingMessage(kOpBinary, bytes ?? new byte[0])); }

        // A close already sent is not sent again. A close the server sent is
        // answered with its own code, after which the sender drops the line.
        // With no line (none made, or after OnClose) there is nothing to
        // close: queued, it would close the next line as soon as it opened.
        public void Close(int code, string reason)
        {
            lock (outgoing)
            {
                if (closeSent || !lineInUse)
                    return;
                closeSent = true;
                byte[] payload;
                if (!MaySend(code))
                {
                    // "No status" and the other codes kept for reports
                    // never travel, even when a server sent one.
                    payload = new byte[0];
                }
                else
                {
                    byte[] text = encoding.GetBytes(reason ?? "");
                    payload = new byte[2 + Math.Min(text.Length, 123)];
                    payload[0] = (byte)(code >> 8);
                    payload[1] = (byte)code;
                    Array.Copy(text, 0, payload, 2, payload.Length - 2);
                }
                // A close goes even past the cap: it is short.
                queuedBytes += payload.Length;
                outgoing.Add(new OutgoingMessage(kOpClose, payload));
                Monitor.PulseAll(outgoing);
            }
        }

        static bool MaySend(int code)
        {
            return code >= 1000 && code <= 4999 && code != 1004 && code != kCloseNoStatus && code != 1006 && code != 1015;
        }

        // Bytes waiting to be written, the message being written included.
        public long QueuedBytes { get { lock (outgoing) return queuedBytes; } }

        void Enqueue(OutgoingMessage message)
        {
            if (message.data.Length > maximumQueuedBytes)
            {
                Debug.LogLevel2(string.Format(kTooLargeToSend, message.data.Length, maximumQueuedBytes));
                return;
            }
            bool full = false;
            lock (outgoing)
            {
                if (queuedBytes + message.data.Length > maximumQueuedBytes)
                {
                    full = true;
                }
                else
                {
                    queuedBytes += message.data.Length;
                    outgoing.Add(message);
                    Monitor.PulseAll(outgoing);
                }
            }
            if (full)
                Drop(kQueueFull);
        }

        // A ping is answered with the latest ping's payload: a pong still
        // waiting to be written takes it over, so that a server pinging
        // faster than it reads holds only one.
        void Pong(byte[] payload)
        {
            lock (outgoing)
            {
                for (int i = 0; i < outgoing.Count; ++i)
                {
                    if (outgoing[i].opcode == kOpPong)
                    {
                        queuedBytes += payload.Length - outgoing[i].data.Length;
                        outgoing[i] = new OutgoingMessage(kOpPong, payload);
                        return;
                    }
                }
            }
            Enqueue(new OutgoingMessage(kOpPong, payload));
        }

        // The line is given up without a close frame: nothing more can reach
        // the server. The reader then ends and OnClose follows.
        void Drop(string why)
        {
            Debug.LogLevel2(why);
            isConnected = false;
            HttpConnection line = connection;
            if (line != null)
                line.Dispose();
            lock (outgoing)
                Monitor.PulseAll(outgoing);
        }

        public static string NewKey() { return Convert.ToBase64String(Guid.NewGuid().ToByteArray()); }

        public static string ExpectedAccept(string key)
        {
            using (SHA1 sha = SHA1.Create())
                return Convert.ToBase64String(sha.ComputeHash(Encoding.UTF8.GetBytes(key + kHandshakeGuid)));
        }

        IEnumerator ConnectRoutine(Uri uri, Dictionary<string, string> extraHeaders)
        {
            connectDone = false;
            isConnected = false;
            closeReceived = false;
            closeSent = false;
            error = null;
            lock (incomingText)
            {
                heldBytes = 0;
                heldDropLogged = false;
            }
            unreadPayload = 0;
            // A stream takes no other write time-out: the routine would
            // throw after the upgrade and never finish.
            if (!SocketStream.IsTimeout(writeTimeoutMilliseconds))
            {
                Debug.LogLevel2(kBadWriteTimeout);
                error = new ArgumentOutOfRangeException("writeTimeoutMilliseconds", writeTimeoutMilliseconds, kBadWriteTimeout);
                EndLine();
                connectDone = true;
                yield break;
            }
            // ws and wss name the same exchange as http and https.
            UriBuilder target = new UriBuilder(uri);
            if (target.Scheme == "ws" || target.Scheme == "wss")
            {
                bool secure = target.Scheme == "wss";
                int port = target.Port;
                target.Scheme = secure ? "https" : "http";
                target.Port = port;
            }
            Request request = new Request("GET", target.Uri.AbsoluteUri);
            string key = NewKey();
            request.headers.SetValue("Upgrade", "websocket");
            request.headers.SetValue("Connection", "Upgrade");
            request.headers.SetValue("Sec-WebSocket-Key", key);
            request.headers.SetValue("Sec-WebSocket-Version", "13");
            request.headers.SetValue("Origin", "null");
            request.headers.AppendValue("Sec-WebSocket-Protocol", kSubprotocols);
            if (extraHeaders != null)
            {
                foreach (KeyValuePair<string, string> header in extraHeaders)
                    request.headers.SetValue(header.Key, header.Value);
            }
            request.acceptGzip = false;
            request.timeout = connectTimeout;
            request.maximumRetryCount = 1;
            request.Start();
            while (!request.isDone)
                yield return null;

            bool opened = false;
            if (request.exception != null)
            {
                error = request.exception;
            }
            else
            {
                Response answer = request.response;
                HttpConnection kept = request.upgradedConnection;
                bool accepted = answer != null && kept != null && answer.status == 101
                    && answer.headers.FirstValue("Upgrade").ToLowerInvariant() == "websocket"
                    && answer.headers.FirstValue("Connection").ToLowerInvariant() == "upgrade"
                    && answer.headers.FirstValue("Sec-WebSocket-Accept").ToLowerInvariant() == ExpectedAccept(key).ToLowerInvariant();
                if (accepted)
                {
                    opened = true;
                    connection = kept;
                    // Quiet stretches between messages are normal here.
                    connection.stream.ReadTimeout = Timeout.Infinite;
                    connection.stream.WriteTimeout = writeTimeoutMilliseconds;
                    writesWaitForever = writeTimeoutMilliseconds == Timeout.Infinite;
                    isConnected = true;
                    readerFinished = false;
                    senderFinished = false;
                    sendThread = new Thread(SendLoop);
                    sendThread.IsBackground = true;
                    readThread = new Thread(ReadLoop);
                    readThread.IsBackground = true;
                    sendThread.Start();
                    readThread.Start();
                    HttpTaskHost.Instance.AddQuitAction(() => {
                        Close(1001, kQuitReason);
                        kept.Dispose();
                    });
                    // Connect handlers run before the first message can be
                    // dispatched: an owner that takes the socket over in
                    // OnConnect sees everything the server says.
                    // One that throws is logged: the connect still finishes
                    // and the line is still dispatched (and ends in OnClose).
                    if (OnConnect != null)
                        Guarded(OnConnect);
                    HttpTaskHost.Instance.RunCoroutine(Dispatch());
                }
                else if (kept != null)
                {
                    kept.Dispose();
                }
            }
            if (!opened)
                EndLine();
            connectDone = true;
        }

        // Client frames are final and masked with a fresh key each.
        public static byte[] BuildFrame(int opcode, byte[] payload)
        {
            int n = payload.Length;
            int lengthBytes = n <= 125 ? 0 : n > 65535 ? 8 : 2;
            byte[] frame = new byte[2 + lengthBytes + 4 + n];
            frame[0] = (byte)(opcode | 0x80);
            if (lengthBytes == 0)
            {
                frame[1] = (byte)(n | 0x80);
            }
            else
            {
                frame[1] = (byte)(lengthBytes == 2 ? 0xFE : 0xFF);
                long value = n;
                for (int i = 0; i < lengthBytes; ++i)
                    frame[2 + i] = (byte)(value >> (8 * (lengthBytes - 1 - i)));
            }
            int maskAt = 2 + lengthBytes;
            RandomBytes.Fill(frame, maskAt, 4);
            for (int i = 0; i < n; ++i)
                frame[maskAt + 4 + i] = (byte)(payload[i] ^ frame[maskAt + (i & 3)]);
            return frame;
        }

        // 0: the header is not all there; 1: header read (payloadStart set,
        // payloadLength clamped); 2: the payload length passes what an array
        // can hold. length is the announced payload length.
        public static int ParseHeader(byte[] buffer, int count, out WebSocketFrame frame, out long length)
        {
            frame = new WebSocketFrame();
            length = 0;
            if (count < 2)
                return 0;
            int b0 = buffer[0], b1 = buffer[1];
            frame.fin = (b0 & 0x80) != 0;
            frame.rsv1 = (b0 & 0x40) != 0;
            frame.rsv2 = (b0 & 0x20) != 0;
            frame.rsv3 = (b0 & 0x10) != 0;
            frame.opcode = b0 & 0x0F;
            frame.masked = (b1 & 0x80) != 0;
            length = b1 & 0x7F;
            int index = 2;
            int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
            if (extra > 0)
            {
                if (count < index + extra)
                    return 0;
                ulong value = 0;
                for (int i = 0; i < extra; ++i)
                    value = (value << 8) | buffer[index + i];
                index += extra;
                // The top bit is reserved; such a length is past any limit.
                length = value > long.MaxValue ? long.MaxValue : (long)value;
            }
            int maskLength = frame.masked ? 4 : 0;
            if (count < index + maskLength)
                return 0;
            frame.payloadStart = index + maskLength;
            if (length > int.MaxValue - maskLength - index)
                return 2;
            frame.payloadLength = (int)length;
            frame.frameLength = frame.payloadStart + frame.payloadLength;
            return 1;
        }

        // A whole frame in the buffer: 0 incomplete, 1 ready (unmasked in
        // place), 2 too long to hold.
        public static int TryParseFrame(byte[] buffer, int count, out WebSocketFrame frame)
        {
            long length;
            int result = ParseHeader(buffer, count, out frame, out length);
            if (result != 1)
                return result;
            if (count < frame.frameLength)
                return 0;
            if (frame.masked)
            {
                int maskAt = frame.payloadStart - 4;
                for (int j = 0; j < frame.payloadLength; ++j)
                    buffer[frame.payloadStart + j] ^= buffer[maskAt + (j & 3)];
            }
            return 1;
        }

        // Takes the queue under its lock and writes outside it, so a slow
        // network never holds up Send on the main thread. The sender owns
        // the end of the line: it closes the connection when it stops.
        void SendLoop()
        {
            Stream stream = connection.stream;
            List<OutgoingMessage> batch = new List<OutgoingMessage>();
            int written = 0;
            try
            {
                while (true)
                {
                    lock (outgoing)
                    {
                        if (outgoing.Count == 0 && isConnected)
                            Monitor.Wait(outgoing, sendInterval);
                        batch.AddRange(outgoing);
                        outgoing.Clear();
                    }
                    if (batch.Count == 0 && !isConnected)
                        break;
                    bool closing = false;
                    for (written = 0; written < batch.Count;)
                    {
                        OutgoingMessage message = batch[written];
                        byte[] frame = BuildFrame(message.opcode, message.data);
                        stream.Write(frame, 0, frame.Length);
                        ++written;
                        lock (outgoing)
                            queuedBytes -= message.data.Length;
                        if (message.opcode == kOpClose)
                        {
                            closing = true;
                            break;
                        }
                    }
                    Forget(batch, written);
                    stream.Flush();
                    // After an answered close, or one the reader gave up
                    // with, nothing more is said; our own close waits a
                    // while for the server's, then the line is dropped.
                    if (closing)
                    {
                        WaitForReader();
                        break;
                    }
                }
            }
            catch (Exception error)
            {
                // A failed write ends the sender; the reader then sees the
                // connection end. One the server left waiting past the
                // time-out is said so.
                SocketException cause = error.InnerException as SocketException;
                if (cause != null && cause.SocketErrorCode == SocketError.TimedOut)
                    Debug.LogLevel2(kQueueFull);
            }
            Forget(batch, written);
            connection.Dispose();
            lock (outgoing)
            {
                senderFinished = true;
                Monitor.PulseAll(outgoing);
            }
        }

        // The line is over (its threads have ended) or was never made: what
        // it left queued (a pong, a close, what was sent as it ended) is
        // never written, and the next Connect may be made.
        void EndLine()
        {
            lock (outgoing)
            {
                outgoing.Clear();
                queuedBytes = 0;
            }
            lineInUse = false;
        }

        // Messages taken for writing that will never be written (the line
        // ended, or they came after our close) no longer count as queued:
        // else the next connection of this client would start near the cap.
        void Forget(List<OutgoingMessage> batch, int written)
        {
            lock (outgoing)
                for (int i = written; i < batch.Count; ++i)
                    queuedBytes -= batch[i].data.Length;
            batch.Clear();
        }

        void WaitForReader()
        {
            WaitAtMostTheCloseWait(() => closeReceived || readerFinished);
        }

        // The end flags are set under the queue's lock, with a pulse.
        void WaitAtMostTheCloseWait(Func<bool> done)
        {
            System.Diagnostics.Stopwatch waited = System.Diagnostics.Stopwatch.StartNew();
            lock (outgoing)
            {
                while (!done() && waited.ElapsedMilliseconds < closeWaitMilliseconds)
                    Monitor.Wait(outgoing, (int)Math.Max(1, closeWaitMilliseconds - waited.ElapsedMilliseconds));
            }
        }

        void ReadLoop()
        {
            HttpConnection line = connection;
            bool cutBlockedWrite = writesWaitForever;
            try
            {
                Stream stream = line.stream;
                ReadFrames(stream);
                if (closeSent && !closeReceived)
                    DiscardUntilTheServerEnds(stream);
            }
            catch (Exception)
            {
                // A failed read is the end of the connection.
            }
            readerFinished = true;
            isConnected = false;
            // The line is over. A write still blocked on a server that
            // reads no more (it ended its side only) ends by its time-out;
            // with none it would hold OnClose for ever: it gets the close's
            // wait, then the line is closed under it. Writes with a time-out
            // are never cut: the answer to a server's close is one of them,
            // and a short close wait would lose it.
            lock (outgoing)
                Monitor.PulseAll(outgoing);
            if (!cutBlockedWrite)
                return;
            WaitAtMostTheCloseWait(() => senderFinished);
            if (!senderFinished)
                line.Dispose();
        }

        // After a close of ours the server has not answered (the reader gave
        // up on what it sent: a message over the limit, a protocol error,
        // text that is not UTF-8), what still comes is read and dropped until
        // the server answers the close or ends the line. Closing ours with
        // bytes unread would reset the connection, and the server could lose
        // our close with it. Frames are still told apart (their headers read,
        // their payloads skipped), so that the server's close ends the wait as
        // soon as it comes. The wait is the close's: the reads block, and the
        // sender closes the connection once closeWaitMilliseconds have
        // passed, which ends them.
        void DiscardUntilTheServerEnds(Stream stream)
        {
            byte[] scrap = new byte[16 * 1024];
            byte[] header = new byte[14];
            long skip = unreadPayload;
            while (true)
            {
                while (skip > 0)
                {
                    int n = stream.Read(scrap, 0, (int)Math.Min(scrap.Length, skip));
                    if (n <= 0)
                        return;
                    skip -= n;
                }
                WebSocketFrame frame;
                long length;
                int parsed = ReadHeader(stream, header, out frame, out length);
                if (parsed < 0)
                    return;
                if (frame.opcode == kOpClose)
                {
                    closeReceived = true;
                    return;
                }
                // A length no frame can have: only raw bytes follow.
                skip = parsed == 2 ? long.MaxValue : length;
            }
        }

        // Reads one frame header byte by byte: ParseHeader's 1 or 2, or -1
        // when the stream ends first.
        static int ReadHeader(Stream stream, byte[] header, out WebSocketFrame frame, out long length)
        {
            int count = 0;
            int parsed;
            while ((parsed = ParseHeader(header, count, out frame, out length)) == 0)
            {
                int b = stream.ReadByte();
                if (b < 0)
                    return -1;
                header[count++] = (byte)b;
            }
            return parsed;
        }

        // Decodes frames until the stream ends, a close arrives or a message
        // passes the length limit (answered with close 1009).
        public void ReadFrames(Stream stream)
        {
            byte[] header = new byte[14];
            while (true)
            {
                WebSocketFrame frame;
                long length;
                int parsed = ReadHeader(stream, header, out frame, out length);
                if (parsed < 0)
                    return;
                long held = inFragment && frame.opcode == kOpContinuation ? fragments.Count : 0;
                if (parsed == 2 || length + held > maximumMessageLength)
                {
                    Debug.LogLevel2("WebSocket: a message of " + (length + held) + " bytes passes the limit; closing.");
                    unreadPayload = parsed == 2 ? long.MaxValue : length;
                    Close(kCloseTooBig, "message too big");
                    return;
                }
                if (frame.opcode >= kOpClose && (length > kMaximumControlPayload || !frame.fin))
                {
                    Debug.LogLevel2(kBadControlFrame);
                    unreadPayload = length;
                    Close(kCloseProtocolError, "protocol error");
                    return;
                }
                if (frame.masked || frame.rsv1 || frame.rsv2 || frame.rsv3)
                {
                    Debug.LogLevel2(frame.masked ? kMaskedFrame : kReservedBits);
                    unreadPayload = length;
                    Close(kCloseProtocolError, "protocol error");
                    return;
                }
                byte[] payload = new byte[frame.payloadLength];
                int got = 0;
                while (got < payload.Length)
                {
                    int n = stream.Read(payload, got, payload.Length - got);
                    if (n <= 0)
                        return;
                    got += n;
                }
                if (!ProcessFrame(frame, payload))
                    return;
            }
        }

        // False once a close frame has arrived or the connection failed:
        // nothing follows.
        bool ProcessFrame(WebSocketFrame frame, byte[] payload)
        {
            switch (frame.opcode)
            {
                case kOpContinuation:
                    if (!inFragment)
                    {
                        Debug.LogLevel1(kStrayContinuation);
                        break;
                    }
                    fragments.AddRange(payload);
                    if (frame.fin)
                    {
                        byte[] whole = fragments.ToArray();
                        fragments = new List<byte>();
                        inFragment = false;
                        return Deliver(fragmentOpcode, whole);
                    }
                    break;
                case kOpText:
                case kOpBinary:
                    if (frame.fin)
                    {
                        return Deliver(frame.opcode, payload);
                    }
                    else
                    {
                        // A new start drops a message that never finished.
                        fragments = new List<byte>(payload);
                        inFragment = true;
                        fragmentOpcode = frame.opcode;
                    }
                    break;
                case kOpClose:
                    closeCode = payload.Length >= 2 ? (payload[0] << 8) | payload[1] : kCloseNoStatus;
                    closeReceived = true;
                    try
                    {
                        // The reason is text too: UTF-8 throughout.
                        closeReason = payload.Length > 2 ? strictText.GetString(payload, 2, payload.Length - 2) : "";
                    }
                    catch (ArgumentException)
                    {
                        closeReason = "";
                        Debug.LogLevel2(kInvalidText);
                        Close(kCloseInvalidText, "invalid text");
                        return false;
                    }
                    Close(closeCode, closeReason);
                    return false;
                case kOpPing:
                    Pong(payload);
                    break;
                case kOpPong:
                    break;
                default:
                    Debug.LogLevel2(kUnknownOpcode);
                    break;
            }
            return true;
        }

        // False when a text is not UTF-8: the connection then fails with 1007.
        bool Deliver(int opcode, byte[] payload)
        {
            if (opcode == kOpText)
            {
                string text;
                try
                {
                    text = payload.Length == 0 ? "" : strictText.GetString(payload);
                }
                catch (ArgumentException)
                {
                    Debug.LogLevel2(kInvalidText);
                    Close(kCloseInvalidText, "invalid text");
                    return false;
                }
                Hold(incomingText, text, payload.Length);
            }
            else
            {
                Hold(incomingBinary, payload, payload.Length);
            }
            return true;
        }

        // Keeps a received message for the dispatcher within the bounds on
        // what waits, dropping the oldest of its kind (then of the other) to
        // make room. The lock of incomingText guards the byte count; the lists
        // are taken in one order (text, then binary) everywhere.
        void Hold<T>(List<T> list, T message, long bytes)
        {
            bool dropped = false;
            lock (incomingText)
            {
                lock (incomingBinary)
                {
                    list.Add(message);
                    heldBytes += bytes;
                    while (incomingText.Count + incomingBinary.Count > maximumHeldMessages || heldBytes > maximumHeldBytes)
                    {
                        if (list.Count > 1)
                            DropOldest(list);
                        else if (incomingText.Count > 0 && (object)list != incomingText)
                            DropOldest(incomingText);
                        else if (incomingBinary.Count > 0 && (object)list != incomingBinary)
                            DropOldest(incomingBinary);
                        else
                            break;
                        dropped = true;
                    }
                    if (dropped && heldDropLogged)
                        dropped = false;
                    else if (dropped)
                        heldDropLogged = true;
                }
            }
            if (dropped)
                Debug.LogLevel2(string.Format(kHeldDropped, maximumHeldMessages, maximumHeldBytes));
        }

        void DropOldest<T>(List<T> list)
        {
            heldBytes -= HeldSize(list[0]);
            list.RemoveAt(0);
        }

        long HeldSize(object message)
        {
            string text = message as string;
            return text != null ? encoding.GetByteCount(text) : ((byte[])message).Length;
        }

        // Received messages not yet delivered, and their bytes.
        public int HeldMessages { get { lock (incomingText) lock (incomingBinary) return incomingText.Count + incomingBinary.Count; } }
        public long HeldBytes { get { lock (incomingText) return heldBytes; } }

        // A handler's error is logged and the next message still delivered:
        // one bad handler must not end the socket's dispatch.
        static void Guarded(Action call)
        {
            try
            {
                call();
            }
            catch (Exception error)
            {
                Debug.LogLevel2("WebSocket: a message handler threw " + error);
            }
        }

        // Main thread, every frame: messages wait while no handler is attached.
        IEnumerator Dispatch()
        {
            while (true)
            {
                // Read before draining: what arrived before the end is
                // still delivered.
                bool finished = readerFinished && senderFinished;
                if (OnTextMessage != null)
                {
                    string[] texts;
                    lock (incomingText)
                    {
                        texts = incomingText.ToArray();
                        incomingText.Clear();
                        foreach (string text in texts)
                            heldBytes -= encoding.GetByteCount(text);
                    }
                    // A handler may detach itself (or every handler): what
                    // it leaves undelivered waits for the next one.
                    for (int i = 0; i < texts.Length; ++i)
                    {
                        WebSocketTextHandler handler = OnTextMessage;
                        if (handler == null)
                        {
                            lock (incomingText)
                            {
                                incomingText.InsertRange(0, new ArraySegment<string>(texts, i, texts.Length - i));
                                for (int k = i; k < texts.Length; ++k)
                                    heldBytes += encoding.GetByteCount(texts[k]);
                            }
                            break;
                        }
                        Guarded(() => handler(texts[i]));
                    }
                }
                if (OnBinaryMessage != null)
                {
                    byte[][] blocks;
                    lock (incomingText)
                    lock (incomingBinary)
                    {
                        blocks = incomingBinary.ToArray();
                        incomingBinary.Clear();
                        foreach (byte[] block in blocks)
                            heldBytes -= block.Length;
                    }
                    for (int i = 0; i < blocks.Length; ++i)
                    {
                        WebSocketBinaryHandler handler = OnBinaryMessage;
                        if (handler == null)
                        {
                            lock (incomingText)
                            lock (incomingBinary)
                            {
                                incomingBinary.InsertRange(0, new ArraySegment<byte[]>(blocks, i, blocks.Length - i));
                                for (int k = i; k < blocks.Length; ++k)
                                    heldBytes += blocks[k].Length;
                            }
                            break;
                        }
                        Guarded(() => handler(blocks[i]));
                    }
                }
                if (finished)
                {
                    EndLine();
                    if (OnClose != null)
                        Guarded(OnClose);
                    yield break;
                }
                yield return null;
            }
        }
    }
}
