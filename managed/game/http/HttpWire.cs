// The bytes on the wire: lines, header blocks, length-delimited, read-to-close
// and chunked bodies, and a whole response written out. Every reader is
// bounded: lines, header counts and in-memory bodies have limits of their own.
using System;
using System.Globalization;
using System.IO;
using System.Text;

namespace HTTP
{
    public static class HttpWire
    {
        public static readonly byte[] EOL;
        public static readonly Encoding encoding;

        public const int kMaximumLineLength = 64 * 1024;
        public const int kMaximumHeaderLines = 1000;
        // Bulk bodies move in large blocks: each block is one socket read.
        const int kBlockSize = 64 * 1024;
        const string kBodyCutShort = "The connection ended before the body's announced length.";

        static HttpWire()
        {
            EOL = new byte[] { 13, 10 };
            encoding = new UTF8Encoding(false, false);
        }

        public static string ReadLine(Stream stream)
        {
            MemoryStream line = new MemoryStream();
            while (true)
            {
                int b = stream.ReadByte();
                if (b == -1)
                    throw new HttpException("The connection ended inside a line.");
                if (b == 10)
                    break;
                // The CR before the LF is not counted.
                if (line.Length > kMaximumLineLength)
                    throw new HttpException("A line is longer than 64 KiB.");
                line.WriteByte((byte)b);
            }
            return encoding.GetString(line.GetBuffer(), 0, (int)line.Length).Trim();
        }

        // Null for the empty line that ends a header block, and for a line
        // without a colon.
        public static string[] ReadKeyValue(Stream stream)
        {
            string line = ReadLine(stream);
            if (line.Length == 0)
                return null;
            int colon = line.IndexOf(':');
            if (colon < 0)
                return null;
            return new string[] { line.Substring(0, colon).Trim(), line.Substring(colon + 1).Trim() };
        }

        public static void ReadHeaders(Stream stream, HttpHeaders headers)
        {
            int lines = 0;
            string[] pair;
            while ((pair = ReadKeyValue(stream)) != null)
            {
                if (++lines > kMaximumHeaderLines)
                    throw new HttpException("The header block has more than 1000 lines.");
                headers.AppendValue(pair[0], pair[1]);
            }
        }

        public static void ReadBody(Stream input, Stream output, HttpHeaders headers, bool strict, ref float progress)
        {
            ReadBody(input, output, headers, strict, ref progress, long.MaxValue);
        }

        // limit bounds what reaches output; past it the body fails.
        public static void ReadBody(Stream input, Stream output, HttpHeaders headers, bool strict, ref float progress, long limit)
        {
            int length;
            if (int.TryParse(headers.FirstValue("Content-Length"), NumberStyles.Integer, CultureInfo.InvariantCulture, out length))
            {
                if (length > limit)
                    throw new HttpException("The body is larger than the allowed maximum.");
                int remaining = length;
                byte[] block = new byte[kBlockSize];
                while (remaining > 0)
                {
                    int read = input.Read(block, 0, Math.Min(block.Length, remaining));
                    if (read == 0)
                        throw new HttpException(kBodyCutShort);
                    output.Write(block, 0, read);
                    remaining -= read;
                    progress = Clamp01(1f - (float)remaining / length);
                }
                return;
            }
            if (!strict)
                CopyToEnd(input, output, limit);
            progress = 1f;
        }

        // A length-delimited body read straight into its final array. A
        // connection that ends before the announced length is an error: what
        // arrived is not the body.
        public static void ReadBodyInto(Stream input, byte[] target, ref float progress)
        {
            int got = 0;
            while (got < target.Length)
            {
                int read = input.Read(target, got, Math.Min(kBlockSize, target.Length - got));
                if (read == 0)
                    throw new HttpException(kBodyCutShort);
                got += read;
                progress = Clamp01((float)got / target.Length);
            }
            if (target.Length == 0)
                progress = 1f;
        }

        public static void ReadChunked(Stream input, Stream output, ref float progress)
        {
            ReadChunked(input, output, ref progress, long.MaxValue);
        }

        public static void ReadChunked(Stream input, Stream output, ref float progress, long limit)
        {
            byte[] block = new byte[kBlockSize];
            long total = 0;
            while (true)
            {
                // The whole line is the size: an extension is a format error.
                int size = int.Parse(ReadLine(input), NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture);
                if (size < 0)
                    throw new HttpException("A chunk has a negative size.");
                if (size == 0)
                    return;
                total += size;
                if (total > limit)
                    throw new HttpException("The body is larger than the allowed maximum.");
                int copied = 0;
                while (copied < size)
                {
                    progress = Clamp01((float)copied / size);
                    int read = input.Read(block, 0, Math.Min(block.Length, size - copied));
                    if (read == 0)
                        throw new HttpException("The connection ended inside a chunk.");
                    output.Write(block, 0, read);
                    copied += read;
                }
                progress = 1f;
                // The data must end where its size says: anything but CR LF
                // there means the size and the data disagree.
                if (input.ReadByte() != 13 || input.ReadByte() != 10)
                    throw new HttpException("A chunk's data is not followed by CR LF.");
            }
        }

        public static void WriteResponse(Stream stream, int status, string reason, HttpHeaders headers, byte[] body)
        {
            if (body == null)
                body = new byte[0];
            WriteResponseHead(stream, status, reason, headers, body.Length);
            stream.Write(body, 0, body.Length);
            stream.Flush();
        }

        // The status line and headers of an answer whose body has that length.
        public static void WriteResponseHead(Stream stream, int status, string reason, HttpHeaders headers, int bodyLength)
        {
            BinaryWriter writer = new BinaryWriter(stream);
            writer.Write(encoding.GetBytes("HTTP/1.1 " + status.ToString(CultureInfo.InvariantCulture) + " " + reason));
            writer.Write(EOL);
            headers.SetValue("Content-Length", bodyLength.ToString(CultureInfo.InvariantCulture));
            headers.Write(writer);
            writer.Write(EOL);
            writer.Flush();
        }

        static void CopyToEnd(Stream input, Stream output, long limit)
        {
            byte[] block = new byte[kBlockSize];
            long total = 0;
            int read;
            while ((read = input.Read(block, 0, block.Length)) > 0)
            {
                total += read;
                if (total > limit)
                    throw new HttpException("The body is larger than the allowed maximum.");
                output.Write(block, 0, read);
            }
        }

        static float Clamp01(float value) { return value < 0f ? 0f : value > 1f ? 1f : value; }
    }
}
