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
        ToggleControl.HookSwitch(this, ref legacyTarget, legacyInverse, enableWhenOn, enableWhenOff, OnToggleChanged);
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
