// One stat of an item of the example inventory, and its two sort orders:
// one favoured kind first, then the other, then the rest by kind, each block
// ordered non-negative flat, non-negative percentage, negative flat, negative
// percentage.
using System;

[Serializable]
public class InvStat
{
    public InvStatKind kind;
    public InvStatMode mode;
    public int amount;

    public InvStat() {}

    public static string KindName(InvStatKind kind) { return kind.ToString(); }

    public static string KindDescription(InvStatKind kind)
    {
        int k = (int)kind;
        return k >= 0 && k < UiLiterals.InvStatDescriptions.Length ? UiLiterals.InvStatDescriptions[k] : null;
    }

    public static int CompareKind6First(InvStat a, InvStat b)
    {
        return Compare(Weight(a, InvStatKind.Armor, InvStatKind.Damage), Weight(b, InvStatKind.Armor, InvStatKind.Damage));
    }

    public static int CompareKind4First(InvStat a, InvStat b)
    {
        return Compare(Weight(a, InvStatKind.Damage, InvStatKind.Armor), Weight(b, InvStatKind.Damage, InvStatKind.Armor));
    }

    static int Weight(InvStat s, InvStatKind first, InvStatKind second)
    {
        int w = (int)s.kind;
        if (s.kind == first)
            w -= 10000;
        else if (s.kind == second)
            w -= 5000;
        if (s.amount < 0)
            w += 1000;
        if (s.mode == InvStatMode.Relative)
            w += 100;
        return w;
    }

    static int Compare(int left, int right) { return left < right ? -1 : left > right ? 1 : 0; }
}
