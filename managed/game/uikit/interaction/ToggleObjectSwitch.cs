// Shows one list of objects and hides another as the toggle on the same
// object switches on, and the other way round when it switches off.
using System.Collections.Generic;
using QortaEngine;

public class ToggleObjectSwitch : MonoBehaviour
{
    public List<GameObject> showWhenOn = new List<GameObject>();
    public List<GameObject> showWhenOff = new List<GameObject>();
    public GameObject legacyTarget;
    public bool legacyInverse;

    void Awake()
    {
        ToggleControl.HookSwitch(this, ref legacyTarget, legacyInverse, showWhenOn, showWhenOff, OnToggleChanged);
    }

    public void OnToggleChanged()
    {
        ToggleControl t = ToggleControl.current;
        if (t == null)
            return;
        bool v = t.GetValue();
        if (!enabled)
            return;
        foreach (GameObject g in showWhenOn)
            SetShown(g, v);
        foreach (GameObject g in showWhenOff)
            SetShown(g, !v);
    }

    public void SetShown(GameObject g, bool state)
    {
        if (g != null)
            UiTools.Switch(g, state, true);
    }
}
