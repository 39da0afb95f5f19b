// What the server answered to one request: status line, headers and the body,
// read from the connection (length, chunked or read-to-close, gzip decoded)
// into memory or into the request's output stream. The embedded server fills
// the same class the other way round.
using System;
using System.Globalization;
using System.IO;
using System.IO.Compression;

namespace HTTP
{
    public class Response
    {
        // The largest body kept in memory (after gzip decoding); larger ones
        // fail the request. Bodies copied to an output stream are not bounded.
        public static long maximumBodyLength = 256L * 1024 * 1024;

        const int kReadBlock = 1024;

        public string protocol;
        public HttpHeaders headers;
        public Request request;
        public byte[] bytes;
        public string message;
        public float progress;
        public int status = -1;

        public Response(Request request)
        {
            headers = new HttpHeaders();
            this.request = request;
        }

        public byte[] Bytes
        {
            get { return bytes; }
            set { bytes = value; }
        }

        public string Text
        {
            get { return HttpWire.encoding.GetString(bytes); }
            set { bytes = HttpWire.encoding.GetBytes(value); }
        }

        public void ReadFromStream(Stream stream, Stream output)
        {
            progress = 0f;
            if (stream == null)
                throw new HttpException("The response has no stream to read.");
            string[] parts = HttpWire.ReadLine(stream).Split(' ');
            status = -1;
            if (parts.Length < 2)
                throw new HttpException("The status line has no status.");
            if (!int.TryParse(parts[1], NumberStyles.Integer, CultureInfo.InvariantCulture, out status))
            {
                status = -1;
                throw new HttpException("The status in the status line is not a number.");
            }
            message = parts.Length > 2 ? string.Join(" ", parts, 2, parts.Length - 2) : "";
            protocol = parts[0];
            HttpWire.ReadHeaders(stream, headers);

            if (status == 101 || status == 204 || status == 304
                || (request != null && request.method != null && request.method.ToLowerInvariant() == "head"))
            {
                progress = 1f;
                return;
            }

            bool chunked = headers.FirstValue("Transfer-Encoding").ToLowerInvariant() == "chunked";
            long limit = output != null ? long.MaxValue : maximumBodyLength;
            bool gzip = headers.FirstValue("Content-Encoding").ToLowerInvariant() == "gzip";
            int length;
            if (!chunked && output == null
                && int.TryParse(headers.FirstValue("Content-Length"), NumberStyles.Integer, CultureInfo.InvariantCulture, out length)
                && length >= 0)
            {
                // The announced length is read straight into the body's array.
                if (length > maximumBodyLength)
                    throw new HttpException("The body is larger than the allowed maximum.");
                byte[] received = new byte[length];
                HttpWire.ReadBodyInto(stream, received, ref progress);
                bytes = gzip ? Gunzip(received, received.Length) : received;
                return;
            }
            Stream target = output ?? new MemoryStream();
            if (chunked)
            {
                HttpWire.ReadChunked(stream, target, ref progress, limit);
                ReadTrailer(stream);
            }
            else
            {
                HttpWire.ReadBody(stream, target, headers, false, ref progress, limit);
            }
            if (output != null)
                return;

            MemoryStream body = (MemoryStream)target;
            if (gzip)
                bytes = Gunzip(body.GetBuffer(), (int)body.Length);
            else
                bytes = body.ToArray();
            body.Close();
        }

        // The fields after a chunked body join the headers, except cookies: a
        // trailer arrives after the body and no other client takes cookies
        // from it, so a peer that appends one is not obeyed.
        void ReadTrailer(Stream stream)
        {
            HttpHeaders trailer = new HttpHeaders();
            HttpWire.ReadHeaders(stream, trailer);
            foreach (string name in trailer.Names)
            {
                if (string.Equals(name, "Set-Cookie", StringComparison.OrdinalIgnoreCase))
                    continue;
                foreach (string value in trailer.Values(name))
                    headers.AppendValue(name, value);
            }
        }

        // The decompressor stops quietly where a cut body ends: the member's
        // trailer tells a whole body from a cut one.
        static byte[] Gunzip(byte[] packed, int length)
        {
            byte[] decoded;
            using (Stream unpacking = new GZipStream(new MemoryStream(packed, 0, length), CompressionMode.Decompress))
                decoded = ReadAll(unpacking);
            GzipTrailer.Check(packed, length, decoded);
            return decoded;
        }

        // The array grows geometrically and is trimmed once at the end (growing
        // it by each block would copy the body over and over); a decoded body
        // may not pass the in-memory maximum either.
        static byte[] ReadAll(Stream source)
        {
            byte[] buffer = new byte[kReadBlock * 64];
            long length = 0;
            while (true)
            {
                if (length == buffer.Length)
                {
                    // A maximum set past what an array holds must not turn
                    // into a body silently cut at the array's limit.
                    if (length > maximumBodyLength || length >= int.MaxValue - 64)
                        throw new HttpException("The body is larger than the allowed maximum.");
                    long grown = Math.Min(buffer.Length * 2L, maximumBodyLength + 1);
                    Array.Resize(ref buffer, (int)Math.Min(Math.Max(grown, length + 1), int.MaxValue - 64));
                }
                int read = source.Read(buffer, (int)length, buffer.Length - (int)length);
                if (read == 0)
                    break;
                length += read;
            }
            if (length > maximumBodyLength)
                throw new HttpException("The body is larger than the allowed maximum.");
            if (length != buffer.Length)
                Array.Resize(ref buffer, (int)length);
            return buffer;
        }
    }
}
