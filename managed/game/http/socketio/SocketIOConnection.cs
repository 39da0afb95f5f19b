// A Socket.IO (revision 1) client as a script component: the handshake over
// HTTP, then one WebSocket carrying heartbeats, messages and named events.
// Everything here runs on the main thread; the socket's reader and sender
// threads stay inside the WebSocket.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using QortaEngine;

namespace HTTP.SocketIO
{
    public delegate void SocketIOEventHandler(SocketIOConnection connection, SocketIOMessage message);

    public class SocketIOConnection : MonoBehaviour
    {
        public const string kConnecting = "connecting";
        public const string kConnect = "connect";
        public const string kConnectFailed = "connect_failed";
        public const string kReconnecting = "reconnecting";
        public const string kReconnect = "reconnect";
        public const string kReconnectFailed = "reconnect_failed";
        public const string kDisconnect = "disconnect";
        public const string kMessage = "message";
        public const string kJsonMessage = "json_message";
        public const string kError = "error";

        const string kHandshakePath = "socket.io/1/";
        const string kWebSocketPath = "socket.io/1/websocket/";
        const string kQuitReason = "quit";
        const string kNotConnected = "Socket.IO: send without a socket.";
        const string kNoWebSocket = "Socket.IO: the server offers no websocket.";

        public string url;
        public string sessionId;
        public string[] transports;
        readonly Dictionary<string, SocketIOEventHandler> handlers = new Dictionary<string, SocketIOEventHandler>();
        public WebSocket websocket;
        public bool autoReconnect;
        public float heartbeatTimeout;
        public float closeTimeout;
        public int nextMessageId;
        // The running heartbeat, stopped through this very handle.
        Coroutine heartbeat;

        void Start()
        {
            Application.runInBackground = true;
            if (url == null)
                url = "";
            if (!url.EndsWith("/", StringComparison.Ordinal))
                url += "/";
            RaiseEvent(kConnecting, null);
            RunCoroutine(Handshake(kConnect, kConnectFailed));
        }

        public void Reconnect()
        {
            RaiseEvent(kReconnecting, null);
            RunCoroutine(Handshake(kReconnect, kReconnectFailed));
        }

        public void On(string name, SocketIOEventHandler handler) { handlers.Add(name, handler); }

        public void RaiseEvent(string name, SocketIOMessage message)
        {
            SocketIOEventHandler handler;
            if (name != null && handlers.TryGetValue(name, out handler))
                handler(this, message);
        }

        public int Send(SocketIOMessage message)
        {
            message.id = nextMessageId++;
            if (websocket == null)
            {
                Debug.LogLevel2(kNotConnected);
                return -1;
            }
            websocket.Send(message.ToString());
            return message.id.Value;
        }

        public int SendJson(object value)
        {
            SocketIOMessage message = new SocketIOMessage();
            message.type = SocketIOMessage.kJson;
            message.data = HttpJson.Encode(value);
            return Send(message);
        }

        public int Emit(string name, object[] args)
        {
            Hashtable members = new Hashtable();
            members["name"] = name;
            members["args"] = args;
            SocketIOMessage message = new SocketIOMessage();
            message.type = SocketIOMessage.kEvent;
            message.data = HttpJson.Encode(members);
            return Send(message);
        }

        public bool IsConnected() { return websocket != null; }

        void OnApplicationQuit()
        {
            if (websocket != null)
                websocket.Close(1001, kQuitReason);
        }

        // A destroyed component leaves no socket open behind it.
        void OnDestroy() { Drop(websocket); }

        // Connect (or reconnect) is reported from the socket's own result:
        // a refused upgrade is a failure, not a connection.
        IEnumerator Handshake(string success, string failure)
        {
            Request request = new Request("POST", url + kHandshakePath);
            request.maximumRetryCount = 1;
            request.Start();
            while (!request.isDone)
                yield return null;
            if (request.exception != null || request.response == null || request.response.status != 200)
            {
                RaiseEvent(failure, null);
                yield break;
            }
            string[] parts = request.response.Text.Split(':');
            for (int i = 0; i < parts.Length; ++i)
                parts[i] = parts[i].Trim();
            sessionId = parts[0];
            float seconds;
            // A time-out that is no positive number is not taken: zero or NaN
            // would beat every frame or never.
            if (parts.Length > 1 && ParseSeconds(parts[1], out seconds))
                heartbeatTimeout = seconds;
            if (parts.Length > 2 && ParseSeconds(parts[2], out seconds))
                closeTimeout = seconds;
            List<string> offered = new List<string>();
            if (parts.Length > 3)
            {
                foreach (string transport in parts[3].Split(','))
                    offered.Add(transport.Trim().ToLowerInvariant());
            }
            transports = offered.ToArray();
            if (!offered.Contains("websocket"))
            {
                RaiseEvent(failure, null);
                Debug.LogLevel2(kNoWebSocket);
                yield break;
            }

            WebSocket socket = new WebSocket();
            bool opened = false;
            socket.OnConnect += () => {
                opened = true;
                Drop(websocket);
                websocket = socket;
                RaiseEvent(success, null);
            };
            socket.OnTextMessage += OnTextMessage;
            socket.OnClose += () => SocketClosed(socket);
            socket.Connect(url + kWebSocketPath + Uri.EscapeDataString(sessionId), null);
            while (!socket.connectDone)
                yield return null;
            if (!opened)
                RaiseEvent(failure, null);
        }

        static bool ParseSeconds(string text, out float seconds)
        {
            return float.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out seconds)
                && seconds > 0f && !float.IsInfinity(seconds);
        }

        // An open socket that ends without a disconnect message.
        void SocketClosed(WebSocket socket)
        {
            if (socket != websocket)
                return;
            StopHeartbeat();
            websocket = null;
            RaiseEvent(kDisconnect, null);
        }

        // A socket given up: it reports nothing more.
        void Drop(WebSocket socket)
        {
            if (socket == null)
                return;
            socket.OnTextMessage -= OnTextMessage;
            socket.Close(1000, "");
            if (socket == websocket)
                websocket = null;
        }

        void StopHeartbeat()
        {
            if (heartbeat != null)
                StopCoroutineByHandle(heartbeat);
            heartbeat = null;
        }

        void OnTextMessage(string text)
        {
            SocketIOMessage message = SocketIOMessage.Parse(text);
            message.connection = this;
            switch (message.type)
            {
                case SocketIOMessage.kDisconnect:
                    StopHeartbeat();
                    Drop(websocket);
                    RaiseEvent(kDisconnect, null);
                    if (autoReconnect)
                        Reconnect();
                    break;
                case SocketIOMessage.kConnect:
                    if (message.endpoint == null)
                    {
                        StopHeartbeat();
                        heartbeat = RunCoroutine(Heartbeat());
                    }
                    break;
                case SocketIOMessage.kMessage:
                    RaiseEvent(kMessage, message);
                    break;
                case SocketIOMessage.kJson:
                    RaiseEvent(kJsonMessage, message);
                    break;
                case SocketIOMessage.kEvent:
                    RaiseEvent(message.name, message);
                    break;
                case SocketIOMessage.kError:
                    RaiseEvent(kError, message);
                    break;
            }
        }

        // Beats on the socket it started with; a reconnect starts a new one.
        public IEnumerator Heartbeat()
        {
            WebSocket socket = websocket;
            if (!(heartbeatTimeout > 0f))
                yield break;   // no time-out announced yet
            string beat = new SocketIOMessage { type = SocketIOMessage.kHeartbeat }.ToString();
            WaitForSeconds wait = new WaitForSeconds(heartbeatTimeout * 0.8f);
            while (socket != null && socket.isConnected && socket == websocket)
            {
                socket.Send(beat);
                yield return wait;
            }
        }
    }
}
