// One owned item of the example inventory: a template by packed id, a grade
// and a level, with the template's stats scaled by both.
using System;
using System.Collections.Generic;
using QortaEngine;

[Serializable]
public class InvItem
{
    // Level 50 is the stat curve's reference: there the grade's factor applies as it stands.
    const float ReferenceLevel = 50f;

    static readonly float[] GradeFactors = { 0f, -1f, 0.25f, 0.9f, 1f, 1.1f, 1.25f, 1.5f, 1.75f, 2f, 2.5f, 3f };

    public InvItemGrade grade = InvItemGrade.Sturdy;
    public int level = 1;
    [SerializeField] int templateId;
    [NonSerialized] InvItemTemplate template;

    public InvItem(int packedId) { templateId = packedId; }

    public InvItem(int packedId, InvItemTemplate tpl)
    {
        templateId = packedId;
        template = tpl;
    }

    public int TemplateId { get { return templateId; } }

    // A lookup that fails is made again on the next call: the catalog may come later.
    public InvItemTemplate Template
    {
        get
        {
            if (template == null)
                template = InvCatalog.FindTemplate(templateId);
            return template;
        }
    }

    public string Name
    {
        get
        {
            InvItemTemplate tpl = Template;
            return tpl == null ? null : grade.ToString() + UiLiterals.InvItemNameSeparator + tpl.name;
        }
    }

    public float StatMultiplier
    {
        get
        {
            int g = (int)grade;
            float factor = g >= 0 && g < GradeFactors.Length ? GradeFactors[g] : 0f;
            float x = (float)level / ReferenceLevel;
            return factor * Mathf.Lerp(x, x * x, 0.5f);
        }
    }

    public Color GradeColor
    {
        get
        {
            switch (grade)
            {
                case InvItemGrade.Broken: return new Color(0.4f, 0.2f, 0.2f, 1f);
                case InvItemGrade.Cursed: return Color.red;
                case InvItemGrade.Shoddy: return new Color(0.4f, 0.4f, 0.4f, 1f);
                case InvItemGrade.Worn: return new Color(0.7f, 0.7f, 0.7f, 1f);
                case InvItemGrade.Sturdy: return new Color(1f, 1f, 1f, 1f);
                case InvItemGrade.Polished: return Bytes(224, 255, 190);
                case InvItemGrade.Improved: return Bytes(147, 215, 73);
                case InvItemGrade.Crafted: return Bytes(78, 255, 0);
                case InvItemGrade.Superior: return Bytes(0, 186, 255);
                case InvItemGrade.Enchanted: return Bytes(115, 118, 253);
                case InvItemGrade.Epic: return Bytes(150, 0, 255);
                case InvItemGrade.Legendary: return Bytes(255, 144, 0);
                default: return Color.white;
            }
        }
    }

    static Color Bytes(int r, int g, int b) { return new Color(r / 255f, g / 255f, b / 255f, 1f); }

    // The template's stats scaled and merged by kind and mode, sorted for
    // display; the template's own list is never changed.
    public List<InvStat> CalculateStats()
    {
        List<InvStat> result = new List<InvStat>();
        InvItemTemplate tpl = Template;
        if (tpl == null || tpl.stats == null)
            return result;
        float m = StatMultiplier;
        List<InvStat> baseStats = tpl.stats;
        int count = baseStats.Count;
        for (int i = 0; i < count; ++i)
        {
            InvStat s = baseStats[i];
            if (s == null)
                continue;
            int a = Mathf.RoundToInt(m * s.amount);
            if (a == 0)
                continue;
            InvStat merged = null;
            for (int r = 0; r < result.Count; ++r)
                if (result[r].kind == s.kind && result[r].mode == s.mode)
                {
                    merged = result[r];
                    break;
                }
            if (merged != null)
                merged.amount += a;
            else
                result.Add(new InvStat { kind = s.kind, mode = s.mode, amount = a });
        }
        result.Sort(InvStat.CompareKind6First);
        return result;
    }
}
