// The running player as a whole: quitting, level loads (replacing or
// additive, now or in the background), facts about the platform and its
// folders, the frame-rate target, URLs, user authorization, calls into the
// hosting page, and the one script log handler that hears every engine
// message.
using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace QortaEngine
{
    // As the log handler sees a message.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    }

    public sealed class Application
    {
        public delegate void ScriptLogHandler(string condition, string stackTrace, LogType type);

        // The one handler; the engine is told whenever it comes or goes.
        static volatile ScriptLogHandler s_LogCallback;

        // Texts of the page call: each one a valid script literal there.
        const string kNullText = "null";
        const string kArgumentSeparator = ",";
        const string kListOpen = "[";
        const string kListClose = "]";
        const string kQuoteCharacterText = "\"\\\"\"";

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Quit();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelQuit();
        // 0 ends the process at once, 1 reports a fatal error, 2 aborts.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CommitSuicide(int mode);
        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isWebPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DontDestroyOnLoad(Object target);

        // --- levels
        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Null (with an error logged) for a level the build does not hold.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);

        // The plain loads finish in the next frame.
        public static void LoadLevelAsyncByIndex(int index) { LoadLevelAsync(null, index, false, true); }
        public static void LoadLevelAsyncByName(string name) { LoadLevelAsync(name, -1, false, true); }
        public static void LoadLevelAdditiveByIndex(int index) { LoadLevelAsync(null, index, true, true); }
        public static void LoadLevelAdditiveByName(string name) { LoadLevelAsync(name, -1, true, true); }
        public static AsyncOperation LoadLevelInBackgroundByIndex(int index) { return LoadLevelAsync(null, index, false, false); }
        public static AsyncOperation LoadLevelInBackgroundByName(string name) { return LoadLevelAsync(name, -1, false, false); }
        public static AsyncOperation LoadLevelAdditiveInBackgroundByIndex(int index) { return LoadLevelAsync(null, index, true, false); }
        public static AsyncOperation LoadLevelAdditiveInBackgroundByName(string name) { return LoadLevelAsync(name, -1, true, false); }

        // Every level is local here: names stream completely, indices within the build.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetStreamProgressForLevelByName(string levelName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetStreamProgressForLevel(int levelIndex);
        public static float GetStreamProgressForLevel(string levelName) { return GetStreamProgressForLevelByName(levelName); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool CanStreamedLevelBeLoadedByName(string levelName);
        public static bool CanStreamedLevelBeLoaded(string levelName) { return CanStreamedLevelBeLoadedByName(levelName); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        // --- platform, folders and versions
        static bool PlatformIn(params int[] codes) { return Array.IndexOf(codes, platform) >= 0; }
        public static bool platformInFirstGroup { get { return PlatformIn(8, 11, 21, 22, 23); } }
        public static bool platformInSecondGroup { get { return PlatformIn(9, 10, 25, 27); } }
        public static bool isNotEditor { get { return !isEditor; } }

        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static string absoluteUrlAlias { get { return absoluteURL; } }
        public static extern string qortaVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetBuildQortaVersion();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetNumericQortaVersion(string version);
        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int systemLanguage { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // 0 not reachable, 1 over the carrier's network, 2 over the local network.
        public static extern int internetReachability { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // --- screenshots: the next frame, as a PNG in the documents folder;
        // a superSize of 2 or more renders it that many times larger
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CaptureScreenshot(string filename, int superSize);
        public static void CaptureScreenshotDefault(string filename) { CaptureScreenshot(filename, 0); }
        // Where the latest request for the name stands, for the kits' screenshot
        // routines: 0 not captured (never asked, refused, replaced, or no present
        // step here to capture it), 1 waiting for the frame, 2 being written,
        // 3 written, 4 failed.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetScreenshotState_Internal(string filename);

        // --- user authorization (camera 1, microphone 2)
        // Asks the system for the modes not yet answered; the operation is done
        // once every answer came in (null operation while another request waits).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AsyncOperation RequestUserAuthorization(int mode);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HasUserAuthorization(int mode);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetUserAuthorizationRequestMode_Internal();
        public static void ReplyToUserAuthorizationRequest(bool reply) { ReplyToUserAuthorizationRequest(reply, false); }
        public static int userAuthorizationMode { get { return GetUserAuthorizationRequestMode_Internal(); } }

        // Through the shell, which opens only the schemes it knows.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void OpenURL(string url);

        // --- calls into the hosting page (this player only logs them)
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExternalCall(string script);

        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(BuildInvocationForArguments(functionName, args));
        }

        public static void ExternalEval(string script)
        {
            if (script.Length > 0 && script[script.Length - 1] != ';')
                script += ';';
            Internal_ExternalCall(script);
        }

        internal static string BuildInvocationForArguments(string functionName, params object[] args)
        {
            StringBuilder text = new StringBuilder();
            text.Append(functionName);
            text.Append('(');
            int count = args.Length;
            for (int i = 0; i < count; ++i)
            {
                if (i != 0)
                    text.Append(kArgumentSeparator);
                text.Append(ObjectToJSString(args[i]));
            }
            text.Append(')');
            text.Append(';');
            return text.ToString();
        }

        internal static string ObjectToJSString(object value)
        {
            if (value == null)
                return kNullText;
            string text = value as string;
            if (text != null)
            {
                text = text.Replace("\\", "\\\\");
                text = text.Replace("\"", "\\\"");
                text = text.Replace("\n", "\\n");
                text = text.Replace("\r", "\\r");
                // Characters that end a script line or a C string there.
                text = text.Replace("\0", "");
                text = text.Replace("\u2028", "");
                text = text.Replace("\u2029", "");
                return "\"" + text + "\"";
            }
            Type type = value.GetType();
            if (type == typeof(int) || type == typeof(short) || type == typeof(ushort) || type == typeof(byte) || type == typeof(sbyte))
                return value.ToString();
            if (type == typeof(float))
                return ((float)value).ToString(CultureInfo.InvariantCulture);
            if (type == typeof(double))
                return ((double)value).ToString(CultureInfo.InvariantCulture);
            if (type == typeof(char))
            {
                char character = (char)value;
                return character == '"' ? kQuoteCharacterText : "\"" + character + "\"";
            }
            IList list = value as IList;
            if (list != null)
            {
                StringBuilder listText = new StringBuilder();
                listText.Append(kListOpen);
                int count = list.Count;
                for (int i = 0; i < count; ++i)
                {
                    if (i != 0)
                        listText.Append(kArgumentSeparator);
                    listText.Append(ObjectToJSString(list[i]));
                }
                listText.Append(kListClose);
                return listText.ToString();
            }
            return ObjectToJSString(value.ToString());
        }

        // --- the log handler
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLogCallbackDefined(bool defined, bool threaded);

        // Replaces the handler (null removes it); it hears main-thread messages only.
        public static void RegisterLogCallback(ScriptLogHandler handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        // The handler also hears other threads' messages, on those threads.
        public static void RegisterLogCallbackThreaded(ScriptLogHandler handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        // Entered by the engine for every message while a handler is defined.
        static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            ScriptLogHandler handler = s_LogCallback;
            if (handler != null)
                handler(logString, stackTrace, type);
        }
    }
}
