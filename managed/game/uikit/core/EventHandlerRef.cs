// A stored reference to a method of a script component, or a bare callback,
// that the kit's components run when they announce an event (a click, a
// finished tween, a changed value), with the list helpers that run, add and
// remove such handlers and honour one-shot ones.
//
// Method names come from stored data (scenes, bundles), so resolution by name
// reaches only what a designer may bind: public instance methods that return
// nothing, declared on the target's own classes below MonoBehaviour. Anything
// else (private helpers, SendMessage, Invoke, Destroy) reads as missing.
// Callbacks handed in by code are trusted as given and kept bound.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using QortaEngine;
using Object = QortaEngine.Object;

public delegate void HandlerCallback();

[Serializable]
public class EventHandlerRef
{
    public MonoBehaviour target;
    public string methodName;
    public HandlerArgument[] arguments;
    public bool oneShot;

    [NonSerialized] HandlerCallback boundCallback;
    [NonSerialized] MethodInfo boundMethod;
    [NonSerialized] object[] argumentValues;
    [NonSerialized] bool bareCallback;
    [NonSerialized] bool resolved;

    static readonly int sharedHash = "EventHandlerRef".GetHashCode();

    public EventHandlerRef() { }
    public EventHandlerRef(HandlerCallback callback) { SetCallback(callback); }
    public EventHandlerRef(MonoBehaviour target, string methodName) { SetMethod(target, methodName); }

    public MonoBehaviour handlerTarget
    {
        get { return target; }
        set { target = value; Unresolve(); }
    }

    public string handlerMethodName
    {
        get { return methodName; }
        set { methodName = value; Unresolve(); }
    }

    public HandlerArgument[] handlerArguments
    {
        get { ResolveIfNeeded(); return arguments; }
    }

    public bool isHandlerValid
    {
        get
        {
            ResolveIfNeeded();
            if (bareCallback)
                return boundCallback != null;
            return target && !string.IsNullOrEmpty(methodName);
        }
    }

    public bool isHandlerEnabled
    {
        get
        {
            ResolveIfNeeded();
            if (bareCallback && boundCallback != null)
                return true;
            if (!target)
                return false;
            return target.enabled;
        }
    }

    public static string CallbackMethodName(HandlerCallback callback) { return callback.Method.Name; }
    public static bool IsCallbackValid(HandlerCallback callback) { return callback != null && callback.Method != null; }

    void Unresolve()
    {
        boundCallback = null;
        boundMethod = null;
        arguments = null;
        bareCallback = false;
        resolved = false;
    }

    public void ResetHandler()
    {
        target = null;
        methodName = null;
        arguments = null;
        boundCallback = null;
        boundMethod = null;
        argumentValues = null;
        bareCallback = false;
        resolved = false;
    }

    public void SetCallback(HandlerCallback callback)
    {
        ResetHandler();
        if (!IsCallbackValid(callback))
            return;
        MonoBehaviour owner = callback.Target as MonoBehaviour;
        if (owner != null)
        {
            target = owner;
            methodName = CallbackMethodName(callback);
            // Kept so that a callback to a private method of a script stays
            // callable: name lookup would refuse it.
            boundCallback = callback;
        }
        else
        {
            bareCallback = true;
            boundCallback = callback;
        }
    }

    public void SetMethod(MonoBehaviour newTarget, string name)
    {
        ResetHandler();
        target = newTarget;
        methodName = name;
    }

    void ResolveIfNeeded()
    {
        if (!resolved)
            ResolveHandler();
    }

    public void ResolveHandler()
    {
        resolved = true;
        if (bareCallback)
            return;
        if (boundCallback != null && boundCallback.Target as Object == target && boundCallback.Method.Name == methodName)
            return;
        boundCallback = null;
        if (!target || string.IsNullOrEmpty(methodName))
            return;
        boundMethod = BindableMethod(target.GetType(), methodName);
        if (boundMethod == null)
        {
            Debug.LogLevel2WithContext("Could not find a public method '" + methodName + "' returning nothing on " + target.GetType(), target);
            return;
        }
        ParameterInfo[] parameters = boundMethod.GetParameters();
        if (parameters.Length == 0)
        {
            boundCallback = (HandlerCallback)Delegate.CreateDelegate(typeof(HandlerCallback), target, boundMethod);
            argumentValues = null;
            arguments = null;
            return;
        }
        if (arguments == null || arguments.Length != parameters.Length)
        {
            arguments = new HandlerArgument[parameters.Length];
            for (int i = 0; i < arguments.Length; ++i)
                arguments[i] = new HandlerArgument();
        }
        for (int i = 0; i < arguments.Length; ++i)
            arguments[i].expectedType = parameters[i].ParameterType;
    }

    // The first class from the target's own up to (not including)
    // MonoBehaviour that declares one public instance method of the name; a
    // name with several overloads on a class is passed over there.
    public static MethodInfo BindableMethod(Type type, string name)
    {
        const BindingFlags flags = BindingFlags.Public | BindingFlags.Instance | BindingFlags.DeclaredOnly;
        for (Type t = type; t != null && t != typeof(MonoBehaviour) && t.IsSubclassOf(typeof(MonoBehaviour)); t = t.BaseType)
        {
            MethodInfo method;
            try
            {
                method = t.GetMethod(name, flags);
            }
            catch (AmbiguousMatchException)
            {
                continue;
            }
            if (method == null)
                continue;
            if (method.ReturnType != typeof(void) || method.ContainsGenericParameters)
                return null;
            return method;
        }
        return null;
    }

    public bool RunHandler()
    {
        ResolveIfNeeded();
        if (boundCallback != null)
        {
            boundCallback();
            return true;
        }
        if (boundMethod == null)
            return false;
        if (arguments == null || arguments.Length == 0)
        {
            boundMethod.Invoke(target, null);
            return true;
        }
        if (argumentValues == null || argumentValues.Length != arguments.Length)
            argumentValues = new object[arguments.Length];
        try
        {
            // Reading a stored member (a getter that throws, a source gone
            // since) fails the call like a wrong value does.
            for (int i = 0; i < arguments.Length; ++i)
                argumentValues[i] = arguments[i] != null ? arguments[i].argumentValue : null;
            boundMethod.Invoke(target, argumentValues);
        }
        catch (Exception e)
        {
            Debug.LogLevel2WithContext(CallFailureText(e), target);
        }
        for (int i = 0; i < argumentValues.Length; ++i)
            argumentValues[i] = null;
        return true;
    }

    string CallFailureText(Exception e)
    {
        Exception cause = e is TargetInvocationException && e.InnerException != null ? e.InnerException : e;
        StringBuilder text = new StringBuilder("Failed to call ");
        if (target)
            text.Append(target.GetType()).Append('.');
        text.Append(methodName).Append(": ").Append(cause.Message).Append("\n  Expected: ");
        ParameterInfo[] parameters = boundMethod.GetParameters();
        if (parameters.Length == 0)
            text.Append("<none>");
        for (int i = 0; i < parameters.Length; ++i)
            text.Append(i == 0 ? "" : ", ").Append(parameters[i].ParameterType).Append(' ').Append(parameters[i].Name);
        text.Append("\n  Received: ");
        if (argumentValues.Length == 0)
            text.Append("<none>");
        for (int i = 0; i < argumentValues.Length; ++i)
            text.Append(i == 0 ? "" : ", ").Append(argumentValues[i] != null ? argumentValues[i].GetType().ToString() : "null");
        return text.ToString();
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !isHandlerValid;
        HandlerCallback callback = other as HandlerCallback;
        if (callback != null)
        {
            if (callback.Equals(boundCallback))
                return true;
            MonoBehaviour owner = callback.Target as MonoBehaviour;
            return target == owner && string.Equals(methodName, CallbackMethodName(callback), StringComparison.Ordinal);
        }
        EventHandlerRef handler = other as EventHandlerRef;
        if (handler != null)
            return target == handler.target && string.Equals(methodName, handler.methodName, StringComparison.Ordinal);
        return false;
    }

    // Equal handlers may differ in everything the hash could see, so hashed
    // containers tell them apart by equality alone.
    public override int GetHashCode() { return sharedHash; }

    public override string ToString()
    {
        if (target)
        {
            string typeName = target.GetType().ToString();
            int dot = typeName.LastIndexOf('.');
            if (dot >= 0)
                typeName = typeName.Substring(dot + 1);
            return string.IsNullOrEmpty(methodName) ? typeName + " <no method>" : typeName + "/" + methodName;
        }
        return bareCallback ? "[delegate]" : null;
    }

    // --- lists of handlers

    public static void RunAll(List<EventHandlerRef> list)
    {
        if (list == null)
            return;
        for (int i = 0; i < list.Count;)
        {
            EventHandlerRef handler = list[i];
            if (handler == null)
            {
                ++i;
                continue;
            }
            handler.RunHandler();
            if (i >= list.Count)
                break;
            if (list[i] != handler)
                continue;
            if (handler.oneShot)
            {
                list.RemoveAt(i);
                continue;
            }
            ++i;
        }
    }

    public static bool AnyValid(List<EventHandlerRef> list)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && list[i].isHandlerValid)
                return true;
        return false;
    }

    public static EventHandlerRef ReplaceAll(List<EventHandlerRef> list, HandlerCallback callback)
    {
        if (list == null)
            return null;
        EventHandlerRef handler = new EventHandlerRef(callback);
        list.Clear();
        list.Add(handler);
        return handler;
    }

    public static void ReplaceAll(List<EventHandlerRef> list, EventHandlerRef handler)
    {
        if (list == null)
            return;
        list.Clear();
        list.Add(handler);
    }

    public static EventHandlerRef AddCallback(List<EventHandlerRef> list, HandlerCallback callback) { return AddCallback(list, callback, false); }

    public static EventHandlerRef AddCallback(List<EventHandlerRef> list, HandlerCallback callback, bool oneShot)
    {
        if (list == null)
        {
            Debug.LogLevel1("Attempting to add a callback to a list that's null");
            return null;
        }
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && list[i].Equals(callback))
                return list[i];
        EventHandlerRef handler = new EventHandlerRef(callback);
        handler.oneShot = oneShot;
        list.Add(handler);
        return handler;
    }

    public static void AddHandler(List<EventHandlerRef> list, EventHandlerRef handler) { AddHandler(list, handler, handler.oneShot); }

    public static void AddHandler(List<EventHandlerRef> list, EventHandlerRef handler, bool oneShot)
    {
        if (handler.bareCallback || !handler.target || string.IsNullOrEmpty(handler.methodName))
        {
            AddCallback(list, handler.boundCallback, oneShot);
            return;
        }
        if (list == null)
        {
            Debug.LogLevel1("Attempting to add a callback to a list that's null");
            return;
        }
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && list[i].Equals(handler))
                return;
        EventHandlerRef copy = new EventHandlerRef(handler.target, handler.methodName);
        copy.oneShot = oneShot;
        // A code-given callback stays bound in the copy as in the original.
        if (handler.boundCallback != null && handler.boundCallback.Target as Object == handler.target &&
            handler.boundCallback.Method.Name == handler.methodName)
            copy.boundCallback = handler.boundCallback;
        if (handler.arguments != null && handler.arguments.Length > 0)
            copy.arguments = (HandlerArgument[])handler.arguments.Clone();
        list.Add(copy);
    }

    public static bool RemoveCallback(List<EventHandlerRef> list, HandlerCallback callback) { return RemoveFirstEqual(list, callback); }
    public static bool RemoveHandler(List<EventHandlerRef> list, EventHandlerRef handler) { return RemoveFirstEqual(list, handler); }

    static bool RemoveFirstEqual(List<EventHandlerRef> list, object value)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            if (list[i] != null && list[i].Equals(value))
            {
                list.RemoveAt(i);
                return true;
            }
        }
        return false;
    }
}

// One argument of a handler's method: a source object, or one of its public
// properties or fields by name.
[Serializable]
public class HandlerArgument
{
    public Object source;
    public string memberName;
    [NonSerialized] public Type expectedType = typeof(void);
    [NonSerialized] PropertyInfo cachedProperty;
    [NonSerialized] FieldInfo cachedField;
    [NonSerialized] bool resolved;

    public HandlerArgument() { }

    public HandlerArgument(Object source, string memberName)
    {
        this.source = source;
        this.memberName = memberName;
    }

    public object argumentValue
    {
        get
        {
            if (!resolved)
            {
                resolved = true;
                if (source && !string.IsNullOrEmpty(memberName))
                {
                    Type type = source.GetType();
                    cachedProperty = type.GetProperty(memberName, BindingFlags.Public | BindingFlags.Instance);
                    if (cachedProperty == null)
                        cachedField = type.GetField(memberName, BindingFlags.Public | BindingFlags.Instance);
                }
            }
            if (cachedProperty != null)
                return cachedProperty.GetValue(source, null);
            if (cachedField != null)
                return cachedField.GetValue(source);
            return source;
        }
    }

    public Type argumentValueType { get { return source ? source.GetType() : typeof(void); } }
}
