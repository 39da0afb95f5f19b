// The client of the game's hosted back end: its address, the application's
// credentials and the logged-in user's session, and the requests every
// operation sends. The address must be https (loopback excepted), and no log
// line holds a credential, a token or a log-in address.
using System;
using HTTP;
using QortaEngine;

public class ParseRestClient : MonoBehaviour
{
    const string kObjectName = "ParseApi";
    public const string DefaultAddress = "https://api.parse.com/1";
    const string kInsecure = "the back end's address must be https (or http to this machine)";
    const string kUnwritableBody = "the request holds a value that JSON cannot hold";

    public string baseAddress = DefaultAddress;
    public string apiKey = "";
    public string applicationId = "";
    public string sessionToken;
    // Seconds an answer may take: a back end that never answers still ends
    // the operation, with a time-out error.
    public float requestTimeout = 30f;

    static ParseRestClient s_Instance;

    public static ParseRestClient Instance
    {
        get
        {
            if (s_Instance == null)
            {
                GameObject holder = new GameObject(kObjectName, typeof(ParseRestClient));
                s_Instance = holder.GetComponent<ParseRestClient>();
                DontDestroyOnLoad(holder);
            }
            return s_Instance;
        }
    }

    public void SetCredentials(string applicationId, string apiKey)
    {
        this.applicationId = applicationId;
        this.apiKey = apiKey;
    }

    public Request CreateRequest(string method, string path, object body = null)
    {
        Request request = new Request(method, baseAddress + path);
        request.timeout = requestTimeout;
        if (!IsAllowed(request.uri))
            throw new InvalidOperationException(kInsecure);
        request.headers.AppendValue(ParseProtocol.ApplicationIdHeader, applicationId);
        request.headers.AppendValue(ParseProtocol.ApiKeyHeader, apiKey);
        if (sessionToken != null)
            request.headers.AppendValue(ParseProtocol.SessionHeader, sessionToken);
        request.headers.AppendValue(ParseProtocol.ContentTypeHeader, ParseProtocol.ContentType);
        if (body != null)
        {
            // A body with a value JSON cannot hold is refused, not sent empty.
            string text = Json.Encode(body);
            if (text == null)
                throw new ArgumentException(kUnwritableBody);
            request.Text = text;
        }
        return request;
    }

    // A file address counts as the local machine too: only the two web
    // schemes may reach the back end.
    static bool IsAllowed(Uri uri)
    {
        return uri.Scheme == Uri.UriSchemeHttps || uri.Scheme == Uri.UriSchemeHttp && uri.IsLoopback;
    }

    // Sends the request and hands it to the handler once answered; a request
    // that cannot even be made reaches the handler as failed.
    public void Send(string method, string path, object body, Action<Request> handler)
    {
        Request request;
        try
        {
            request = CreateRequest(method, path, body);
        }
        catch (Exception e)
        {
            Request refused = new Request();
            refused.exception = e;
            refused.isDone = true;
            handler(refused);
            return;
        }
        request.Send(handler);
    }
}
