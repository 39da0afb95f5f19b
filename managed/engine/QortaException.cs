// The exception the engine raises for its own errors in scripts.
using System;

namespace QortaEngine
{
    [Serializable]
    public class QortaException : SystemException
    {
        public QortaException() : base("A Qorta Runtime error occurred!") {}
        public QortaException(string message) : base(message) {}
        public QortaException(string message, Exception innerException) : base(message, innerException) {}
    }
}
