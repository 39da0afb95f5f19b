// A drop-down list of the text table's known languages that switches the
// current language.
using System;
using QortaEngine;

public class UiLanguageChooser : MonoBehaviour
{
    [NonSerialized] public UIChoiceList chooserList;

    void Start()
    {
        chooserList = FindComponentTyped<UIChoiceList>();
        if (chooserList == null)
            return;
        string[] known = TextTable.KnownLanguages;
        if (known != null && known.Length > 0)
        {
            chooserList.items.Clear();
            chooserList.items.AddRange(known);
            chooserList.SetValue(TextTable.CurrentLanguage);
        }
        EventHandlerRef.AddCallback(chooserList.onChange, OnListChanged);
    }

    public void OnListChanged()
    {
        UIChoiceList list = UIChoiceList.current;
        if (list != null && !string.IsNullOrEmpty(list.value))
            TextTable.CurrentLanguage = list.value;
    }
}
