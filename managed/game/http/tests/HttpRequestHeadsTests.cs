// The embedded server's waiting room read directly: requests made whole in
// the same wait are all taken, one per call, without waiting for more bytes.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Net;
using System.Net.Sockets;
using System.Text;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class HttpRequestHeadsTests
    {
        // The second client sends its whole request in the same wait as the
        // first and then nothing more: it is taken at the next call, not as
        // late at its deadline. With its side shut after the request, it is
        // still taken, not dropped as a client that left.
        [TestCase(false)]
        [TestCase(true)]
        public void RequestsMadeWholeTogetherAreEachTaken(bool shutAfterRequest)
        {
            using (Socket listener = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
            {
                listener.Bind(new IPEndPoint(IPAddress.Loopback, 0));
                listener.Listen(8);
                int port = ((IPEndPoint)listener.LocalEndPoint).Port;
                List<Socket> clients = new List<Socket>();
                try
                {
                    for (int i = 0; i < 2; ++i)
                    {
                        Socket client = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
                        client.Connect(IPAddress.Loopback, port);
                        clients.Add(client);
                    }
                    HttpRequestHeads heads = new HttpRequestHeads();
                    bool sent = false;
                    Stopwatch bound = Stopwatch.StartNew();
                    // Called before each wait: once both are waiting, both
                    // requests are sent before the next one.
                    Func<bool> listening = () => {
                        if (!sent && heads.WaitingCount == 2)
                        {
                            foreach (Socket client in clients)
                            {
                                client.Send(Encoding.ASCII.GetBytes("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
                                if (shutAfterRequest)
                                    client.Shutdown(SocketShutdown.Send);
                            }
                            sent = true;
                        }
                        return bound.ElapsedMilliseconds < 20000; // a failure bound only
                    };
                    for (int taken = 0; taken < 2; ++taken)
                    {
                        HttpRequestHeads.Arrival arrival = heads.Next(listener, listening, 60000, 60000, a => true);
                        Assert.IsNotNull(arrival, "request " + taken + " was not taken");
                        Assert.IsFalse(arrival.timedOut, "request " + taken + " was taken as late");
                        Assert.IsTrue(arrival.headLength > 0, "request " + taken);
                        arrival.socket.Close();
                    }
                    Assert.IsTrue(sent);
                }
                finally
                {
                    foreach (Socket client in clients)
                        client.Close();
                }
            }
        }
    }
}
