// Managed side of the HTTP response target: the input is what a server (or
// anything answering on its port) sends back, read by the client's response
// reader into memory, into an output stream, and for a HEAD request. The
// reader may refuse it only with its own errors: HttpException, a chunk size
// that does not parse (FormatException, OverflowException) or a gzip body
// that does not decode. Anything else escapes to the native side, which aborts.
using System;
using System.Collections.Generic;
using System.IO;
using HTTP;

namespace Fuzz
{
    public static class HttpResponseFuzz
    {
        static List<byte[]> s_Seeds;

        public static int Prepare()
        {
            // Bodies announced larger than this are refused before their array
            // is made, which keeps one input's memory small.
            Response.maximumBodyLength = 1 << 20;
            return 1;
        }

        // The number of the reads that refused the input.
        public static int Read(byte[] bytes)
        {
            return Outcome(bytes, "GET", false) + Outcome(bytes, "GET", true) + Outcome(bytes, "HEAD", false);
        }

        static int Outcome(byte[] bytes, string method, bool toOutput)
        {
            try
            {
                Response response = new Response(new Request(method, "http://127.0.0.1/"));
                using (MemoryStream output = toOutput ? new MemoryStream() : null)
                    response.ReadFromStream(new MemoryStream(bytes, false), output);
                return 0;
            }
            catch (HttpException) { return 1; }
            catch (FormatException) { return 1; }
            catch (OverflowException) { return 1; }
            catch (InvalidDataException) { return 1; }
            // The runtime's gzip decoder reports corrupt data as a plain I/O error.
            catch (IOException e) when (e.GetType() == typeof(IOException)) { return 1; }
        }

        // ---- the seed corpus: answers the client's own response writer makes

        public static int SeedCount()
        {
            if (s_Seeds == null)
                s_Seeds = MakeSeeds();
            return s_Seeds.Count;
        }

        public static byte[] Seed(int index) { return s_Seeds[index]; }

        static List<byte[]> MakeSeeds()
        {
            List<byte[]> seeds = new List<byte[]>();
            seeds.Add(Answer(200, "OK", new HttpHeaders(), HttpWire.encoding.GetBytes("hello")));
            seeds.Add(Answer(204, "No Content", new HttpHeaders(), null));
            HttpHeaders gzip = new HttpHeaders();
            gzip.SetValue("Content-Encoding", "gzip");
            seeds.Add(Answer(200, "OK", gzip, Gzip(HttpWire.encoding.GetBytes("packed body, packed body"))));
            HttpHeaders cookie = new HttpHeaders();
            cookie.SetValue("Set-Cookie", "a=1; Path=/");
            cookie.SetValue("ETag", "\"v1\"");
            seeds.Add(Answer(301, "Moved Permanently", cookie, null));
            // Chunked and read-to-close bodies: the writer only frames by length.
            seeds.Add(HttpWire.encoding.GetBytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Trailer: 1\r\n\r\n"));
            seeds.Add(HttpWire.encoding.GetBytes("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the connection closes"));
            return seeds;
        }

        static byte[] Answer(int status, string reason, HttpHeaders headers, byte[] body)
        {
            using (MemoryStream stream = new MemoryStream())
            {
                HttpWire.WriteResponse(stream, status, reason, headers, body);
                return stream.ToArray();
            }
        }

        static byte[] Gzip(byte[] bytes)
        {
            using (MemoryStream packed = new MemoryStream())
            {
                using (System.IO.Compression.GZipStream gzip = new System.IO.Compression.GZipStream(packed, System.IO.Compression.CompressionMode.Compress, true))
                    gzip.Write(bytes, 0, bytes.Length);
                return packed.ToArray();
            }
        }
    }
}
