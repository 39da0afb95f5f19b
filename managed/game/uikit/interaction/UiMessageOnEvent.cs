// Sends a named message to a receiver (or its whole subtree) when a chosen UI
// event reaches this object.
using System;
using System.Reflection;
using QortaEngine;

public enum UiMessageTrigger
{
    Click = 0,
    HoverIn = 1,
    HoverOut = 2,
    PressDown = 3,
    PressUp = 4,
    DoubleClick = 5,
}

public class UiMessageOnEvent : MonoBehaviour
{
    public GameObject receiver;
    public string methodName;
    public UiMessageTrigger trigger = UiMessageTrigger.Click;
    public bool includeDescendants;
    [NonSerialized] public bool started;

    void Start() { started = true; }

    void OnEnable()
    {
        if (started)
            OnUiHover(UICamera.IsPointedOrFocused(gameObject));
    }

    void OnUiHover(bool over)
    {
        if (enabled && (over ? trigger == UiMessageTrigger.HoverIn : trigger == UiMessageTrigger.HoverOut))
            Send();
    }

    void OnUiPress(bool down)
    {
        if (enabled && (down ? trigger == UiMessageTrigger.PressDown : trigger == UiMessageTrigger.PressUp))
            Send();
    }

    void OnUiSelect(bool selected)
    {
        if (!enabled || selected && UICamera.inputMode != UIInputMode.PadInput)
            return;
        OnUiHover(selected);
    }

    void OnUiClick() { if (enabled && trigger == UiMessageTrigger.Click) Send(); }
    void OnUiDoubleClick() { if (enabled && trigger == UiMessageTrigger.DoubleClick) Send(); }

    // The name comes from stored data, so it reaches only what a stored
    // handler may: a public method returning nothing, declared on the
    // receivers' own classes below MonoBehaviour, taking nothing or the
    // sending object. Receivers without one are passed over, as a message
    // nobody answers; one whose method of the name is refused warns once.
    void Send()
    {
        if (string.IsNullOrEmpty(methodName))
            return;
        if (!receiver)
            receiver = gameObject;
        if (!includeDescendants)
        {
            SendTo(receiver);
            return;
        }
        foreach (Transform t in receiver.GetComponentsRecursive<Transform>(true))
            SendTo(t.gameObject);
    }

    void SendTo(GameObject go)
    {
        if (!go)
            return;
        foreach (MonoBehaviour mb in go.GetComponents<MonoBehaviour>())
        {
            if (!mb)
                continue;
            MethodInfo m = EventHandlerRef.BindableMethod(mb.GetType(), methodName);
            ParameterInfo[] ps = m != null ? m.GetParameters() : null;
            if (m == null || ps.Length > 1 || ps.Length == 1 && !ps[0].ParameterType.IsAssignableFrom(typeof(GameObject)))
            {
                if (!warned && HasMethodNamed(mb.GetType(), methodName))
                {
                    warned = true;
                    Debug.LogLevel1WithContext(UiTools.ShortTypeName(this) + UiLiterals.MessageNotBindable + methodName, this);
                }
                continue;
            }
            try
            {
                m.Invoke(mb, ps.Length == 0 ? null : new object[] { gameObject });
            }
            catch (TargetInvocationException e)
            {
                Debug.LogExceptionWithContext(e.InnerException ?? e, mb);
            }
        }
    }

    [NonSerialized] bool warned;

    static bool HasMethodNamed(Type type, string name)
    {
        const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;
        for (Type t = type; t != null; t = t.BaseType)
            foreach (MethodInfo m in t.GetMethods(all | BindingFlags.DeclaredOnly))
                if (m.Name == name)
                    return true;
        return false;
    }
}
