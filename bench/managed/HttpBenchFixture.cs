// The managed bodies of the HTTP benchmark: a loopback server that answers
// every connection with the same body, a fetch of it through HTTP.Request, and
// a plain socket read of the same bytes for comparison.
using System;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using HTTP;

namespace HttpBench
{
    public static class Fixture
    {

        // Serves body-size bytes (a pattern) to every connection until the
        // process ends; returns the port.
        public static int StartServer(int size)
        {
            byte[] body = new byte[size];
            for (int i = 0; i < size; ++i)
                body[i] = (byte)(i * 31 + 7);
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            Thread accept = new Thread(() => Serve(listener, body));
            accept.IsBackground = true;
            accept.Start();
            return ((IPEndPoint)listener.LocalEndpoint).Port;
        }

        static void Serve(TcpListener listener, byte[] body)
        {
            while (true)
            {
                Socket client = listener.AcceptSocket();
                Thread answer = new Thread(() => Answer(client, body));
                answer.IsBackground = true;
                answer.Start();
            }
        }

        static void Answer(Socket client, byte[] body)
        {
            try
            {
                // The request's head ends with an empty line.
                byte[] buffer = new byte[8192];
                string head = "";
                while (!head.Contains("\r\n\r\n"))
                {
                    int read = client.Receive(buffer);
                    if (read == 0)
                        return;
                    head += Encoding.ASCII.GetString(buffer, 0, read);
                }
                client.Send(Encoding.ASCII.GetBytes("HTTP/1.1 200 OK\r\nContent-Length: " + body.Length + "\r\n\r\n"));
                client.Send(body);
                client.Shutdown(SocketShutdown.Send);
            }
            catch (SocketException)
            {
            }
            finally
            {
                client.Close();
            }
        }

        // Collects the last pass's bodies, so that no pass pays for another's.
        public static int Collect(int unused)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return 0;
        }

        // The body's length through the library, -1 on failure.
        public static int FetchWithRequest(int port)
        {
            Request request = new Request("GET", "http://127.0.0.1:" + port + "/body");
            request.Start();
            SpinWait wait = new SpinWait();
            while (!request.isDone)
                wait.SpinOnce();
            if (request.exception != null || request.response == null || request.response.bytes == null)
                return -1;
            return request.response.bytes.Length;
        }

        // The same bytes read straight off a socket: the head, then the body
        // received directly into an array of its announced length.
        public static int FetchRaw(int port)
        {
            using (Socket socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
            {
                socket.Connect(IPAddress.Loopback, port);
                socket.Send(Encoding.ASCII.GetBytes("GET /body HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
                byte[] one = new byte[1];
                StringBuilder head = new StringBuilder();
                while (head.Length < 4 || head.ToString(head.Length - 4, 4) != "\r\n\r\n")
                {
                    if (socket.Receive(one) == 0)
                        return -1;
                    head.Append((char)one[0]);
                }
                string text = head.ToString();
                int at = text.IndexOf("Content-Length: ") + 16;
                int length = int.Parse(text.Substring(at, text.IndexOf('\r', at) - at));
                byte[] payload = new byte[length];
                int got = 0, read;
                while (got < length && (read = socket.Receive(payload, got, length - got, SocketFlags.None)) > 0)
                    got += read;
                return got;
            }
        }
    }
}
