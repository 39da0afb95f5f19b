// The kit's on-screen diagnostics: the most recent log lines written through
// it, or, with none and hover tracing on, the path of the object under the
// pointer, drawn in the immediate-mode GUI; and a Bounds drawn as a red
// rectangle of debug lines. The component makes itself on first use and
// survives scene loads; its state is static and outlives them too.
using System;
using System.Collections.Generic;
using System.Text;
using QortaEngine;
using Object = QortaEngine.Object;

public class UiDebugOverlay : MonoBehaviour
{
    // Lines beyond this many are dropped oldest first, before the new one joins.
    const int KeptLinesBeforeAppend = 20;

    static bool traceHover = false;
    static List<string> logLines = new List<string>();
    static UiDebugOverlay overlayInstance = null;

    // Whether the application plays. The player always does; tests stand in for
    // the editor's stopped state here.
    public static Func<bool> isPlaying = () => Application.isPlaying;

    // Where the laid-out lines go; a rectangle without size is the whole screen.
    // The demo gives the overlay its own corner of the screen with it.
    public static Rect drawArea = new Rect(0f, 0f, 0f, 0f);

    public static bool TraceHover
    {
        get { return traceHover; }
        set
        {
            if (!isPlaying())
                return;
            traceHover = value;
            if (value)
                Ensure();
        }
    }

    // The kept lines, oldest first (a copy).
    public static string[] LogLines { get { return logLines.ToArray(); } }

    // The overlay component while one lives, else null.
    public static UiDebugOverlay Instance { get { return overlayInstance ? overlayInstance : null; } }

    public static void Ensure()
    {
        if (overlayInstance)
            return;
        GameObject go = new GameObject(UiLiterals.DebugOverlayObjectName);
        overlayInstance = go.AddComponent<UiDebugOverlay>();
        Object.DontDestroyOnLoad(go);
    }

    public static void Log(string text)
    {
        if (!isPlaying())
        {
            Debug.LogMessage(text);
            return;
        }
        if (logLines.Count > KeptLinesBeforeAppend)
            logLines.RemoveAt(0);
        logLines.Add(text);
        Ensure();
    }

    public static void Log(params object[] values)
    {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < values.Length; ++i)
        {
            if (i > 0)
                text.Append(UiLiterals.DebugOverlayValueSeparator);
            // A null value fails here as its own to-string call would.
            text.Append(values[i].ToString());
        }
        Log(text.ToString());
    }

    // The box's depth extent is not drawn: the kit's widgets lie in planes.
    public static void DrawBounds(Bounds b)
    {
        Vector3 lo = b.center - b.extents;
        Vector3 hi = b.center + b.extents;
        float z = b.center.z;
        Color red = new Color(1f, 0f, 0f, 1f);
        Debug.DrawLineCall(new Vector3(lo.x, lo.y, z), new Vector3(hi.x, lo.y, z), red);
        Debug.DrawLineCall(new Vector3(lo.x, lo.y, z), new Vector3(lo.x, hi.y, z), red);
        Debug.DrawLineCall(new Vector3(hi.x, lo.y, z), new Vector3(hi.x, hi.y, z), red);
        Debug.DrawLineCall(new Vector3(lo.x, hi.y, z), new Vector3(hi.x, hi.y, z), red);
    }

    // The text the overlay shows this pass, one entry a label; empty for none.
    public static List<string> ShownLines()
    {
        List<string> shown = new List<string>();
        if (logLines.Count > 0)
            shown.AddRange(logLines);
        else if (traceHover && UICamera.hoverTarget != null && isPlaying())
            shown.Add(UiLiterals.DebugOverlayHoverPrefix +
                      UiTools.HierarchyPath(UICamera.hoverTarget).Replace(UiLiterals.DebugOverlayRemovedText, ""));
        return shown;
    }

    // The lines are taken at the layout event and kept for the frame's other
    // events: a line logged between them (from another script's GUI method)
    // would otherwise give the layout one control more than it recorded.
    List<string> m_Shown = new List<string>();

    void OnGUI()
    {
        if (Event.current == null || Event.current.type == GUIEventKind.LayoutPass)
            m_Shown = ShownLines();
        List<string> shown = m_Shown;
        bool inArea = drawArea.width > 0f && drawArea.height > 0f;
        if (inArea)
            GUILayoutControls.BeginArea(drawArea);
        for (int i = 0; i < shown.Count; ++i)
            GUILayoutControls.LabelFromText(shown[i]);
        if (inArea)
            GUILayoutControls.EndArea();
    }
}
