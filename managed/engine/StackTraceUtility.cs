// Exception text and stack traces as the engine's log shows them: one frame a
// line, "Class:Method (arguments) (at file:line)", paths relative to the project.
using System;
using System.Diagnostics;
using System.Text;

namespace QortaEngine
{
    public static class StackTraceUtility
    {
        static string projectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            return PostprocessStacktrace(new StackTrace(1, true).ToString(), true);
        }

        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");

            StringBuilder trace = new StringBuilder();
            message = "";
            for (Exception walk = exception; walk != null; walk = walk.InnerException)
            {
                string text = string.IsNullOrEmpty(walk.Message) ? walk.GetType().Name : walk.GetType().Name + ": " + walk.Message;
                if (walk == exception)
                    message = text;
                else
                    trace.Append("Rethrow as ").Append(text).Append('\n');
                if (walk.StackTrace != null)
                    trace.Append(walk.StackTrace).Append('\n');
            }
            stackTrace = trace.ToString();
        }

        // The update lists' own frame, where a script's throw in Update is caught.
        static bool IsUpdateDispatchFrame(string line)
        {
            return line.StartsWith("QortaEngine.ScriptCompiledCall.");
        }

        internal static string PostprocessStacktrace(string trace, bool stripEngineInternalInformation)
        {
            if (trace == null)
                return "";
            StringBuilder output = new StringBuilder();
            foreach (string rawLine in trace.Split('\n'))
            {
                string line = rawLine.Trim();
                if (line.Length == 0)
                    continue;
                if (line.StartsWith("at "))
                    line = line.Substring(3);
                if (stripEngineInternalInformation && (line.StartsWith("(wrapper") || IsUpdateDispatchFrame(line)))
                    continue;
                int offset = line.IndexOf(" [0x");
                if (offset >= 0)
                {
                    int close = line.IndexOf(']', offset);
                    line = line.Remove(offset, close > offset ? close - offset + 1 : line.Length - offset);
                }
                int place = line.LastIndexOf(" in ");
                if (place >= 0)
                {
                    string location = line.Substring(place + 4).Replace('\\', '/');
                    line = line.Substring(0, place);
                    if (location.StartsWith("<"))
                        location = "";
                    else if (projectFolder.Length > 0 && location.StartsWith(projectFolder))
                        location = location.Substring(projectFolder.Length);
                    if (location.Length > 0)
                        line += " (at " + location + ")";
                }
                output.Append(line).Append('\n');
            }
            return output.ToString();
        }
    }
}
