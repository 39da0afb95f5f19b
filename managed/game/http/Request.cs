// The game's HTTP/1.1 client request: built on the main thread, run on a
// worker of a growing pool over the library's own connection (TLS checked by
// the runtime for https, a CONNECT tunnel through a proxy), following
// redirects within its attempt budget, and completed on the main thread
// through the task host. The embedded server parses incoming requests with it.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Net;
using System.Net.Security;
using System.Security.Cryptography.X509Certificates;
using QorExtensions;
using QortaEngine;

namespace HTTP
{
    public class Request
    {
        const string kUserAgent = "QortaHTTP/1.0 (game web client; HTTP1.1)";
        const string kTimeoutMessage = "The request timed out.";
        const int kUploadBlock = 1024;

        public Exception exception;
        public HttpHeaders headers;
        public byte[] bytes;
        public string method = "GET";
        public string protocol = "HTTP/1.1";
        public Action<Request> completedCallback;
        public Stream outputStream;
        public Response response;
        public Uri uri;
        public HttpConnection upgradedConnection;
        public volatile bool isDone;
        public int maximumRetryCount = 8;
        public bool acceptGzip = true;
        public bool useCache;
        public bool enableCookies = true;
        public float timeout;
        public float uploadProgress;

        static readonly GrowingThreadPool threadPool;
        public static Uri proxy;
        static readonly CookieContainer cookies;
        static readonly Dictionary<string, string> etags;

        // Guards the final state and the connection the worker is blocked on:
        // whichever of the worker and the time-out finishes first wins.
        readonly object finishLock = new object();
        HttpConnection activeConnection;
        // The response being read, for progress before the request is done.
        Response reading;

        static Request()
        {
            threadPool = new GrowingThreadPool();
            cookies = new CookieContainer();
            etags = new Dictionary<string, string>();
        }

        public Request()
        {
            headers = new HttpHeaders();
        }

        public Request(string method, string uri) : this()
        {
            this.method = method;
            this.uri = new Uri(uri);
        }

        public Request(string method, string uri, bool useCache) : this(method, uri)
        {
            this.useCache = useCache;
        }

        // A POST of the form's body under the form's own headers (its content
        // type and boundary).
        public Request(string uri, WebForm form) : this("POST", uri)
        {
            bytes = form.body;
            foreach (DictionaryEntry entry in form.headers)
                headers.SetValue((string)entry.Key, (string)entry.Value);
        }

        public Request(string method, string uri, byte[] bytes) : this(method, uri)
        {
            this.bytes = bytes;
        }

        public string Text { set { bytes = value != null ? HttpWire.encoding.GetBytes(value) : null; } }
        public byte[] Bytes { set { bytes = value; } }

        public float progress
        {
            get
            {
                Response current = response ?? reading;
                return current != null ? current.progress : 0f;
            }
        }

        public Coroutine Send(Action<Request> callback)
        {
            completedCallback = callback;
            return Send();
        }

        public Coroutine Send()
        {
            Start();
            return HttpTaskHost.Instance.RunCoroutine(Completion());
        }

        public void Start()
        {
            isDone = false;
            if (timeout > 0f)
                HttpTaskHost.Instance.RunCoroutine(TimeOut());
            threadPool.Enqueue(Run);
        }

        IEnumerator Completion()
        {
            while (!isDone)
                yield return null;
            if (completedCallback != null)
                completedCallback(this);
        }

        // Closing the connection ends the worker's blocked read; whatever it
        // finds afterwards is dropped, as the request is done.
        IEnumerator TimeOut()
        {
            yield return new WaitForSeconds(timeout);
            HttpConnection blocked = ExpireNow();
            if (blocked != null)
                blocked.Dispose();
        }

        HttpConnection ExpireNow()
        {
            lock (finishLock)
            {
                if (isDone)
                    return null;
                exception = new TimeoutException(kTimeoutMessage);
                response = null;
                isDone = true;
                HttpConnection blocked = activeConnection;
                activeConnection = null;
                return blocked;
            }
        }

        // False when the request already ended (timed out): the caller then
        // owns whatever it was going to publish.
        bool Finish(Response result, Exception error, HttpConnection upgraded)
        {
            lock (finishLock)
            {
                activeConnection = null;
                if (isDone)
                    return false;
                response = result;
                exception = error;
                upgradedConnection = upgraded;
                isDone = true;
                return true;
            }
        }

        // Registers the connection the worker is about to block on, or closes
        // it at once when the request already ended.
        void Track(HttpConnection connection)
        {
            bool ended;
            lock (finishLock)
            {
                ended = isDone;
                if (!ended)
                    activeConnection = connection;
            }
            if (ended)
                connection.Dispose();
        }

        public void Run()
        {
            Response result = null;
            Exception error = null;
            HttpConnection connection = null;
            HttpConnection upgraded = null;
            try
            {
                Exception lastFailure = null;
                int attempt = 0;
                while (true)
                {
                    if (attempt >= maximumRetryCount)
                    {
                        // Failed reads end with the last of their errors; a budget
                        // spent on redirects is an error of its own.
                        error = lastFailure ?? new HttpException("The request made no attempt.");
                        result = null;
                        break;
                    }
                    AddHeaders();
                    Uri viaProxy = ProxyFor(uri);
                    bool secure = uri.Scheme.ToLowerInvariant() == "https";
                    connection = Connect(viaProxy, secure);
                    WriteTo(connection.stream, viaProxy != null && !secure);
                    Response answer = new Response(this);
                    reading = answer;
                    try
                    {
                        answer.ReadFromStream(connection.stream, outputStream);
                    }
                    catch (HttpException failure)
                    {
                        lastFailure = failure;
                        connection.Dispose();
                        connection = null;
                        ++attempt;
                        continue;
                    }
                    result = answer;
                    if (enableCookies)
                        StoreCookies(answer);

                    int status = answer.status;
                    if ((status == 301 || status == 302 || status == 307) && answer.headers.Contains("Location"))
                    {
                        Redirect(answer.headers.FirstValue("Location"), status != 307);
                        connection.Dispose();
                        connection = null;
                        ++attempt;
                        lastFailure = new HttpException("The redirects used up the attempt budget.");
                        continue;
                    }
                    if (status == 101)
                        upgraded = connection;
                    break;
                }
                if (upgraded == null && connection != null)
                    connection.Dispose();
                connection = null;
                if (error == null && useCache && result != null)
                {
                    string etag = result.headers.FirstValue("ETag");
                    if (etag.Length > 0)
                    {
                        lock (etags)
                            etags[CacheKey(uri)] = etag;
                    }
                }
            }
            catch (Exception failure)
            {
                error = failure;
                result = null;
                upgraded = null;
                if (connection != null)
                    connection.Dispose();
            }
            if (!Finish(result, error, upgraded) && upgraded != null)
                upgraded.Dispose();
        }

        // Every Location is resolved against the current URI. A 301 or 302
        // turns the request into a body-less GET; credentials stay with their
        // origin and never go from https to http.
        void Redirect(string location, bool toGet)
        {
            Uri next = new Uri(uri, location);
            string scheme = next.Scheme.ToLowerInvariant();
            if (scheme != "http" && scheme != "https")
                throw new HttpException("A redirect leads to a scheme other than http or https.");
            if (!SameOrigin(uri, next))
                headers.RemoveAll("Authorization");
            if (toGet)
            {
                method = "GET";
                bytes = null;
                headers.RemoveAll("Content-Length");
            }
            uri = next;
        }

        static bool SameOrigin(Uri a, Uri b)
        {
            return a.Scheme.ToLowerInvariant() == b.Scheme.ToLowerInvariant()
                && a.Host.ToLowerInvariant() == b.Host.ToLowerInvariant() && a.Port == b.Port;
        }

        // The absolute URI without user information: what the library keeps
        // and what a proxy sees.
        static string CacheKey(Uri target)
        {
            return target.GetComponents(UriComponents.HttpRequestUrl, UriFormat.UriEscaped);
        }

        void StoreCookies(Response answer)
        {
            foreach (string value in answer.headers.Values("Set-Cookie"))
            {
                try
                {
                    cookies.SetCookies(uri, value);
                }
                catch (CookieException)
                {
                    // A bad cookie is dropped; the others stand.
                }
            }
        }

        // The library's own proxy, else the platform's; null for a direct
        // connection (also when asking the platform fails).
        static Uri ProxyFor(Uri target)
        {
            if (proxy != null)
                return proxy;
            try
            {
                IWebProxy platform = WebRequest.DefaultWebProxy;
                if (platform == null || platform.IsBypassed(target))
                    return null;
                Uri answer = platform.GetProxy(target);
                return answer == null || answer == target ? null : answer;
            }
            catch (Exception)
            {
                return null;
            }
        }

        // Cookie and If-None-Match belong to one URI: they are taken off and
        // set again for the current one before every attempt.
        public void AddHeaders()
        {
            headers.RemoveAll("If-None-Match");
            headers.RemoveAll("Cookie");
            if (useCache)
            {
                string etag;
                bool found;
                lock (etags)
                    found = etags.TryGetValue(CacheKey(uri), out etag);
                if (found)
                    headers.SetValue("If-None-Match", etag);
            }
            string host = uri.Host;
            if (uri.Port != 80 && uri.Port != 443)
                host += ":" + uri.Port.ToString(CultureInfo.InvariantCulture);
            headers.SetValue("Host", host);
            if (!headers.Contains("User-Agent"))
                headers.AppendValue("User-Agent", kUserAgent);
            if (acceptGzip)
                headers.SetValue("Accept-Encoding", "gzip");
            if (enableCookies && uri != null)
            {
                string cookie = cookies.GetCookieHeader(uri);
                if (!string.IsNullOrEmpty(cookie))
                    headers.SetValue("Cookie", cookie);
            }
        }

        // Through a proxy, https goes through a CONNECT tunnel and TLS is
        // checked against the origin: nothing of it travels in clear text.
        HttpConnection Connect(Uri viaProxy, bool secure)
        {
            if (viaProxy == null)
                return Connect(uri.Host, uri.Port, secure);
            HttpConnection connection = Connect(viaProxy.Host, viaProxy.Port, false);
            if (secure)
            {
                OpenTunnel(connection.stream, uri.Host, uri.Port);
                connection.stream = Secure(connection.stream, uri.Host);
            }
            return connection;
        }

        public HttpConnection Connect(string host, int port, bool secure)
        {
            HttpConnection connection = new HttpConnection();
            connection.host = host;
            connection.port = port;
            connection.connector = new SocketConnector();
            connection.stream = connection.connector.GetStream();
            Track(connection);
            connection.connector.Connect(host, port);
            if (secure)
                connection.stream = Secure(connection.stream, host);
            return connection;
        }

        static void OpenTunnel(Stream stream, string host, int port)
        {
            string authority = host + ":" + port.ToString(CultureInfo.InvariantCulture);
            byte[] head = HttpWire.encoding.GetBytes("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
            stream.Write(head, 0, head.Length);
            string[] parts = HttpWire.ReadLine(stream).Split(' ');
            int status;
            if (parts.Length < 2 || !int.TryParse(parts[1], NumberStyles.Integer, CultureInfo.InvariantCulture, out status))
                throw new HttpException("The proxy's answer to CONNECT has no status.");
            HttpWire.ReadHeaders(stream, new HttpHeaders());
            if (status < 200 || status > 299)
                throw new WebException("The proxy refused the tunnel with status " + status.ToString(CultureInfo.InvariantCulture) + ".");
        }

        // The runtime's chain, name and date checks, with nothing to turn them
        // off: an explicit callback so that a process-wide one is not asked.
        static Stream Secure(Stream stream, string host)
        {
            SslStream secure = new SslStream(stream, false, AcceptOnlyValid);
            secure.AuthenticateAsClient(host);
            return secure;
        }

        static bool AcceptOnlyValid(object sender, X509Certificate certificate, X509Chain chain, SslPolicyErrors errors)
        {
            return errors == SslPolicyErrors.None;
        }

        public void WriteTo(Stream stream)
        {
            WriteTo(stream, proxy != null);
        }

        // The head goes out in one write, the body in blocks that report the
        // upload's progress.
        void WriteTo(Stream stream, bool absoluteForm)
        {
            uploadProgress = 0f;
            MemoryStream head = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(head);
            string target = absoluteForm ? CacheKey(uri) : uri.PathAndQuery;
            writer.Write(HttpWire.encoding.GetBytes(method.ToUpperInvariant() + " " + target + " " + protocol));
            writer.Write(HttpWire.EOL);
            // The URI keeps user information escaped; the credentials are the
            // plain text ("p%40ss" is the password "p@ss").
            if (!string.IsNullOrEmpty(uri.UserInfo) && !headers.Contains("Authorization"))
                headers.SetValue("Authorization", "Basic " + Convert.ToBase64String(HttpWire.encoding.GetBytes(Uri.UnescapeDataString(uri.UserInfo))));
            if (!headers.Contains("Accept"))
                headers.AppendValue("Accept", "*/*");
            if (bytes != null && bytes.Length > 0)
                headers.SetValue("Content-Length", bytes.Length.ToString(CultureInfo.InvariantCulture));
            else
                headers.RemoveAll("Content-Length");
            headers.Write(writer);
            writer.Write(HttpWire.EOL);
            writer.Flush();
            stream.Write(head.GetBuffer(), 0, (int)head.Length);
            if (bytes != null && bytes.Length > 0)
            {
                for (int offset = 0; offset < bytes.Length; offset += kUploadBlock)
                {
                    int block = Math.Min(kUploadBlock, bytes.Length - offset);
                    stream.Write(bytes, offset, block);
                    uploadProgress += (float)block / bytes.Length;
                }
            }
            stream.Flush();
            uploadProgress = 1f;
        }

        // Server side: the target must be a path ("@host/x" would change the
        // host once glued to the base).
        public static Request ParseRequestLine(string baseUri, string line)
        {
            string[] parts = line.Split(' ');
            if (parts.Length != 3 || parts[2] != "HTTP/1.1" || !parts[1].StartsWith("/", StringComparison.Ordinal))
                return null;
            Request request = new Request();
            request.method = parts[0].ToUpperInvariant();
            request.uri = new Uri(baseUri + parts[1]);
            request.response = new Response(request);
            return request;
        }

        public static Request ReadRequest(string baseUri, Stream stream)
        {
            Request request = ParseRequestLine(baseUri, HttpWire.ReadLine(stream));
            if (request == null)
                return null;
            HttpWire.ReadHeaders(stream, request.headers);
            MemoryStream body = new MemoryStream();
            float ignored = 0f;
            if (request.headers.FirstValue("Transfer-Encoding").ToLowerInvariant() == "chunked")
            {
                HttpWire.ReadChunked(stream, body, ref ignored, Response.maximumBodyLength);
                HttpWire.ReadHeaders(stream, request.headers);
            }
            else
            {
                HttpWire.ReadBody(stream, body, request.headers, true, ref ignored, Response.maximumBodyLength);
            }
            request.bytes = body.ToArray();
            return request;
        }
    }
}
