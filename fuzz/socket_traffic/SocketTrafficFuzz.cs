// Managed side of the socket traffic target: the input is read as a run of
// WebSocket frames, as a Socket.IO message text and as a request to the
// embedded server. None of them may throw: the frame reader ends at a close or
// at the end of the bytes, the message parser falls back to defaults and the
// server answers a bad request with a status.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using HTTP;
using HTTP.SocketIO;

namespace Fuzz
{
    public static class SocketTrafficFuzz
    {
        static List<byte[]> s_Seeds;

        public static int Prepare()
        {
            // Keeps one input's memory small; longer messages are refused
            // before their array is made.
            WebSocket.maximumMessageLength = 1 << 20;
            return 1;
        }

        public static int Read(byte[] bytes)
        {
            new WebSocket().ReadFrames(new MemoryStream(bytes, false));
            SocketIOMessage.Parse(Encoding.UTF8.GetString(bytes)).ToString();
            Request request = new Request();
            return HttpServer.ReadClient("http://127.0.0.1:8080", new MemoryStream(bytes, false), 1 << 16, ref request);
        }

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
            seeds.Add(Join(WebSocket.BuildFrame(WebSocket.kOpText, Encoding.UTF8.GetBytes("5:::{\"name\":\"chat\",\"args\":[\"hi\"]}")),
                           WebSocket.BuildFrame(WebSocket.kOpBinary, new byte[300]),
                           WebSocket.BuildFrame(WebSocket.kOpPing, Encoding.UTF8.GetBytes("abc")),
                           WebSocket.BuildFrame(WebSocket.kOpClose, new byte[] { 3, 232, (byte)'b', (byte)'y', (byte)'e' })));
            // Server frames are unmasked; a message in three fragments.
            seeds.Add(new byte[] { 0x01, 0x03, (byte)'o', (byte)'n', (byte)'e', 0x00, 0x01, (byte)' ', 0x80, 0x03, (byte)'t', (byte)'w', (byte)'o', 0x88, 0x00 });
            seeds.Add(WebSocket.BuildFrame(WebSocket.kOpText, new byte[70000]));
            // A ping too long for a control frame, then a fragmented one.
            seeds.Add(Join(new byte[] { 0x89, 126, 0, 200 }, new byte[200], new byte[] { 0x09, 0x01, (byte)'a' }));
            seeds.Add(Encoding.UTF8.GetBytes(new SocketIOMessage { type = 5, id = 7, ack = true, data = "{\"name\":\"x\",\"args\":[]}" }.ToString()));
            seeds.Add(Encoding.UTF8.GetBytes("POST /a?b=c HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello"));
            seeds.Add(Encoding.UTF8.GetBytes("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"));
            return seeds;
        }

        static byte[] Join(params byte[][] parts)
        {
            MemoryStream joined = new MemoryStream();
            foreach (byte[] part in parts)
                joined.Write(part, 0, part.Length);
            return joined.ToArray();
        }
    }
}
