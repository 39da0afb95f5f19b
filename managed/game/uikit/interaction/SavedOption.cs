// Keeps a player's choice across runs in the player preferences: a drop-down
// list's value, a toggle's state, or the name of the radio toggle that is on
// among this object's children.
using System;
using QortaEngine;

public class SavedOption : MonoBehaviour
{
    public string keyName;
    [NonSerialized] public UIChoiceList list;
    [NonSerialized] public ToggleControl toggle;

    public string PreferenceKey
    {
        get { return string.IsNullOrEmpty(keyName) ? UiLiterals.SavedOptionPrefix + name : keyName; }
    }

    void Awake()
    {
        list = FindComponentTyped<UIChoiceList>();
        toggle = FindComponentTyped<ToggleControl>();
    }

    void OnEnable()
    {
        if (list != null)
            EventHandlerRef.AddCallback(list.onChange, SaveSelection);
        if (toggle != null)
            EventHandlerRef.AddCallback(toggle.changeCallbacks, SaveToggleState);
        if (list != null)
        {
            string s = PlayerPrefs.GetString(PreferenceKey, string.Empty);
            if (!string.IsNullOrEmpty(s))
                list.SetValue(s);
        }
        else if (toggle != null)
        {
            toggle.SetValue(PlayerPrefs.GetInt(PreferenceKey, 1) != 0);
        }
        else
        {
            string s = PlayerPrefs.GetString(PreferenceKey, string.Empty);
            foreach (ToggleControl t in CollectComponentsBelowTypedFlagged<ToggleControl>(true))
                t.SetValue(t.name == s);
        }
    }

    void OnDisable()
    {
        if (toggle != null)
            EventHandlerRef.RemoveCallback(toggle.changeCallbacks, SaveToggleState);
        if (list != null)
            EventHandlerRef.RemoveCallback(list.onChange, SaveSelection);
        if (list != null || toggle != null)
            return;
        foreach (ToggleControl t in CollectComponentsBelowTypedFlagged<ToggleControl>(true))
            if (t.GetValue())
            {
                UiTools.StorePreference(PreferenceKey, t.name, this);
                return;
            }
    }

    public void SaveSelection()
    {
        UIChoiceList current = UIChoiceList.current;
        if (current != null && current.value != null)
            UiTools.StorePreference(PreferenceKey, current.value, this);
    }

    public void SaveToggleState()
    {
        ToggleControl current = ToggleControl.current;
        if (current != null)
            UiTools.StorePreference(PreferenceKey, current.GetValue() ? 1 : 0, this);
    }
}
