// The stats an item of the example inventory can carry.
public enum InvStatKind
{
    Strength = 0,
    Constitution = 1,
    Agility = 2,
    Intelligence = 3,
    Damage = 4,
    Crit = 5,
    Armor = 6,
    Health = 7,
    Mana = 8,
}
