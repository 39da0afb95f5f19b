// The library's hidden script component: it runs the requests' completion and
// time-out routines on the main thread and the quit actions at quit.
using System;
using System.Collections;
using System.Collections.Generic;
using QortaEngine;

namespace HTTP
{
    public class HttpTaskHost : MonoBehaviour
    {
        const string kObjectName = "HttpRq";

        public List<Action> quitActions = new List<Action>();
        static HttpTaskHost instance;

        public static HttpTaskHost Instance
        {
            get
            {
                if (instance == null)
                {
                    GameObject holder = new GameObject(kObjectName, typeof(HttpTaskHost));
                    instance = holder.GetComponent<HttpTaskHost>();
                    instance.gameObject.hideFlags = HideFlags.HiddenNeverSaved;
                }
                return instance;
            }
        }

        // A second host removes itself.
        void Awake()
        {
            if (instance != null && instance != this)
                DestroyNoDelay(gameObject);
        }

        public void SendForRequest(Request request, Action<Request> callback)
        {
            RunCoroutine(SendAndWait(request, () => callback(request)));
        }

        // A failed request is logged (without its credentials: the library's
        // messages never carry the URI) and not called back.
        public void SendForResponse(Request request, Action<Response> callback)
        {
            RunCoroutine(SendAndWait(request, () => {
                if (request.exception != null)
                    Debug.LogLevel2(request.exception);
                else
                    callback(request.response);
            }));
        }

        IEnumerator SendAndWait(Request request, Action done)
        {
            request.Send();
            while (!request.isDone)
                yield return new WaitForEndOfFrame();
            done();
        }

        public void AddQuitAction(Action action) { quitActions.Add(action); }

        void OnApplicationQuit()
        {
            foreach (Action action in quitActions)
                action();
        }
    }
}
