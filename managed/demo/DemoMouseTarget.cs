// The demo's touchable object: it logs the mouse messages it gets, and its
// release fails in a helper and wraps that failure. The log hands scripts the
// cleaned trace of that exception (the console prints the runtime's own), so
// the object listens to the log and prints the entry it heard a frame later,
// when a message of its own is not dropped as one logged from inside the log.
using System;
using System.Runtime.CompilerServices;
using QortaEngine;

public class DemoMouseTarget : MonoBehaviour
{
    string m_HeardEntry;
    bool m_Printed;

    void Awake() { Application.RegisterLogCallback(Listen); }

    void OnDestroy() { Application.RegisterLogCallback(null); }

    void Listen(string message, string stackTrace, LogType type)
    {
        if (type == LogType.Exception && m_HeardEntry == null)
            m_HeardEntry = message + "\n" + stackTrace;
    }

    void Update()
    {
        if (m_HeardEntry == null || m_Printed)
            return;
        m_Printed = true;
        Debug.LogMessage("DemoMouseTarget's log entry:\n" + m_HeardEntry);
    }

    void Heard(string message) { Debug.LogMessage("DemoMouseTarget heard " + message); }

    void OnMouseDown() { Heard("OnMouseDown"); }
    void OnMouseUpAsButton() { Heard("OnMouseUpAsButton"); }

    void OnMouseUp()
    {
        Heard("OnMouseUp");
        try
        {
            CheckRelease();
        }
        catch (Exception inner)
        {
            throw new InvalidOperationException("the release was refused", inner);
        }
    }

    // Kept out of line so that it stays a frame of its own.
    [MethodImpl(MethodImplOptions.NoInlining)]
    void CheckRelease() { throw new ArgumentException("released over the target"); }
}
