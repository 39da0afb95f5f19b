// The HTTP library's error for protocol faults: what the wire helpers and the
// response reader raise, and what ends a request whose attempts all failed.
using System;

namespace HTTP
{
    public class HttpException : Exception
    {
        public HttpException(string message) : base(message) {}
    }
}
