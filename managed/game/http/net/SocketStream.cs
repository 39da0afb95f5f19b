// A stream over a connected socket whose blocking reads and writes go through
// the socket's asynchronous operations and a wait on a per-call event, so that
// a reader and a writer thread can share one stream. Each wait is bounded by
// the stream's read or write time-out; one that runs out closes the socket.
using System;
using System.IO;
using System.Net.Sockets;
using System.Threading;

namespace HTTP
{
    public class SocketStream : Stream
    {
        const string kNoSocket = "The socket stream has no socket.";
        const string kDisposed = "The socket stream is closed.";

        const string kTimedOut = "The socket operation timed out.";

        // The time-out in milliseconds that new streams and connects start
        // with (the platform web request's own default); Timeout.Infinite
        // waits for ever. A silent peer holds a worker no longer than this.
        public static int defaultTimeout = 100000;

        Socket socket;
        readonly int access;
        readonly bool ownsSocket;
        volatile bool disposed;
        int readTimeout = defaultTimeout;
        int writeTimeout = defaultTimeout;

        public SocketStream(Socket socket) : this(socket, 3, false) {}
        public SocketStream(Socket socket, bool owns) : this(socket, 3, owns) {}
        public SocketStream(Socket socket, int access) : this(socket, access, false) {}
        public SocketStream(Socket socket, int access, bool owns)
        {
            this.socket = socket;
            this.access = access;
            ownsSocket = owns;
        }

        public override bool CanRead { get { return (access & 1) != 0; } }
        public override bool CanWrite { get { return (access & 2) != 0; } }
        public override bool CanSeek { get { return false; } }
        public override bool CanTimeout { get { return true; } }
        // Milliseconds, more than 0, or Timeout.Infinite.
        public override int ReadTimeout
        {
            get { return readTimeout; }
            set { readTimeout = CheckTimeout(value); }
        }
        public override int WriteTimeout
        {
            get { return writeTimeout; }
            set { writeTimeout = CheckTimeout(value); }
        }

        internal static bool IsTimeout(int value) { return value > 0 || value == Timeout.Infinite; }

        internal static int CheckTimeout(int value)
        {
            if (!IsTimeout(value))
                throw new ArgumentOutOfRangeException("value", "A time-out is more than 0 milliseconds or infinite.");
            return value;
        }

        internal static IOException TimedOut()
        {
            return new IOException(kTimedOut, new SocketException((int)SocketError.TimedOut));
        }

        public override long Length { get { throw new NotSupportedException(); } }
        public override long Position
        {
            get { throw new NotSupportedException(); }
            set { throw new NotSupportedException(); }
        }
        public override long Seek(long offset, SeekOrigin origin) { throw new NotSupportedException(); }
        public override void SetLength(long value) { throw new NotSupportedException(); }
        public override void Flush() {}

        public override int Read(byte[] buffer, int offset, int count)
        {
            return Transfer(buffer, offset, count, false);
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            Check(buffer, offset, count);
            int done = 0;
            // A send may take part of the range; the rest follows.
            while (done < count)
                done += Transfer(buffer, offset + done, count - done, true);
        }

        public override IAsyncResult BeginRead(byte[] buffer, int offset, int count, AsyncCallback callback, object state)
        {
            Check(buffer, offset, count);
            return socket.BeginReceive(buffer, offset, count, SocketFlags.None, callback, state);
        }
        public override int EndRead(IAsyncResult result) { CheckOpen(); return socket.EndReceive(result); }
        public override IAsyncResult BeginWrite(byte[] buffer, int offset, int count, AsyncCallback callback, object state)
        {
            Check(buffer, offset, count);
            return socket.BeginSend(buffer, offset, count, SocketFlags.None, callback, state);
        }
        public override void EndWrite(IAsyncResult result) { CheckOpen(); socket.EndSend(result); }

        protected override void Dispose(bool disposing)
        {
            if (disposed)
                return;
            disposed = true;
            base.Dispose(disposing);
            if (ownsSocket && socket != null)
                socket.Close();
        }

        void CheckOpen()
        {
            if (disposed)
                throw new ObjectDisposedException(GetType().Name, kDisposed);
            if (socket == null)
                throw new IOException(kNoSocket);
        }

        void Check(byte[] buffer, int offset, int count)
        {
            CheckOpen();
            if (buffer == null)
                throw new ArgumentNullException("buffer");
            if (offset < 0 || offset > buffer.Length)
                throw new ArgumentOutOfRangeException("offset");
            if (count < 0 || offset + count > buffer.Length)
                throw new ArgumentOutOfRangeException("count");
        }

        int Transfer(byte[] buffer, int offset, int count, bool send)
        {
            Check(buffer, offset, count);
            // Bytes that have arrived already are taken at once: a round trip
            // through the I/O thread per block made bulk reads several times
            // slower than the socket itself.
            if (!send && count > 0 && socket.Available > 0)
            {
                SocketError status;
                int got = socket.Receive(buffer, offset, count, SocketFlags.None, out status);
                if (status == SocketError.Success)
                    return got;
                if (status != SocketError.WouldBlock)
                    throw new IOException("The socket operation failed.", new SocketException((int)status));
            }
            using (ManualResetEvent completed = new ManualResetEvent(false))
            using (SocketAsyncEventArgs operation = new SocketAsyncEventArgs())
            {
                operation.SetBuffer(buffer, offset, count);
                operation.Completed += (sender, args) => completed.Set();
                bool pending = send ? socket.SendAsync(operation) : socket.ReceiveAsync(operation);
                if (pending && !completed.WaitOne(send ? writeTimeout : readTimeout))
                {
                    // An operation cannot be cancelled alone: closing the
                    // socket ends it, and the connection, whose state is
                    // unknown after a part of a transfer, with it.
                    socket.Close();
                    completed.WaitOne();
                    throw TimedOut();
                }
                // A connection closed under a waiting read (a time-out, a
                // dispose) ends it with an error rather than with a clean end.
                if (operation.SocketError != SocketError.Success)
                    throw new IOException("The socket operation failed.", new SocketException((int)operation.SocketError));
                return operation.BytesTransferred;
            }
        }
    }
}
