// The store behind an in-game log view: the most recent messages of the
// program, oldest first, on one hidden console made on first use. It draws
// nothing; a view lists Messages and may listen for plain messages through
// OnMessage. Outside the editor nothing recorded here reaches the engine log.
// Main thread only.
using System;
using System.Collections.Generic;
using QortaEngine;

namespace QorExtensions
{
    public class Console : MonoBehaviour
    {
        const string kObjectName = "Console";

        public List<ConsoleMessage> messages;
        public int maxMessages = 128;

        static Console instance;

        // Told of every message recorded through Log, after it is recorded.
        public static Action<ConsoleMessage> OnMessage;

        // A destroyed console is replaced by a new, empty one.
        public static Console Instance
        {
            get
            {
                if (instance == null)
                {
                    GameObject holder = new GameObject(kObjectName, typeof(Console));
                    instance = holder.GetComponent<Console>();
                    holder.hideFlags = HideFlags.HiddenNeverSaved;
                }
                return instance;
            }
        }

        // The registered console's own list, not a copy.
        public static List<ConsoleMessage> Messages { get { return Instance.messages; } }

        // A second console removes itself; the registered one keeps its messages.
        void Awake()
        {
            if (instance != null && instance != this)
            {
                DestroyNoDelay(this);
                return;
            }
            instance = this;
            messages = new List<ConsoleMessage>(maxMessages);
        }

        public static void Log(string message)
        {
            ConsoleMessage recorded = AddMessage(ConsoleMessageType.Log, message);
            if (OnMessage != null)
                OnMessage(recorded);
            if (Application.isEditor)
                Debug.LogMessage(message);
        }

        public static void LogWarning(string message)
        {
            AddMessage(ConsoleMessageType.Warning, message);
            if (Application.isEditor)
                Debug.LogLevel1(message);
        }

        public static void LogError(string message)
        {
            AddMessage(ConsoleMessageType.Error, message);
            if (Application.isEditor)
                Debug.LogLevel2(message);
        }

        public static void LogException(Exception exception)
        {
            if (exception == null)
                throw new NullReferenceException("LogException needs an exception");
            AddMessage(ConsoleMessageType.Exception, exception.ToString());
            if (Application.isEditor)
                Debug.LogExceptionNoContext(exception);
        }

        // A null text is kept as an empty one, so a view never meets null.
        public static ConsoleMessage AddMessage(ConsoleMessageType type, string text)
        {
            ConsoleMessage message = new ConsoleMessage(type, text ?? string.Empty);
            Console console = Instance;
            console.messages.Add(message);
            while (console.messages.Count > console.maxMessages)
                console.messages.RemoveAt(0);
            return message;
        }
    }
}
