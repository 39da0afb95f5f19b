// The library's TCP connector and socket stream against listeners made here:
// a closed peer, a refused port, "localhost" reaching an IPv4-only listener,
// and the stream's argument and state checks.
using System;
using System.Collections.Generic;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class ConnectorTests
    {
        // A loopback listener on a port of the system's choosing.
        static TcpListener Listen(out int port)
        {
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            port = ((IPEndPoint)listener.LocalEndpoint).Port;
            return listener;
        }

        [Test]
        public void ReadingFromAPeerThatClosedGivesZeroAndWritesArrive()
        {
            int port;
            TcpListener listener = Listen(out port);
            byte[] received = new byte[5];
            Thread peer = new Thread(() => {
                using (Socket accepted = listener.AcceptSocket())
                {
                    int got = 0;
                    while (got < received.Length)
                        got += accepted.Receive(received, got, received.Length - got, SocketFlags.None);
                    accepted.Send(new byte[] { 42 });
                    accepted.Shutdown(SocketShutdown.Both);
                }
            });
            peer.Start();
            using (SocketConnector connector = new SocketConnector("127.0.0.1", port))
            {
                Assert.IsTrue(connector.Connected);
                SocketStream stream = connector.GetStream();
                stream.Write(new byte[] { 1, 2, 3, 4, 5 }, 0, 5);
                byte[] buffer = new byte[8];
                Assert.AreEqual(1, stream.Read(buffer, 0, 8));
                Assert.AreEqual(42, buffer[0]);
                Assert.AreEqual(0, stream.Read(buffer, 0, 8), "the end of the stream");
            }
            peer.Join();
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3, 4, 5 }, received);
            listener.Stop();
        }

        // The request's time-out relies on it: closing the connection from
        // another thread ends a read that waits on a silent peer.
        [Test]
        public void DisposingTheConnectorEndsABlockedRead()
        {
            int port;
            TcpListener listener = Listen(out port);
            SocketConnector connector = new SocketConnector("127.0.0.1", port);
            Socket silent = listener.AcceptSocket();
            Exception ended = null;
            bool returned = false;
            Thread reader = new Thread(() => {
                try
                {
                    connector.GetStream().Read(new byte[16], 0, 16);
                    returned = true;
                }
                catch (Exception error)
                {
                    ended = error;
                }
            });
            reader.Start();
            Thread.Sleep(100);
            connector.Dispose();
            reader.Join(); // the dispose ends the read
            Assert.IsTrue(returned || ended is IOException || ended is ObjectDisposedException, ended != null ? ended.ToString() : "");
            silent.Close();
            listener.Stop();
        }

        // A peer that accepts and then neither sends nor reads: a read waits
        // for data, a write for room in the full buffers, each until the
        // stream's time-out, which closes the socket.
        [TestCase("read")]
        [TestCase("write")]
        public void ASilentPeerEndsAnOperationAtTheTimeOut(string operation)
        {
            int port;
            TcpListener listener = Listen(out port);
            using (SocketConnector connector = new SocketConnector("127.0.0.1", port))
            using (Socket silent = listener.AcceptSocket())
            {
                SocketStream stream = connector.GetStream();
                stream.ReadTimeout = 300;
                stream.WriteTimeout = 300;
                byte[] block = new byte[1 << 20];
                Exception error = null;
                DateTime start = DateTime.UtcNow;
                Thread worker = new Thread(() => {
                    try
                    {
                        if (operation == "read")
                            stream.Read(block, 0, block.Length);
                        else
                            for (int i = 0; i < 1024; ++i)
                                stream.Write(block, 0, block.Length);
                    }
                    catch (Exception failure)
                    {
                        error = failure;
                    }
                });
                worker.Start();
                // However loaded the machine: an operation the time-out never
                // ends hangs the test, which the suite's own limit ends.
                worker.Join();
                double seconds = (DateTime.UtcNow - start).TotalSeconds;
                Assert.IsInstanceOf<IOException>(error);
                Assert.AreEqual(SocketError.TimedOut, ((SocketException)error.InnerException).SocketErrorCode);
                Assert.GreaterOrEqual(seconds, 0.25);
                Assert.Throws<ObjectDisposedException>(() => stream.Read(block, 0, 1), "the socket is closed");
            }
            listener.Stop();
        }

        // A listener whose backlog is full drops further handshakes (Linux),
        // so a connect to it waits: until the connector's time-out.
        [Test]
        public void AConnectThatIsNeverAnsweredEndsAtTheTimeOut()
        {
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start(1);
            int port = ((IPEndPoint)listener.LocalEndpoint).Port;
            List<Socket> queued = new List<Socket>();
            for (int i = 0; i < 8; ++i)
            {
                Socket filler = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
                filler.Blocking = false;
                try { filler.Connect(IPAddress.Loopback, port); } catch (SocketException) {}
                queued.Add(filler);
            }
            Thread.Sleep(200);
            SocketConnector connector = new SocketConnector();
            connector.ConnectTimeout = 300;
            Exception error = null;
            Thread connecting = new Thread(() => {
                try { connector.Connect(IPAddress.Loopback, port); }
                catch (Exception failure) { error = failure; }
            });
            DateTime start = DateTime.UtcNow;
            connecting.Start();
            // A connect the time-out never ends hangs the test, which the
            // suite's own limit ends: no time limit of its own on a loaded machine.
            connecting.Join();
            double seconds = (DateTime.UtcNow - start).TotalSeconds;
            connector.Dispose();
            foreach (Socket filler in queued)
                filler.Close();
            listener.Stop();
            Assert.IsInstanceOf<SocketException>(error);
            Assert.AreEqual(SocketError.TimedOut, ((SocketException)error).SocketErrorCode);
            Assert.GreaterOrEqual(seconds, 0.25);
        }

        [Test]
        public void StreamsAndConnectsStartWithTheDefaultTimeOut()
        {
            Assert.Greater(SocketStream.defaultTimeout, 0);
            using (Socket socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
            {
                SocketStream stream = new SocketStream(socket);
                Assert.AreEqual(SocketStream.defaultTimeout, stream.ReadTimeout);
                Assert.AreEqual(SocketStream.defaultTimeout, stream.WriteTimeout);
                stream.ReadTimeout = Timeout.Infinite;
                Assert.Throws<ArgumentOutOfRangeException>(() => stream.WriteTimeout = 0);
            }
            using (SocketConnector connector = new SocketConnector())
                Assert.AreEqual(SocketStream.defaultTimeout, connector.ConnectTimeout);
        }

        [Test]
        public void ARefusedPortRaisesTheSocketErrorWithItsCode()
        {
            int port;
            TcpListener listener = Listen(out port);
            listener.Stop();
            SocketException error = Assert.Throws<SocketException>(() => new SocketConnector("127.0.0.1", port));
            Assert.AreEqual(SocketError.ConnectionRefused, error.SocketErrorCode);
        }

        // "localhost" may resolve to ::1 first; the IPv4 socket takes the
        // first IPv4 address.
        [Test]
        public void LocalhostReachesAListenerOn127001Only()
        {
            int port;
            TcpListener listener = Listen(out port);
            using (SocketConnector connector = new SocketConnector("localhost", port))
            {
                Assert.IsTrue(connector.Connected);
                Assert.AreEqual(IPAddress.Loopback, ((IPEndPoint)connector.RemoteEndPoint).Address);
                listener.AcceptSocket().Close();
            }
            listener.Stop();
        }

        [TestCase("null buffer", typeof(ArgumentNullException))]
        [TestCase("negative offset", typeof(ArgumentOutOfRangeException))]
        [TestCase("offset past the end", typeof(ArgumentOutOfRangeException))]
        [TestCase("negative count", typeof(ArgumentOutOfRangeException))]
        [TestCase("range past the end", typeof(ArgumentOutOfRangeException))]
        [TestCase("closed stream", typeof(ObjectDisposedException))]
        [TestCase("no socket", typeof(IOException))]
        [TestCase("length", typeof(NotSupportedException))]
        [TestCase("seek", typeof(NotSupportedException))]
        public void StreamChecks(string call, Type expected)
        {
            Socket socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
            SocketStream stream = new SocketStream(call == "no socket" ? null : socket, true);
            byte[] buffer = new byte[4];
            if (call == "closed stream")
            {
                stream.Close();
                stream.Close();    // a second close does nothing
            }
            TestDelegate operation;
            switch (call)
            {
            case "null buffer": operation = () => stream.Read(null, 0, 1); break;
            case "negative offset": operation = () => stream.Read(buffer, -1, 1); break;
            case "offset past the end": operation = () => stream.Write(buffer, 5, 0); break;
            case "negative count": operation = () => stream.Read(buffer, 0, -1); break;
            case "range past the end": operation = () => stream.Write(buffer, 2, 3); break;
            case "length": operation = () => { long unused = stream.Length; }; break;
            case "seek": operation = () => stream.Seek(0, SeekOrigin.Begin); break;
            default: operation = () => stream.Read(buffer, 0, 1); break;
            }
            Assert.Throws(expected, operation);
            socket.Close();
        }

        [TestCase(1, true, false)]
        [TestCase(2, false, true)]
        [TestCase(3, true, true)]
        public void AccessFlags(int access, bool canRead, bool canWrite)
        {
            using (Socket socket = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
            {
                SocketStream stream = new SocketStream(socket, access);
                Assert.AreEqual(canRead, stream.CanRead);
                Assert.AreEqual(canWrite, stream.CanWrite);
                Assert.IsFalse(stream.CanSeek);
            }
        }
    }
}
