// The exception the engine raises for its own errors in scripts, and three
// sibling kinds that scripts may raise themselves (the engine never does).
// Every kind carries E_POINTER as its HResult, whichever constructor made it;
// an exception rebuilt from serialized data keeps the HResult it was saved with.
using System;
using System.Runtime.Serialization;

namespace QortaEngine
{
    internal static class QortaExceptionDefaults
    {
        internal const int kHResult = unchecked((int)0x80004003);
        internal const string kMessage = "A Qorta Runtime error occurred!";
    }

    [Serializable]
    public class QortaException : SystemException
    {
        public QortaException() : base(QortaExceptionDefaults.kMessage) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaException(string message) : base(message) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaException(string message, Exception innerException) : base(message, innerException) { HResult = QortaExceptionDefaults.kHResult; }
        protected QortaException(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }

    [Serializable]
    public class QortaExceptionKindB : SystemException
    {
        public QortaExceptionKindB() : base(QortaExceptionDefaults.kMessage) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaExceptionKindB(string message) : base(message) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaExceptionKindB(string message, Exception innerException) : base(message, innerException) { HResult = QortaExceptionDefaults.kHResult; }
        protected QortaExceptionKindB(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }

    [Serializable]
    public class QortaExceptionKindC : SystemException
    {
        public QortaExceptionKindC() : base(QortaExceptionDefaults.kMessage) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaExceptionKindC(string message) : base(message) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaExceptionKindC(string message, Exception innerException) : base(message, innerException) { HResult = QortaExceptionDefaults.kHResult; }
        protected QortaExceptionKindC(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }

    [Serializable]
    public class QortaExceptionKindD : SystemException
    {
        public QortaExceptionKindD() : base(QortaExceptionDefaults.kMessage) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaExceptionKindD(string message) : base(message) { HResult = QortaExceptionDefaults.kHResult; }
        public QortaExceptionKindD(string message, Exception innerException) : base(message, innerException) { HResult = QortaExceptionDefaults.kHResult; }
        protected QortaExceptionKindD(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }
}
