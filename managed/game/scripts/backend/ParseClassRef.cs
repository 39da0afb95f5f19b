// A class of stored objects on the back end, the users class among them.
using System;
using System.Collections;
using System.Collections.Generic;
using HTTP;
using QortaEngine;

public class ParseClassRef
{
    const string kBadPath = "a class path has three parts";

    public string path;

    public static readonly ParseClassRef Users = new ParseClassRef(ParseProtocol.UsersPath);

    public ParseClassRef(string path) { this.path = path; }

    public static ParseClassRef Named(string className) { return new ParseClassRef(ParseProtocol.ClassPrefix + className); }

    public string ClassName
    {
        get
        {
            if (this == Users || path == ParseProtocol.UsersPath)
                return ParseProtocol.UsersClassName;
            string[] parts = path.Split('/');
            if (parts.Length != 3)
                throw new IndexOutOfRangeException(kBadPath);
            return parts[2];
        }
    }

    public ParseInstance CreateObject() { return new ParseInstance(this); }

    public ParseInstance Get(string objectId)
    {
        ParseInstance instance = new ParseInstance(this);
        instance.done = false;
        ParseRestClient.Instance.Send("GET", path + "/" + UrlCodec.Encode(objectId ?? ""), null, request => {
            int status;
            string text, error;
            Hashtable data = ParseResponse.Read(request, out status, out text, out error);
            instance.status = status;
            instance.responseText = text;
            if (data != null)
                instance.data = data;
            instance.error = error;
            if (error != null)
                Debug.LogLevel1("ParseClassRef: fetching an object failed: " + error);
            instance.done = true;
        });
        return instance;
    }

    public ParseQueryResult Query() { return Query(null); }

    public ParseQueryResult Query(string where)
    {
        ParseQueryResult result = new ParseQueryResult(this);
        result.done = false;
        string target = where == null ? path : string.Format(ParseProtocol.WhereFormat, path, UrlCodec.Encode(where));
        ParseRestClient.Instance.Send("GET", target, null, request => {
            int status;
            string text, error;
            Hashtable data = ParseResponse.Read(request, out status, out text, out error);
            result.status = status;
            result.responseText = text;
            result.error = error;
            if (error == null)
                result.results = Instances(data[ParseProtocol.Results], out result.error);
            if (result.error != null)
                Debug.LogLevel1("ParseClassRef: a query failed: " + result.error);
            result.done = true;
        });
        return result;
    }

    ParseInstance[] Instances(object list, out string error)
    {
        error = null;
        IList items = list as IList;
        if (items == null)
        {
            error = "the query answer has no result list";
            return new ParseInstance[0];
        }
        List<ParseInstance> instances = new List<ParseInstance>();
        foreach (object item in items)
        {
            Hashtable map = item as Hashtable;
            if (map == null)
            {
                error = "a query result is no object";
                return new ParseInstance[0];
            }
            ParseInstance instance = new ParseInstance(this);
            instance.data = map;
            instances.Add(instance);
        }
        return instances.ToArray();
    }

    public static ParseInstance LogIn(string userName, string password)
    {
        ParseInstance user = new ParseInstance(Users);
        user.done = false;
        string target = ParseProtocol.LogInPath + ParseProtocol.UserNameParameter + UrlCodec.Encode(userName ?? "") +
                        ParseProtocol.ParameterSeparator + ParseProtocol.PasswordParameter + UrlCodec.Encode(password ?? "");
        ParseRestClient.Instance.Send("GET", target, null, request => {
            int status;
            string text, error;
            Hashtable data = ParseResponse.Read(request, out status, out text, out error);
            user.status = status;
            if (data != null)
                user.data = data;
            user.error = error;
            if (error == null)
            {
                string token = data[ParseProtocol.SessionToken] as string;
                if (token != null)
                    ParseRestClient.Instance.sessionToken = token;
                else
                    user.error = "the log-in answer has no session";
            }
            if (user.error != null)
                Debug.LogLevel1("ParseClassRef: logging in failed: " + user.error);
            user.done = true;
        });
        return user;
    }
}
