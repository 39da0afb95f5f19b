// Routes exceptions that escape managed threads to the engine's log; on the
// main thread the process then ends, as a device game does.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    internal static class UnhandledExceptionHandler
    {
        static bool registered;

        static void RegisterUECatcher()
        {
            if (registered)
                return;
            registered = true;
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            Exception exception = args.ExceptionObject as Exception;
            if (exception == null)
                return;
            string message;
            string stackTrace;
            StackTraceUtility.ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            Console.WriteLine("Unhandled Exception: " + message + "\n" + stackTrace);
            NativeUnhandledExceptionHandler();
        }

        // Ends the process at once on the main thread; returns on any other.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void NativeUnhandledExceptionHandler();
    }
}
