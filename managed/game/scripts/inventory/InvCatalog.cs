// A catalog of item templates under its own id (the high 16 bits of a packed
// id). Enabled catalogs are registered; an owned item finds its template
// among them.
using System.Collections.Generic;
using QortaEngine;

public class InvCatalog : MonoBehaviour
{
    static readonly List<InvCatalog> registered = new List<InvCatalog>();

    public int catalogId;
    public List<InvItemTemplate> items = new List<InvItemTemplate>();

    void OnEnable()
    {
        if (!registered.Contains(this))
            registered.Add(this);
    }

    void OnDisable() { registered.Remove(this); }

    // The template of a packed id, or null when its catalog or the template is missing.
    public static InvItemTemplate FindTemplate(int packedId)
    {
        int catalogId = (packedId >> 16) & 0xFFFF;
        int templateId = packedId & 0xFFFF;
        for (int i = 0; i < registered.Count; ++i)
        {
            InvCatalog catalog = registered[i];
            // A catalog destroyed without being disabled first is skipped.
            if (!catalog || catalog.catalogId != catalogId)
                continue;
            List<InvItemTemplate> list = catalog.items;
            if (list == null)
                return null;
            for (int t = 0; t < list.Count; ++t)
                if (list[t] != null && list[t].id16 == templateId)
                    return list[t];
            return null;
        }
        return null;
    }
}
