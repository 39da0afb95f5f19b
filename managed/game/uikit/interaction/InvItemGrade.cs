// The grades of an owned item of the example inventory, worst to best.
public enum InvItemGrade
{
    Broken = 0,
    Cursed = 1,
    Shoddy = 2,
    Worn = 3,
    Sturdy = 4,
    Polished = 5,
    Improved = 6,
    Crafted = 7,
    Superior = 8,
    Enchanted = 9,
    Epic = 10,
    Legendary = 11,
}
