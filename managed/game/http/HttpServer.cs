// A small HTTP/1.1 server inside the game: one request per connection, one
// connection at a time. Accepting and reading happen on a pool thread, the
// resources' handlers on the main thread, the answer on a pool thread again
// (the threaded coroutine runner moves the routine between them). Request
// heads are gathered from every waiting connection at once (HttpRequestHeads),
// so a silent client holds up no one. A client's bad request, slow request or
// failing handler is answered and closed; the server goes on with the next one.
using System;
using System.Collections;
using System.Globalization;
using System.IO;
using System.Net;
using System.Net.Sockets;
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

        volatile Socket listener;
        public HttpResource[] resources;
        public int port = 8080;
        public bool autoStart = true;
        public bool logRequests = true;
        // Off: only this machine reaches the server.
        public bool listenOnAllAddresses;
        public int maxBodyBytes = 1024 * 1024;
        // For the whole request, not for each read: a client that drips a
        // byte now and then must not hold the one connection served.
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
            while (true)
            {
                // Pool thread.
                HttpRequestHeads.Arrival arrival = heads.Next(socket, () => listener == socket,
                    firstByteTimeoutMilliseconds, readTimeoutMilliseconds);
                if (arrival == null)
                {
                    heads.Clear();
                    if (listener == socket)
                        Stop();
                    yield break;
                }
                NetworkStream stream = new NetworkStream(arrival.socket, true);
                stream.WriteTimeout = readTimeoutMilliseconds;
                Request request = new Request();
                int refused;
                if (arrival.timedOut)
                {
                    refused = Refuse(request, 408, "Request Timeout");
                }
                else
                {
                    long left = readTimeoutMilliseconds - (heads.Now - arrival.acceptedAt);
                    DeadlineStream body = new DeadlineStream(stream, arrival.Rest(), (int)Math.Max(1, left));
                    MemoryStream head = arrival.tooLarge ? null : new MemoryStream(arrival.bytes.GetBuffer(), 0, arrival.headLength);
                    refused = ReadClient(baseUri, head, body, maxBodyBytes, ref request);
                }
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

        void Answer(NetworkStream stream, Request request)
        {
            Response response = request.response;
            try
            {
                response.headers.SetValue("Connection", "close");
                HttpWire.WriteResponse(stream, response.status, response.message ?? "", response.headers, response.bytes);
                stream.Flush();
            }
            catch (Exception)
            {
                // The client left before its answer.
            }
            finally
            {
                stream.Close();
            }
            if (logRequests)
            {
                string path = request.uri != null ? request.uri.AbsolutePath : "-";
                Debug.LogMessage(string.Format(CultureInfo.InvariantCulture, kLogFormat, DateTime.Now.ToString(kDateFormat, CultureInfo.InvariantCulture),
                    response.status, (request.method ?? "").ToUpperInvariant(), path, response.bytes != null ? response.bytes.Length : 0));
            }
        }
    }

    // Reads what a client sent after its head: first the bytes already taken
    // with the head, then the network stream until a deadline (each read
    // waits only for what is left of it).
    class DeadlineStream : Stream
    {
        readonly NetworkStream inner;
        readonly byte[] prefix;
        int prefixRead;
        readonly System.Diagnostics.Stopwatch clock = System.Diagnostics.Stopwatch.StartNew();
        readonly int allowedMilliseconds;

        public DeadlineStream(NetworkStream inner, byte[] prefix, int allowedMilliseconds)
        {
            this.inner = inner;
            this.prefix = prefix;
            this.allowedMilliseconds = allowedMilliseconds;
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            if (prefixRead < prefix.Length)
            {
                int n = Math.Min(count, prefix.Length - prefixRead);
                Array.Copy(prefix, prefixRead, buffer, offset, n);
                prefixRead += n;
                return n;
            }
            long left = allowedMilliseconds - clock.ElapsedMilliseconds;
            if (left <= 0)
                throw new IOException("The client took too long over its request.");
            inner.ReadTimeout = (int)left;
            return inner.Read(buffer, offset, count);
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
