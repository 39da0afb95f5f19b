// A small HTTP/1.1 server inside the game: one request per connection, one
// dispatch at a time. Accepting and reading happen on a pool thread, the
// resources' handlers on the main thread (the threaded coroutine runner moves
// the routine between them). Requests, head and body, are gathered from every
// waiting connection at once (HttpRequestHeads), so a silent or slow client
// holds up no one; answers are written asynchronously, each with its own
// deadline, so a client that does not read holds up no one either. A client's
// bad request, slow request or failing handler is answered and closed; the
// server goes on with the next one.
using System;
using System.Collections;
using System.Globalization;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using QortaEngine;
using QorExtensions;

namespace HTTP
{
    public class HttpServer : MonoBehaviour
    {
        const string kBase = "http://127.0.0.1:";
        const string kNotFoundBody = "Not found.";
        const string kFailurePrefix = "HttpServer: serving failed: ";
        const string kLogFormat = "{0} {1} {2} {3} ({4})";
        const string kDateFormat = "yyyy-MM-dd HH:mm:ss.ff";
        public const int kMaximumHeadBytes = 8 * 1024;
        // Answers being written at once; past it the oldest is given up.
        public const int kMaximumAnswering = 64;

        volatile Socket listener;
        public HttpResource[] resources;
        public int port = 8080;
        public bool autoStart = true;
        public bool logRequests = true;
        // Off: only this machine reaches the server.
        public bool listenOnAllAddresses;
        public int maxBodyBytes = 1024 * 1024;
        // For the whole request, not for each read: a client that drips a
        // byte now and then must not hold the one connection served. An
        // answer gets as long again to be taken.
        public int readTimeoutMilliseconds = 10000;
        // A connection that sends nothing for this long is closed unanswered.
        public int firstByteTimeoutMilliseconds = 2000;
        // The port actually listened on (port 0 picks a free one); 0 when
        // not listening.
        public int listeningPort;

        void Start()
        {
            Application.runInBackground = true;
            resources = CollectComponentsTyped<HttpResource>();
            if (autoStart)
                StartServing();
        }

        public void StartServing() { ThreadedCoroutineRunner.Run(Serve(), false); }

        public void Stop()
        {
            Socket open = listener;
            listener = null;
            listeningPort = 0;
            if (open == null)
                return;
            try { open.Shutdown(SocketShutdown.Both); } catch (Exception) {}
            open.Close();
        }

        void OnApplicationQuit() { Stop(); }

        // A destroyed server keeps no port.
        void OnDestroy() { Stop(); }

        public void Dispatch(Request request)
        {
            string path = request.uri.AbsolutePath;
            bool matched = false;
            if (resources != null)
            {
                foreach (HttpResource resource in resources)
                {
                    if (resource != null && resource.path == path)
                    {
                        resource.Dispatch(request);
                        matched = true;
                    }
                }
            }
            if (!matched)
            {
                request.response.status = 404;
                request.response.message = "Not Found";
                request.response.Text = kNotFoundBody;
            }
        }

        IEnumerator Serve()
        {
            yield return null;
            Socket socket = Listen();
            if (socket == null)
                yield break;
            ContinueInBackground background = new ContinueInBackground();
            ContinueOnMainThread mainThread = new ContinueOnMainThread();
            string baseUri = kBase + listeningPort.ToString(CultureInfo.InvariantCulture);
            yield return background;
            HttpRequestHeads heads = new HttpRequestHeads();
            int bodyLimit = maxBodyBytes;
            while (true)
            {
                // Pool thread.
                HttpRequestHeads.Arrival arrival = heads.Next(socket, () => listener == socket,
                    firstByteTimeoutMilliseconds, readTimeoutMilliseconds, a => Arrived(baseUri, a, bodyLimit));
                if (arrival == null)
                {
                    heads.Clear();
                    if (listener == socket)
                        Stop();
                    yield break;
                }
                NetworkStream stream = new NetworkStream(arrival.socket, true);
                Request request = arrival.request as Request ?? new Request();
                int refused = arrival.timedOut ? Refuse(request, 408, "Request Timeout") : arrival.refused;
                if (refused == 0)
                {
                    yield return mainThread;
                    try
                    {
                        Dispatch(request);
                    }
                    catch (Exception error)
                    {
                        Debug.LogLevel2(kFailurePrefix + "a handler threw " + error.GetType().Name + ": " + error.Message);
                        Refuse(request, 500, "Internal Server Error");
                    }
                    yield return background;
                }
                Answer(stream, request);
            }
        }

        // Whether a waiting connection's request is whole: it is read from the
        // bytes that came so far, and taken when the reading did not run out
        // of them. A body whose bytes pass what a body of the limit can come
        // as (chunk framing included) is refused without waiting for more.
        static bool Arrived(string baseUri, HttpRequestHeads.Arrival arrival, int bodyLimit)
        {
            if (arrival.awaited > arrival.bytes.Length)
                return false;
            Request request = new Request();
            if (arrival.tooLarge)
            {
                arrival.refused = ReadClient(baseUri, null, Stream.Null, bodyLimit, ref request);
                arrival.request = request;
                return true;
            }
            HeldBytes body = new HeldBytes(arrival.bytes.GetBuffer(), arrival.headLength, (int)arrival.bytes.Length);
            MemoryStream head = new MemoryStream(arrival.bytes.GetBuffer(), 0, arrival.headLength);
            int refused = ReadClient(baseUri, head, body, bodyLimit, ref request);
            if (body.ranOut)
            {
                if (arrival.bytes.Length - arrival.headLength > 2L * bodyLimit + 64 * 1024)
                {
                    arrival.refused = Refuse(request, 413, "Payload Too Large");
                    arrival.request = request;
                    return true;
                }
                long length;
                if (request.headers.FirstValue("Transfer-Encoding").ToLowerInvariant() != "chunked" &&
                    long.TryParse(request.headers.FirstValue("Content-Length"), NumberStyles.None, CultureInfo.InvariantCulture, out length))
                    arrival.awaited = arrival.headLength + length;
                return false;
            }
            arrival.refused = refused;
            arrival.request = request;
            return true;
        }

        Socket Listen()
        {
            Socket socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
            try
            {
                // Earlier connections' TIME_WAIT must not keep a restarted
                // server off its port (a live listener still does).
                socket.SetSocketOption(SocketOptionLevel.Socket, SocketOptionName.ReuseAddress, true);
                socket.Bind(new IPEndPoint(listenOnAllAddresses ? IPAddress.Any : IPAddress.Loopback, port));
                socket.Listen(5);
            }
            catch (SocketException error)
            {
                socket.Close();
                Debug.LogLevel2(kFailurePrefix + "cannot listen on port " + port.ToString(CultureInfo.InvariantCulture) + ": " + error.Message);
                return null;
            }
            listener = socket;
            listeningPort = ((IPEndPoint)socket.LocalEndPoint).Port;
            return socket;
        }

        // A request read whole from one stream, head included (the fuzz
        // target's entry).
        public static int ReadClient(string baseUri, Stream stream, int maxBodyBytes, ref Request request)
        {
            MemoryStream head;
            try
            {
                head = ReadBlock(stream, kMaximumHeadBytes, false);
            }
            catch (IOException)
            {
                return Refuse(request, 408, "Request Timeout");
            }
            return ReadClient(baseUri, head, stream, maxBodyBytes, ref request);
        }

        // 0 when the request is whole; otherwise the status it was answered
        // with (the request then carries that answer). `head` holds the
        // request head up to its empty line (null: longer than the limit),
        // `stream` what follows it. Nothing a client sends escapes as an error.
        public static int ReadClient(string baseUri, MemoryStream head, Stream stream, int maxBodyBytes, ref Request request)
        {
            try
            {
                if (head == null)
                    return Refuse(request, 431, "Request Header Fields Too Large");
                Request parsed = Request.ParseRequestLine(baseUri, HttpWire.ReadLine(head));
                if (parsed == null)
                    return Refuse(request, 400, "Bad Request");
                request = parsed;
                HttpWire.ReadHeaders(head, request.headers);
                MemoryStream body = new MemoryStream();
                float ignored = 0f;
                if (request.headers.FirstValue("Transfer-Encoding").ToLowerInvariant() == "chunked")
                {
                    try
                    {
                        HttpWire.ReadChunked(stream, body, ref ignored, maxBodyBytes);
                    }
                    catch (HttpException)
                    {
                        return Refuse(request, body.Length >= maxBodyBytes ? 413 : 400,
                            body.Length >= maxBodyBytes ? "Payload Too Large" : "Bad Request");
                    }
                    // The trailer's fields count against the head's limit.
                    MemoryStream trailer = ReadBlock(stream, kMaximumHeadBytes - head.Length, true);
                    if (trailer == null)
                        return Refuse(request, 431, "Request Header Fields Too Large");
                    HttpWire.ReadHeaders(trailer, new HttpHeaders());
                }
                else if (request.headers.Contains("Content-Length"))
                {
                    long length;
                    if (!long.TryParse(request.headers.FirstValue("Content-Length"), NumberStyles.None, CultureInfo.InvariantCulture, out length))
                        return Refuse(request, 400, "Bad Request");
                    if (length > maxBodyBytes)
                        return Refuse(request, 413, "Payload Too Large");
                    byte[] bytes = new byte[length];
                    HttpWire.ReadBodyInto(stream, bytes, ref ignored);
                    body.Write(bytes, 0, bytes.Length);
                }
                request.bytes = body.ToArray();
                return 0;
            }
            catch (IOException)
            {
                // Silent past the read time-out, or gone.
                return Refuse(request, 408, "Request Timeout");
            }
            catch (Exception)
            {
                return Refuse(request, 400, "Bad Request");
            }
        }

        // Lines up to an empty one, at most `limit` bytes; null when longer.
        static MemoryStream ReadBlock(Stream stream, long limit, bool atLineStart)
        {
            MemoryStream block = new MemoryStream();
            HttpRequestHeads.BlockEnd end = new HttpRequestHeads.BlockEnd(atLineStart);
            while (true)
            {
                int b = stream.ReadByte();
                if (b < 0)
                    throw new IOException("The client left inside the request head.");
                block.WriteByte((byte)b);
                if (end.Feed((byte)b))
                    break;
                if (block.Length > limit)
                    return null;
            }
            block.Position = 0;
            return block;
        }

        static int Refuse(Request request, int status, string reason)
        {
            if (request.response == null)
                request.response = new Response(request);
            request.response.status = status;
            request.response.message = reason;
            request.response.headers = new HttpHeaders();
            request.response.Text = reason + ".";
            return status;
        }

        // The answer is written asynchronously (its head, then the handler's
        // own body array, uncopied), so that the loop goes on with the next
        // request; a client that has not taken it when its deadline passes is
        // closed.
        void Answer(NetworkStream stream, Request request)
        {
            Response response = request.response;
            MemoryStream head = new MemoryStream();
            byte[] body = null;
            try
            {
                body = response.bytes ?? new byte[0];
                response.headers.SetValue("Connection", "close");
                HttpWire.WriteResponseHead(head, response.status, response.message ?? "", response.headers, body.Length);
            }
            catch (Exception error)
            {
                // A handler left an answer that cannot be written (its
                // headers taken away, say): the client hears so, and the
                // server goes on.
                Debug.LogLevel2(kFailurePrefix + "an answer could not be written: " + error.GetType().Name + ": " + error.Message);
                Refuse(request, 500, "Internal Server Error");
                response = request.response;
                body = response.bytes;
                head.SetLength(0);
                response.headers.SetValue("Connection", "close");
                HttpWire.WriteResponseHead(head, response.status, response.message, response.headers, body.Length);
            }
            PendingAnswer pending = new PendingAnswer(stream, answering);
            pending.Start(head.ToArray(), body, readTimeoutMilliseconds);
            if (logRequests)
            {
                string path = request.uri != null ? request.uri.AbsolutePath : "-";
                Debug.LogMessage(string.Format(CultureInfo.InvariantCulture, kLogFormat, DateTime.Now.ToString(kDateFormat, CultureInfo.InvariantCulture),
                    response.status, (request.method ?? "").ToUpperInvariant(), path, body.Length));
            }
        }

        // The answers being written, oldest first.
        readonly System.Collections.Generic.List<PendingAnswer> answering = new System.Collections.Generic.List<PendingAnswer>();

        // Answers being written (all written or given up once they are done).
        public int AnsweringCount { get { lock (answering) return answering.Count; } }
    }

    // One answer on its way: the connection closes once it is written, when
    // the deadline passes first, or when newer answers push it out.
    class PendingAnswer
    {
        readonly NetworkStream stream;
        readonly System.Collections.Generic.List<PendingAnswer> all;
        System.Threading.Timer deadline;
        byte[] body;
        int finished;

        public PendingAnswer(NetworkStream stream, System.Collections.Generic.List<PendingAnswer> all)
        {
            this.stream = stream;
            this.all = all;
        }

        public void Start(byte[] head, byte[] body, int milliseconds)
        {
            this.body = body;
            PendingAnswer oldest = null;
            lock (all)
            {
                all.Add(this);
                if (all.Count > HttpServer.kMaximumAnswering)
                    oldest = all[0];
            }
            if (oldest != null)
                oldest.Finish();
            deadline = new System.Threading.Timer(_ => Finish(), null, Math.Max(1, milliseconds), Timeout.Infinite);
            Write(head, HeadWritten);
        }

        void Write(byte[] bytes, AsyncCallback then)
        {
            try
            {
                stream.BeginWrite(bytes, 0, bytes.Length, then, null);
            }
            catch (Exception)
            {
                // The client left before its answer, or the deadline closed it.
                Finish();
            }
        }

        void HeadWritten(IAsyncResult result)
        {
            if (Ended(result))
                return;
            if (body.Length == 0)
                Finish();
            else
                Write(body, BodyWritten);
        }

        void BodyWritten(IAsyncResult result)
        {
            if (!Ended(result))
                Finish();
        }

        // True when the write failed (the answer is then given up).
        bool Ended(IAsyncResult result)
        {
            try
            {
                stream.EndWrite(result);
                return false;
            }
            catch (Exception)
            {
                // The client left, or the deadline closed it.
                Finish();
                return true;
            }
        }

        public void Finish()
        {
            if (Interlocked.Exchange(ref finished, 1) != 0)
                return;
            lock (all)
                all.Remove(this);
            System.Threading.Timer timer = deadline;
            if (timer != null)
                timer.Dispose();
            try { stream.Close(); } catch (Exception) {}
        }
    }

    // What a waiting connection sent after its head, read from memory; a read
    // past it fails (as a client that went quiet would) and says so.
    class HeldBytes : Stream
    {
        readonly byte[] bytes;
        int position;
        readonly int end;
        public bool ranOut;

        public HeldBytes(byte[] bytes, int start, int end)
        {
            this.bytes = bytes;
            position = start;
            this.end = end;
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            if (count == 0)
                return 0;
            if (position >= end)
            {
                ranOut = true;
                throw new IOException("More of the request is still to come.");
            }
            int n = Math.Min(count, end - position);
            Array.Copy(bytes, position, buffer, offset, n);
            position += n;
            return n;
        }

        public override bool CanRead { get { return true; } }
        public override bool CanSeek { get { return false; } }
        public override bool CanWrite { get { return false; } }
        public override long Length { get { throw new NotSupportedException(); } }
        public override long Position { get { throw new NotSupportedException(); } set { throw new NotSupportedException(); } }
        public override void Flush() {}
        public override long Seek(long offset, SeekOrigin origin) { throw new NotSupportedException(); }
        public override void SetLength(long value) { throw new NotSupportedException(); }
        public override void Write(byte[] buffer, int offset, int count) { throw new NotSupportedException(); }
    }
}
