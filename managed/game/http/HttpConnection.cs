// One open connection of a request: the TCP connector and the stream the
// exchange runs over (the connector's own, or the TLS layer's data stream).
using System;
using System.IO;
using System.Threading;

namespace HTTP
{
    public class HttpConnection : IDisposable
    {
        public string host;
        public SocketConnector connector;
        public Stream stream;
        public int port;
        int disposed;

        // Safe from any thread and more than once: the time-out closes a
        // connection that a worker is blocked on.
        public void Dispose()
        {
            if (Interlocked.Exchange(ref disposed, 1) != 0)
                return;
            try
            {
                if (stream != null)
                    stream.Close();
            }
            catch (Exception)
            {
                // A TLS layer may fail to say goodbye over a dead socket.
            }
            if (connector != null)
                connector.Dispose();
        }
    }
}
