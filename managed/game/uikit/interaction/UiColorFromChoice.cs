// Colours a widget by the colour name a drop-down list reports.
using System;
using System.Collections.Generic;
using QortaEngine;

public class UiColorFromChoice : MonoBehaviour
{
    [NonSerialized] public UIWidget colorWidget;

    static Dictionary<string, Color> named;

    static Dictionary<string, Color> Named()
    {
        if (named == null)
        {
            Color[] colours = { Color.white, Color.red, Color.green, Color.blue,
                                new Color(1f, 0.92156863f, 0.015686275f, 1f), Color.cyan, Color.magenta };
            named = new Dictionary<string, Color>(StringComparer.Ordinal);
            for (int i = 0; i < colours.Length; ++i)
                named[UiLiterals.ChoiceColourNames[i]] = colours[i];
        }
        return named;
    }

    public void OnChoiceChanged()
    {
        UIChoiceList list = UIChoiceList.current;
        if (list == null)
            return;
        if (colorWidget == null)
            colorWidget = FindComponentTyped<UIWidget>();
        string key = list.value;
        Color c;
        if (key == null || colorWidget == null || !Named().TryGetValue(key, out c))
            return;
        colorWidget.color = c;
    }
}
