// One message of the log console, stamped with the UTC time it was recorded.
using System;

namespace QorExtensions
{
    public class ConsoleMessage
    {
        public readonly ConsoleMessageType type;
        public readonly DateTime timestamp;
        public readonly string text;

        public ConsoleMessage(ConsoleMessageType type, string text)
        {
            this.type = type;
            this.timestamp = DateTime.UtcNow;
            this.text = text;
        }
    }
}
