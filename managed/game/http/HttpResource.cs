// One path served by the HttpServer on the same game object. Game code
// derives from it and fills the request's response in the handlers (on the
// main thread).
using System;
using QortaEngine;

namespace HTTP
{
    public class HttpResource : MonoBehaviour
    {
        public string path = "/";

        public virtual void OnGet(Request request) {}
        public virtual void OnPost(Request request) {}
        public virtual void OnPut(Request request) {}
        public virtual void OnDelete(Request request) {}

        public void Dispatch(Request request)
        {
            request.response.status = 200;
            request.response.message = "OK";
            switch ((request.method ?? "").ToUpperInvariant())
            {
                case "GET": OnGet(request); break;
                case "POST": OnPost(request); break;
                case "PUT": OnPut(request); break;
                case "DELETE": OnDelete(request); break;
            }
        }
    }
}
