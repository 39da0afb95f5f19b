// Exception text and stack traces as the engine's log shows them: one frame a
// line, "Namespace.Class:Method (arguments) (at file:line)", paths relative to
// the project. The scripting bridge finds this class and its methods by name.
using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace QortaEngine
{
    public static class StackTraceUtility
    {
        static string projectFolder = "";

        const string kLineEnd = "\n";
        const string kNamespaceSeparator = ".";
        const string kMemberSeparator = ":";
        const string kParametersOpen = " (";
        const string kParameterSeparator = ", ";
        const string kClose = ")";
        const string kAtFileOpen = " (at ";
        const string kMessageSeparator = ": ";
        const string kRethrow = "Rethrow as ";
        const string kLoggingClassName = "Debug";
        const string kLoggingClassNamespace = "QortaEngine";
        const string kNullException = "ExtractStringFromExceptionInternal called with null exception";
        const string kNotAnException = "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception";

        // Raw runtime traces: what marks a frame, its IL offset and its file.
        const string kUnmanagedFrame = "at (wrapper managed-to-native)";
        const string kEditorEntry = "QortaEditor.EditorGUIUtility:RenderGameViewCameras";
        const string kInternalWrapper = "at (wrapper";
        const string kClosingBracket = "]";
        const string kFramePrefix = "at ";
        const string kOffsetOpen = "[0x";
        const string kNoFile = "  in <filename unknown>:0";
        const string kFileMarker = "  in ";
        static readonly string[] kInternalFrames =
        {
            "QortaEngine.ScriptCompiledCall.", "System.Reflection.MonoMethod.InternalInvoke", "QortaEngine.SetupCoroutine.",
        };
        static readonly string[] kSystemPrefixes =
        {
            "System.", "Mono.", "Microsoft.", "QortaEngine.", "QortaEngineInternal.", "QortaEditor.",
        };

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        static bool IsSystemStacktraceType(object name)
        {
            string text = (string)name;
            foreach (string prefix in kSystemPrefixes)
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            return false;
        }

        public static string ExtractStringFromException(object exception)
        {
            string message = "";
            string stackTrace = "";
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kLineEnd + stackTrace;
        }

        // The message of the innermost exception; the trace lists its frames
        // first, each outer exception introduced by a rethrow line.
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            if (exceptionObject == null)
                throw new ArgumentException(kNullException);
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException(kNotAnException);

            StringBuilder builder = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string trace = "";
            for (Exception walk = exception; walk != null; walk = walk.InnerException)
            {
                string own = walk.StackTrace ?? "";
                trace = trace.Length == 0 ? own : own + kLineEnd + trace;
                string line = walk.GetType().Name;
                if (walk.Message != null && walk.Message.Trim().Length > 0)
                    line = line + kMessageSeparator + walk.Message;
                message = line;
                if (walk.InnerException != null)
                    trace = kRethrow + line + kLineEnd + trace;
            }
            builder.Append(trace + kLineEnd);
            builder.Append(ExtractFormattedStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            string[] lines = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; ++i)
                lines[i] = lines[i].Trim();
            for (int i = 0; i < lines.Length; ++i)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith(kUnmanagedFrame, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(kEditorEntry, StringComparison.Ordinal))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && IsSystemStacktraceType(line))
                {
                    if (IsSystemStacktraceType(lines[i + 1]))
                        continue;
                    int at = line.IndexOf(kAtFileOpen, StringComparison.Ordinal);
                    if (at != -1)
                        line = line.Substring(0, at);
                }
                if (IsInternalFrame(line))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(kInternalWrapper, StringComparison.Ordinal)
                    && line.EndsWith(kClosingBracket, StringComparison.Ordinal))
                    continue;
                if (line.StartsWith(kFramePrefix, StringComparison.Ordinal))
                    line = line.Remove(0, kFramePrefix.Length);
                int offset = line.IndexOf(kOffsetOpen, StringComparison.Ordinal);
                int close = offset != -1 ? line.IndexOf(kClosingBracket, offset, StringComparison.Ordinal) : -1;
                if (offset != -1 && close != -1)
                    line = line.Remove(offset, close - offset + 1);
                line = WithoutModuleId(line).Replace(kNoFile, "");
                // An empty folder would match everywhere (and the class library refuses it).
                if (projectFolder.Length > 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');
                int marker = line.LastIndexOf(kFileMarker, StringComparison.Ordinal);
                if (marker != -1)
                {
                    line = line.Remove(marker, kFileMarker.Length);
                    line = line.Insert(marker, kAtFileOpen);
                    line = line.Insert(line.Length, kClose);
                }
                builder.Append(line + kLineEnd);
            }
            return builder.ToString();
        }

        static bool IsInternalFrame(string line)
        {
            foreach (string frame in kInternalFrames)
                if (line.IndexOf(frame, StringComparison.Ordinal) != -1)
                    return true;
            return false;
        }

        // This runtime names a frame without file information by its module id
        // ("<32 hex digits>") where older runtimes wrote "<filename unknown>".
        static string WithoutModuleId(string line)
        {
            int open = line.LastIndexOf("  in <", StringComparison.Ordinal);
            if (open == -1)
                return line;
            int start = open + 6;
            int end = line.IndexOf('>', start);
            if (end - start != 32)
                return line;
            for (int i = start; i < end; ++i)
            {
                char c = line[i];
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                    return line;
            }
            return line.Substring(0, start) + "filename unknown" + line.Substring(end);
        }

        internal static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; ++i)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                string ns = type.Namespace;
                if (!string.IsNullOrEmpty(ns))
                {
                    builder.Append(ns);
                    builder.Append(kNamespaceSeparator);
                }
                builder.Append(type.Name);
                builder.Append(kMemberSeparator);
                builder.Append(method.Name);
                builder.Append(kParametersOpen);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; ++p)
                {
                    if (p > 0)
                        builder.Append(kParameterSeparator);
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(kClose);
                string fileName = frame.GetFileName();
                if (fileName != null && !(type.Name == kLoggingClassName && type.Namespace == kLoggingClassNamespace))
                {
                    builder.Append(kAtFileOpen);
                    if (projectFolder.Length > 0 && fileName.StartsWith(projectFolder, StringComparison.Ordinal))
                        fileName = fileName.Substring(projectFolder.Length);
                    builder.Append(fileName);
                    builder.Append(kMemberSeparator);
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(kClose);
                }
                builder.Append(kLineEnd);
            }
            return builder.ToString();
        }
    }
}
