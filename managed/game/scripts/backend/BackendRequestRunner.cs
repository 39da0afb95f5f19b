// Runs back-end queries and object updates as coroutines and hands each
// outcome to a callback, a failed request with ok false.
using System.Collections;
using System.Collections.Generic;
using QortaEngine;

public delegate void QueryCallback(bool ok, ParseInstance[] results);
public delegate void ObjectCallback(bool ok, ParseInstance obj);

public class BackendRequestRunner : MonoBehaviour
{
    const string kDuplicate = "BackendRequestRunner: a second runner in the scene is removed.";
    const string kFailed = "BackendRequestRunner: the back end refused: ";

    public static BackendRequestRunner instance;

    public static BackendRequestRunner Instance()
    {
        if (instance == null)
            instance = new GameObject("BackendRequests", typeof(BackendRequestRunner)).GetComponent<BackendRequestRunner>();
        return instance;
    }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        instance = this;
    }

    public void Query(string className, Dictionary<string, string> parameters, QueryCallback callback)
    {
        RunCoroutine(QueryRoutine(className, parameters, callback));
    }

    // Not named Update: the engine would take a method of that name for the
    // per-frame message, which takes no parameters.
    public void UpdateObject(ParseInstance obj, Dictionary<string, string> parameters, ObjectCallback callback)
    {
        RunCoroutine(UpdateRoutine(obj, parameters, callback));
    }

    // The back end's equality constraint on each named field, as JSON text
    // (the empty text without parameters); names and values are escaped.
    public static string WhereText(Dictionary<string, string> parameters)
    {
        if (parameters == null || parameters.Count == 0)
            return "";
        System.Text.StringBuilder text = new System.Text.StringBuilder("{");
        foreach (KeyValuePair<string, string> pair in parameters)
            text.Append(Json.Encode(pair.Key)).Append(':').Append(Json.Encode(pair.Value)).Append(',');
        text.Length -= 1;
        return text.Append('}').ToString();
    }

    IEnumerator QueryRoutine(string className, Dictionary<string, string> parameters, QueryCallback callback)
    {
        ParseClassRef backendClass = ParseClassRef.Named(className);
        string where = WhereText(parameters);
        ParseQueryResult result = backendClass.Query(where.Length > 0 ? where : null);
        while (!result.done)
            yield return null;
        if (!string.IsNullOrEmpty(result.error))
        {
            Debug.LogLevel1(kFailed + result.error);
            callback(false, null);
            yield break;
        }
        callback(true, result.results);
    }

    IEnumerator UpdateRoutine(ParseInstance obj, Dictionary<string, string> parameters, ObjectCallback callback)
    {
        foreach (KeyValuePair<string, string> pair in parameters)
            obj.Set(pair.Key, pair.Value);
        obj.Save();
        while (!obj.done)
            yield return null;
        if (!string.IsNullOrEmpty(obj.error))
        {
            Debug.LogLevel1(kFailed + obj.error);
            callback(false, obj);
            yield break;
        }
        callback(true, obj);
    }
}
