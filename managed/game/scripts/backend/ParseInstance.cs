// One stored object of the back end with its fields; its requests end with
// done set whatever the answer, and one object sends one request at a time.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using HTTP;
using QortaEngine;

public class ParseInstance
{
    const string kInFlight = "a request of this object is still in flight";

    public ParseClassRef backendClass;
    public string error;
    public string responseText;
    public Hashtable data = new Hashtable();
    public List<string> dirtyKeys = new List<string>();
    public bool done = true;
    public int status = -1;

    public ParseInstance(ParseClassRef backendClass) { this.backendClass = backendClass; }

    void Begin()
    {
        if (!done)
            throw new InvalidOperationException(kInFlight);
        done = false;
    }

    string ObjectPath { get { return backendClass.path + "/" + UrlCodec.Encode(ObjectId ?? ""); } }

    public void Create()
    {
        Begin();
        ParseRestClient.Instance.Send("POST", backendClass.path, data, request => {
            Hashtable answer = Answer(request, "creating an object");
            if (request.response != null)
            {
                string location = request.response.headers.FirstValue(ParseProtocol.LocationHeader);
                if (!string.IsNullOrEmpty(location))
                    responseText = location;
            }
            if (error == null)
            {
                Copy(answer, ParseProtocol.ObjectId);
                Copy(answer, ParseProtocol.CreatedAt);
            }
            done = true;
        });
    }

    public void Save()
    {
        Begin();
        Hashtable body = new Hashtable();
        foreach (string key in dirtyKeys)
            body[key] = data[key];
        dirtyKeys.Clear();
        ParseRestClient.Instance.Send("PUT", ObjectPath, body, request => {
            Hashtable answer = Answer(request, "saving an object");
            if (error == null)
                Copy(answer, ParseProtocol.UpdatedAt);
            done = true;
        });
    }

    public void Delete()
    {
        Begin();
        ParseRestClient.Instance.Send("DELETE", ObjectPath, null, request => {
            Hashtable answer = Answer(request, "deleting an object");
            data = answer;
            done = true;
        });
    }

    Hashtable Answer(Request request, string what)
    {
        int code;
        string text;
        Hashtable answer = ParseResponse.Read(request, out code, out text, out error);
        status = code;
        if (error != null)
            Debug.LogLevel1("ParseInstance: " + what + " failed: " + error);
        return answer;
    }

    void Copy(Hashtable answer, string field)
    {
        if (answer.ContainsKey(field))
            data[field] = answer[field];
    }

    public void Set(string key, object value)
    {
        ParseInstance pointed = value as ParseInstance;
        if (pointed != null)
        {
            Hashtable pointer = new Hashtable();
            pointer[ParseProtocol.TypeMarker] = ParseProtocol.PointerMarker;
            pointer[ParseProtocol.ClassName] = pointed.backendClass.ClassName;
            pointer[ParseProtocol.ObjectId] = pointed.ObjectId;
            value = pointer;
        }
        data[key] = value;
        dirtyKeys.Add(key);
    }

    public string ObjectId { get { return data[ParseProtocol.ObjectId] as string; } }

    public DateTime CreatedAt { get { return ParseDate(ParseProtocol.CreatedAt); } }
    public DateTime UpdatedAt { get { return ParseDate(ParseProtocol.UpdatedAt); } }

    DateTime ParseDate(string field)
    {
        return DateTime.Parse((string)data[field], CultureInfo.CurrentCulture, DateTimeStyles.AllowWhiteSpaces);
    }

    public T Get<T>(string key)
    {
        if (!data.ContainsKey(key))
            return default(T);
        return (T)data[key];
    }

    public ParseInstance GetPointer(string key)
    {
        Hashtable pointer = data[key] as Hashtable;
        if (pointer == null || (pointer[ParseProtocol.TypeMarker] as string) != ParseProtocol.PointerMarker)
            return null;
        string className = pointer[ParseProtocol.ClassName] as string;
        ParseClassRef target = className == ParseProtocol.UsersClassName ? ParseClassRef.Users : ParseClassRef.Named(className);
        return target.Get(pointer[ParseProtocol.ObjectId] as string);
    }

    // The objects of other whose field points at this one.
    public ParseQueryResult QueryReferencing(ParseClassRef other, string field)
    {
        Hashtable pointer = new Hashtable();
        pointer[ParseProtocol.TypeMarker] = ParseProtocol.PointerMarker;
        pointer[ParseProtocol.ClassName] = backendClass.ClassName;
        pointer[ParseProtocol.ObjectId] = ObjectId;
        Hashtable where = new Hashtable();
        where[field] = pointer;
        return other.Query(Json.Encode(where));
    }
}
