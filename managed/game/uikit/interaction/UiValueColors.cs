// Colours a widget along a gradient by a value bar's value, keeping the
// widget's own alpha.
using System;
using QortaEngine;

public class UiValueColors : MonoBehaviour
{
    public UIWidget colorWidget;
    public Color[] gradientColors = { Color.red, new Color(1f, 0.92156863f, 0.015686275f, 1f), Color.green };
    [NonSerialized] public ValueBar valueBar;

    void Start()
    {
        valueBar = FindComponentTyped<ValueBar>();
        Update();
    }

    void Update()
    {
        if (colorWidget == null || gradientColors == null || gradientColors.Length == 0)
            return;
        int n = gradientColors.Length;
        float v = (valueBar != null ? valueBar.SteppedValueGetter() : 0f) * (n - 1);
        // A value that is no number (damaged data) shows the first colour.
        int i = float.IsNaN(v) ? -1 : Mathf.FloorToInt(v);
        Color c = gradientColors[0];
        if (i >= 0)
        {
            if (i + 1 < n)
                c = Color.Lerp(gradientColors[i], gradientColors[i + 1], v - i);
            else if (i < n)
                c = gradientColors[i];
            else
                c = gradientColors[n - 1];
        }
        c.a = colorWidget.color.a;
        colorWidget.color = c;
    }
}
