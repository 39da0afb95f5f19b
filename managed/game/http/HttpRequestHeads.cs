// The embedded server's waiting room: accepted connections whose requests
// (head, then body) are still arriving. Their bytes are read as they come,
// from all of them at once, so that a silent or slow client never holds up
// the one whose request is whole; a connection that sends nothing within the
// first-byte deadline is closed, and one with no whole request within the
// request deadline comes back to be answered as late.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Net.Sockets;

namespace HTTP
{
    public class HttpRequestHeads
    {
        // Finds the empty line that ends a head (or a trailer), byte by byte;
        // a CR before an LF does not count.
        public struct BlockEnd
        {
            int newlines;

            // `atLineStart`: the block may be that empty line alone (a trailer).
            public BlockEnd(bool atLineStart) { newlines = atLineStart ? 1 : 0; }

            public bool Feed(byte b)
            {
                if (b == 10)
                    return ++newlines == 2;
                if (b != 13)
                    newlines = 0;
                return false;
            }
        }

        // One accepted connection and what it sent so far.
        public class Arrival
        {
            public Socket socket;
            public long acceptedAt;
            public MemoryStream bytes = new MemoryStream();
            public int headLength;       // bytes up to the head's empty line; 0 while it is not whole
            public bool tooLarge;        // no empty line within the head limit
            public bool timedOut;        // no whole request within the request deadline
            // Set by the caller's check once the head is whole: what it made
            // of the request, and whether it needs more bytes first.
            public object request;
            public int refused;
            public long awaited;         // bytes the request needs in all, when known (0: not known)
            public bool whole;
            BlockEnd end = new BlockEnd(false);

            // Scans from `from`: true once the head is whole or too large.
            public bool Scan(long from)
            {
                byte[] data = bytes.GetBuffer();
                for (long i = from; i < bytes.Length; ++i)
                {
                    if (end.Feed(data[i]))
                    {
                        headLength = (int)i + 1;
                        return true;
                    }
                    if (i + 1 > HttpServer.kMaximumHeadBytes)
                    {
                        tooLarge = true;
                        return true;
                    }
                }
                return false;
            }
        }

        // Beyond this many waiting connections the oldest is closed.
        public const int kMaximumWaiting = 64;
        // The longest one wait for readiness lasts, so that a closed listener is seen.
        const int kLongestWaitMilliseconds = 200;

        readonly List<Arrival> waiting = new List<Arrival>();
        readonly Stopwatch clock = Stopwatch.StartNew();
        readonly byte[] block = new byte[64 * 1024];

        public long Now { get { return clock.ElapsedMilliseconds; } }
        public int WaitingCount { get { return waiting.Count; } }

        // The next connection whose request is whole (as `check` finds once
        // its head is, or its head is too large) or too late, taken out of the
        // room; null once `listening` says the listener is gone.
        public Arrival Next(Socket listener, Func<bool> listening, int firstByteMilliseconds, int requestMilliseconds,
                            Func<Arrival, bool> check)
        {
            while (true)
            {
                if (!listening())
                    return null;
                // A whole request is taken before anything more is read: its
                // client may already have shut its side, and nothing more
                // would make its socket readable again.
                for (int i = 0; i < waiting.Count; ++i)
                {
                    if (waiting[i].whole)
                    {
                        Arrival whole = waiting[i];
                        waiting.RemoveAt(i);
                        return whole;
                    }
                }
                ArrayList readable = new ArrayList();
                readable.Add(listener);
                foreach (Arrival arrival in waiting)
                    readable.Add(arrival.socket);
                try
                {
                    Socket.Select(readable, null, null, WaitMicroseconds(firstByteMilliseconds, requestMilliseconds));
                }
                catch (Exception)
                {
                    // The listener was closed under the wait.
                    return null;
                }
                if (readable.Contains(listener) && !Accept(listener))
                    return null;
                // Every request these reads made whole is marked, not only
                // the first: the others are taken at the next calls.
                bool anyWhole = false;
                for (int i = 0; i < waiting.Count; ++i)
                {
                    Arrival arrival = waiting[i];
                    if (!readable.Contains(arrival.socket))
                        continue;
                    if (!Receive(arrival))
                    {
                        Drop(i--);
                        continue;
                    }
                    if (arrival.headLength > 0 || arrival.tooLarge)
                        arrival.whole = check(arrival);
                    anyWhole = anyWhole || arrival.whole;
                }
                if (anyWhole)
                    continue;
                Arrival late = Expire(firstByteMilliseconds, requestMilliseconds);
                if (late != null)
                    return late;
            }
        }

        // Closes every waiting connection (the server stops).
        public void Clear()
        {
            while (waiting.Count > 0)
                Drop(waiting.Count - 1);
        }

        int WaitMicroseconds(int firstByteMilliseconds, int requestMilliseconds)
        {
            long wait = kLongestWaitMilliseconds;
            long now = Now;
            foreach (Arrival arrival in waiting)
            {
                long deadline = arrival.acceptedAt + (arrival.bytes.Length == 0 ? Math.Min(firstByteMilliseconds, requestMilliseconds) : requestMilliseconds);
                wait = Math.Min(wait, Math.Max(0, deadline - now));
            }
            return (int)wait * 1000 + 1;
        }

        // False once the listener is closed. A client that left between the
        // wait and the accept is no error: the listener does not block.
        bool Accept(Socket listener)
        {
            Socket client;
            try
            {
                listener.Blocking = false;
                client = listener.Accept();
                client.Blocking = true;
            }
            catch (SocketException error)
            {
                return error.SocketErrorCode == SocketError.WouldBlock;
            }
            catch (Exception)
            {
                return false;
            }
            if (waiting.Count >= kMaximumWaiting)
                Drop(0);
            Arrival arrival = new Arrival();
            arrival.socket = client;
            arrival.acceptedAt = Now;
            waiting.Add(arrival);
            return true;
        }

        // False when the client left (or its socket failed).
        bool Receive(Arrival arrival)
        {
            int read;
            try
            {
                read = arrival.socket.Receive(block, 0, block.Length, SocketFlags.None);
            }
            catch (Exception)
            {
                return false;
            }
            if (read <= 0)
                return false;
            long from = arrival.bytes.Length;
            arrival.bytes.Write(block, 0, read);
            arrival.Scan(from);
            return true;
        }

        // Closes the silent connections; the first one that sent part of a
        // head and ran out of time comes back, to be answered.
        Arrival Expire(int firstByteMilliseconds, int requestMilliseconds)
        {
            long now = Now;
            for (int i = 0; i < waiting.Count; ++i)
            {
                Arrival arrival = waiting[i];
                if (arrival.bytes.Length == 0 && now - arrival.acceptedAt >= Math.Min(firstByteMilliseconds, requestMilliseconds))
                {
                    Drop(i--);
                }
                else if (now - arrival.acceptedAt >= requestMilliseconds)
                {
                    waiting.RemoveAt(i);
                    arrival.timedOut = true;
                    return arrival;
                }
            }
            return null;
        }

        void Drop(int index)
        {
            Socket socket = waiting[index].socket;
            waiting.RemoveAt(index);
            try { socket.Close(); } catch (Exception) {}
        }
    }
}
