// A designer-made item of the example inventory: what an owned item refers
// to by its packed id, with the slot it is worn in, its model and base stats.
using System;
using System.Collections.Generic;
using QortaEngine;

[Serializable]
public class InvItemTemplate
{
    // The template's id within its catalog (the low 16 bits of a packed id).
    public int id16;
    public string name;
    public InvSlot slot = InvSlot.None;
    public GameObject attachment;
    public Color color = Color.white;
    public List<InvStat> stats = new List<InvStat>();
}
