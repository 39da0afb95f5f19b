// What a character of the example inventory wears in its eight slots, shown
// on its model through the mount points of its hierarchy (found once, on the
// first replacement that names a slot).
using QortaEngine;

public class InvLoadout : MonoBehaviour
{
    const int SlotCount = 8;

    InvItem[] equippedItems;
    InvMountPoint[] mountPoints;

    public InvItem[] EquippedItems { get { return equippedItems; } }

    // The item that left the slot, or the given item when the slot is not its template's.
    public InvItem Replace(InvSlot slot, InvItem item)
    {
        InvItemTemplate tpl = item != null ? item.Template : null;
        if (slot == InvSlot.None)
        {
            if (item != null)
                Debug.LogLevel1(UiLiterals.InvNoSlotBefore + item.Name + UiLiterals.InvNoSlotAfter);
            return item;
        }
        if (tpl != null && tpl.slot != slot)
            return item;
        // Template data can name any number: a slot past the eight is refused.
        if ((int)slot < 1 || (int)slot > SlotCount)
        {
            Debug.LogLevel1(string.Format(UiLiterals.InvBadSlotFormat, item != null ? item.Name : "", (int)slot, SlotCount));
            return item;
        }
        if (equippedItems == null)
            equippedItems = new InvItem[SlotCount];
        InvItem prev = equippedItems[(int)slot - 1];
        equippedItems[(int)slot - 1] = item;
        if (mountPoints == null)
            mountPoints = CollectComponentsBelowTyped<InvMountPoint>();
        for (int i = 0; i < mountPoints.Length; ++i)
        {
            InvMountPoint mount = mountPoints[i];
            if (!mount || mount.slot != slot)
                continue;
            GameObject model = mount.Attach(tpl != null ? tpl.attachment : null);
            if (tpl != null && model != null)
            {
                Renderer r = model.GetComponent<Renderer>();
                if (r != null)
                    r.material.fixedNameColor = tpl.color;
            }
        }
        return prev;
    }

    public InvItem Equip(InvItem item)
    {
        if (item == null)
            return null;
        InvItemTemplate tpl = item.Template;
        if (tpl != null)
            return Replace(tpl.slot, item);
        Debug.LogLevel1(string.Format(UiLiterals.InvNoTemplateFormat, item.TemplateId));
        return item;
    }

    public InvItem Unequip(InvItem item)
    {
        if (item == null)
            return null;
        InvItemTemplate tpl = item.Template;
        return tpl != null ? Replace(tpl.slot, null) : item;
    }

    public InvItem UnequipSlot(InvSlot slot) { return Replace(slot, null); }

    public bool HasItem(InvItem item)
    {
        if (equippedItems == null)
            return false;
        for (int i = 0; i < equippedItems.Length; ++i)
            if (equippedItems[i] == item)
                return true;
        return false;
    }

    public bool HasSlotFilled(InvSlot slot)
    {
        if (equippedItems == null)
            return false;
        for (int i = 0; i < equippedItems.Length; ++i)
        {
            InvItem entry = equippedItems[i];
            if (entry == null)
                continue;
            InvItemTemplate tpl = entry.Template;
            if (tpl != null && tpl.slot == slot)
                return true;
        }
        return false;
    }

    public InvItem ItemInSlot(InvSlot slot)
    {
        int index = (int)slot - 1;
        if (slot == InvSlot.None || equippedItems == null || index < 0 || index >= equippedItems.Length)
            return null;
        return equippedItems[index];
    }
}
