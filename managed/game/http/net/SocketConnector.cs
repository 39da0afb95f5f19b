// An IPv4 TCP connection made through the socket's asynchronous connect,
// blocking the calling worker until it completes or its time-out runs out,
// with its socket stream.
using System;
using System.Net;
using System.Net.Sockets;
using System.Threading;

namespace HTTP
{
    public class SocketConnector : IDisposable
    {
        readonly AutoResetEvent connectSignal = new AutoResetEvent(false);
        SocketStream stream;
        EndPoint remoteEndPoint;
        Socket socket;
        volatile bool connecting;
        int disposed;
        int connectTimeout = SocketStream.defaultTimeout;

        public SocketConnector() { Initialise(AddressFamily.InterNetwork); }
        public SocketConnector(EndPoint endPoint) : this() { Connect(endPoint); }
        public SocketConnector(string host, int port) : this() { Connect(host, port); }

        void Initialise(AddressFamily family)
        {
            socket = new Socket(family, SocketType.Stream, ProtocolType.Tcp);
            stream = new SocketStream(socket);
        }

        // The socket is IPv4: the first IPv4 address of the name is taken
        // ("localhost" may resolve to ::1 first).
        public void Connect(string host, int port)
        {
            if (host == null)
                throw new ArgumentNullException("host");
            IPAddress[] addresses = Dns.GetHostAddresses(host);
            foreach (IPAddress address in addresses)
            {
                if (address.AddressFamily == AddressFamily.InterNetwork)
                {
                    Connect(address, port);
                    return;
                }
            }
            throw new SocketException((int)SocketError.HostNotFound);
        }

        public void Connect(IPAddress address, int port) { Connect(new IPEndPoint(address, port)); }

        public void Connect(EndPoint endPoint)
        {
            if (endPoint == null)
                throw new ArgumentNullException("endPoint");
            remoteEndPoint = endPoint;
            using (SocketAsyncEventArgs operation = new SocketAsyncEventArgs())
            {
                operation.RemoteEndPoint = endPoint;
                operation.Completed += (sender, args) => {
                    connecting = false;
                    connectSignal.Set();
                };
                connecting = true;
                if (socket.ConnectAsync(operation) && !connectSignal.WaitOne(connectTimeout))
                {
                    // Closing the socket is the only way to end the attempt.
                    socket.Close();
                    connectSignal.WaitOne();
                    connecting = false;
                    throw new SocketException((int)SocketError.TimedOut);
                }
                connecting = false;
                if (operation.SocketError != SocketError.Success)
                    throw new SocketException((int)operation.SocketError);
            }
        }

        // Milliseconds, more than 0, or Timeout.Infinite; from the streams'
        // default.
        public int ConnectTimeout
        {
            get { return connectTimeout; }
            set { connectTimeout = SocketStream.CheckTimeout(value); }
        }

        public bool Connected { get { return socket != null && socket.Connected; } }
        public bool Connecting { get { return connecting; } }
        public EndPoint RemoteEndPoint { get { return remoteEndPoint; } }
        public SocketStream GetStream() { return stream; }

        // May run on another thread than the one blocked in a read: that read
        // then ends with an error.
        public void Dispose()
        {
            if (Interlocked.Exchange(ref disposed, 1) != 0)
                return;
            stream.Close();
            try
            {
                socket.Shutdown(SocketShutdown.Both);
            }
            catch (SocketException)
            {
                // Never connected, or the peer is gone already.
            }
            catch (ObjectDisposedException)
            {
            }
            socket.Close();
        }
    }
}
