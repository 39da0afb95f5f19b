// Enables one list of behaviours and disables another as the toggle on the
// same object switches on, and the other way round when it switches off.
using System.Collections.Generic;
using QortaEngine;

public class ToggleComponentSwitch : MonoBehaviour
{
    public List<MonoBehaviour> enableWhenOn = new List<MonoBehaviour>();
    public List<MonoBehaviour> enableWhenOff = new List<MonoBehaviour>();
    public MonoBehaviour legacyTarget;
    public bool legacyInverse;

    void Awake()
    {
        if (legacyTarget != null)
        {
            if (enableWhenOn.Count > 0 || enableWhenOff.Count > 0)
                legacyTarget = null;
            else
                (legacyInverse ? enableWhenOff : enableWhenOn).Add(legacyTarget);
        }
        ToggleControl toggle = GetComponent<ToggleControl>();
        if (toggle != null)
            EventHandlerRef.AddCallback(toggle.changeCallbacks, OnToggleChanged);
    }

    public void OnToggleChanged()
    {
        ToggleControl t = ToggleControl.current;
        if (!enabled || t == null)
            return;
        bool v = t.GetValue();
        foreach (MonoBehaviour b in enableWhenOn)
            if (b != null)
                b.enabled = v;
        foreach (MonoBehaviour b in enableWhenOff)
            if (b != null)
                b.enabled = !v;
    }
}
