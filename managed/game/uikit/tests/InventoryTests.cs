// The example inventory: stats scaled by grade and level, merged and sorted;
// names and colours; and the loadout's slots with the models it mounts.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    [TestFixture]
    public class InventoryTests : KitObjects
    {
        const int CatalogId = 3;
        InvCatalog catalog;

        [SetUp]
        public void MakeCatalog()
        {
            catalog = Add<InvCatalog>("Catalog");
            catalog.catalogId = CatalogId;
        }

        static InvStat Stat(InvStatKind kind, InvStatMode mode, int amount)
        {
            return new InvStat { kind = kind, mode = mode, amount = amount };
        }

        InvItem Item(InvSlot slot, params InvStat[] stats)
        {
            var tpl = new InvItemTemplate { id16 = catalog.items.Count + 1, name = "Sword", slot = slot };
            tpl.stats.AddRange(stats);
            catalog.items.Add(tpl);
            return new InvItem((CatalogId << 16) | tpl.id16);
        }

        static string Shown(List<InvStat> stats)
        {
            var parts = new List<string>();
            foreach (InvStat s in stats)
                parts.Add(s.kind + (s.mode == InvStatMode.Relative ? "%" : "") + s.amount);
            return string.Join(" ", parts.ToArray());
        }

        [TestCase(InvItemGrade.Sturdy, 50, "Armor10")]
        [TestCase(InvItemGrade.Sturdy, 1, "")]               // 10 x 0.0102 rounds to 0 and is left out
        [TestCase(InvItemGrade.Cursed, 50, "Armor-10")]
        [TestCase(InvItemGrade.Broken, 50, "")]
        [TestCase(InvItemGrade.Legendary, 100, "Armor90")]   // 3 x (2 + 4) / 2
        [TestCase((InvItemGrade)12, 50, "")]                 // outside the table: factor 0
        public void GradeAndLevelScaleTheStats(InvItemGrade grade, int level, string expected)
        {
            InvItem item = Item(InvSlot.Slot1, Stat(InvStatKind.Armor, InvStatMode.Absolute, 10));
            item.grade = grade;
            item.level = level;
            Assert.AreEqual(expected, Shown(item.CalculateStats()));
        }

        [Test]
        public void TheMultiplierAtLevelOneIsAFiftiethAndItsSquareHalved()
        {
            InvItem item = Item(InvSlot.Slot1);
            Assert.AreEqual(1, item.level);
            Assert.AreEqual(0.0102f, item.StatMultiplier, 1e-6f);
            item.level = 50;
            Assert.AreEqual(1f, item.StatMultiplier);
        }

        [Test]
        public void SameKindAndModeMergeAndTheBaseStatsStayAsTheyWere()
        {
            InvItem item = Item(InvSlot.Slot1, Stat(InvStatKind.Armor, InvStatMode.Relative, 3), Stat(InvStatKind.Armor, InvStatMode.Absolute, 4),
                                Stat(InvStatKind.Armor, InvStatMode.Absolute, 6));
            item.level = 50;
            Assert.AreEqual("Armor10 Armor%3", Shown(item.CalculateStats()));
            Assert.AreEqual(4, item.Template.stats[1].amount);
            Assert.AreEqual(3, item.Template.stats.Count);
        }

        [Test]
        public void SortingPutsTheFavouredKindsFirstInFourClasses()
        {
            var stats = new List<InvStat>
            {
                Stat(InvStatKind.Strength, InvStatMode.Absolute, -1), Stat(InvStatKind.Mana, InvStatMode.Absolute, 1),
                Stat(InvStatKind.Damage, InvStatMode.Absolute, 5), Stat(InvStatKind.Armor, InvStatMode.Absolute, -2),
                Stat(InvStatKind.Strength, InvStatMode.Absolute, 1), Stat(InvStatKind.Armor, InvStatMode.Relative, 2),
                Stat(InvStatKind.Armor, InvStatMode.Absolute, 7),
            };
            stats.Sort(InvStat.CompareKind6First);
            Assert.AreEqual("Armor7 Armor%2 Armor-2 Damage5 Strength1 Mana1 Strength-1", Shown(stats));
            stats.Sort(InvStat.CompareKind4First);
            Assert.AreEqual("Damage5 Armor7 Armor%2 Armor-2 Strength1 Mana1 Strength-1", Shown(stats));
            Assert.AreEqual(0, InvStat.CompareKind6First(stats[0], Stat(InvStatKind.Damage, InvStatMode.Absolute, 9)));
        }

        [Test]
        public void NamesColoursAndDescriptions()
        {
            InvItem item = Item(InvSlot.Slot2);
            Assert.AreEqual("Sturdy" + UiLiterals.InvItemNameSeparator + "Sword", item.Name);
            Assert.IsNull(new InvItem((CatalogId << 16) | 999).Name);
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), new InvItem(0) { grade = InvItemGrade.Cursed }.GradeColor);
            Assert.AreEqual(new Color(0f, 186f / 255f, 1f, 1f), new InvItem(0) { grade = InvItemGrade.Superior }.GradeColor);
            Assert.AreEqual(Color.white, new InvItem(0) { grade = (InvItemGrade)(-1) }.GradeColor);
            Assert.AreEqual("Armor", InvStat.KindName(InvStatKind.Armor));
            Assert.IsNotNull(InvStat.KindDescription(InvStatKind.Mana));
            Assert.IsNull(InvStat.KindDescription((InvStatKind)9));
        }

        [Test]
        public void ATemplateLookupThatFailedIsMadeAgain()
        {
            var late = new InvItem((7 << 16) | 1);
            Assert.IsNull(late.Template);
            InvCatalog other = Add<InvCatalog>("Late catalog");
            other.catalogId = 7;
            other.items.Add(new InvItemTemplate { id16 = 1, name = "Late" });
            Assert.AreEqual("Late", late.Template.name);
        }

        const string TintShader = "Shader \"Test/Tint\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) } SubShader { Pass { } } }";

        // A loadout with a mount point for slot 3 on a bone below it, and a
        // model prefab with a renderer.
        InvLoadout Character(out InvMountPoint mount, out GameObject prefab)
        {
            InvLoadout loadout = Add<InvLoadout>("Hero");
            mount = Add<InvMountPoint>("Hand", Make("Arm", loadout.transform).transform);
            mount.slot = InvSlot.Slot3;
            prefab = Make("Blade model");
            prefab.AddComponent<MeshRenderer>().material = Keep(new Material(TintShader));
            return loadout;
        }

        [Test]
        public void EquippingMountsTheTintedModelAndNullTakesItAway()
        {
            InvMountPoint mount;
            GameObject prefab;
            InvLoadout loadout = Character(out mount, out prefab);
            InvItem item = Item(InvSlot.Slot3);
            item.Template.attachment = prefab;
            item.Template.color = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.IsNull(loadout.Equip(item), "the slot was empty");
            Assert.IsTrue(loadout.HasItem(item));
            Assert.AreSame(item, loadout.ItemInSlot(InvSlot.Slot3));
            Assert.AreEqual(1, mount.transform.childCount);
            Transform model = mount.transform.GetChild(0);
            Assert.AreEqual(Vector3.zero, model.localPosition);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), model.FindComponentTyped<Renderer>().material.fixedNameColor);
            Assert.AreEqual(Color.white, prefab.GetComponent<Renderer>().sharedMaterial.fixedNameColor, "the prefab keeps its colour");

            Assert.AreSame(item, loadout.UnequipSlot(InvSlot.Slot3));
            TestEngine.Frames(1);
            Assert.AreEqual(0, mount.transform.childCount, "the model left with the item");
            Assert.IsFalse(loadout.HasSlotFilled(InvSlot.Slot3));
        }

        [Test]
        public void AWrongSlotOrNoSlotIsRefusedAndNothingChanges()
        {
            InvMountPoint mount;
            GameObject prefab;
            InvLoadout loadout = Character(out mount, out prefab);
            InvItem item = Item(InvSlot.Slot3);
            Assert.AreSame(item, loadout.Replace(InvSlot.Slot4, item));
            Assert.IsNull(loadout.EquippedItems, "nothing was made");
            Assert.IsFalse(loadout.HasSlotFilled(InvSlot.Slot3));
            Assert.IsNull(loadout.ItemInSlot(InvSlot.Slot3));

            NativeCalls.StartLogCapture();
            Assert.AreSame(item, loadout.Replace(InvSlot.None, item));
            Assert.IsNull(loadout.Replace(InvSlot.None, null));
            var orphan = new InvItem((9 << 16) | 1);
            Assert.AreSame(orphan, loadout.Equip(orphan), "no template: handed back");
            Assert.AreSame(orphan, loadout.Unequip(orphan));
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains(UiLiterals.InvNoSlotAfter, log);
            StringAssert.Contains(string.Format(UiLiterals.InvNoTemplateFormat, orphan.TemplateId), log);
            Assert.IsNull(loadout.EquippedItems);
        }

        // Template data may name a slot past the eight (or below none): the
        // item is handed back with a line naming it, and nothing is worn.
        [TestCase(9)]
        [TestCase(100)]
        [TestCase(-1)]
        public void ASlotPastTheEightIsRefusedWithAMessage(int slot)
        {
            InvMountPoint mount;
            GameObject prefab;
            InvLoadout loadout = Character(out mount, out prefab);
            InvItem item = Item((InvSlot)slot);
            NativeCalls.StartLogCapture();
            Assert.AreSame(item, loadout.Equip(item));
            Assert.IsNull(loadout.Unequip(item));
            Assert.IsNull(loadout.UnequipSlot((InvSlot)slot));
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains(string.Format(UiLiterals.InvBadSlotFormat, item.Name, slot, 8), log);
            Assert.IsFalse(loadout.HasItem(item));
            Assert.AreEqual(0, mount.transform.childCount);
        }

        [Test]
        public void FilledSlotsAnswerPastEmptyEntriesAndUnequipEmptiesTheTemplatesSlot()
        {
            InvLoadout loadout = Add<InvLoadout>("Hero");
            InvItem ring = Item(InvSlot.Slot6);
            InvItem other = Item(InvSlot.Slot6);
            Assert.IsNull(loadout.Equip(ring));
            Assert.IsTrue(loadout.HasSlotFilled(InvSlot.Slot6));
            Assert.IsFalse(loadout.HasSlotFilled(InvSlot.Slot1));
            Assert.IsNull(loadout.ItemInSlot(InvSlot.None));
            Assert.AreSame(ring, loadout.Unequip(other), "the slot is emptied whatever it held");
            Assert.IsFalse(loadout.HasItem(ring));
            Assert.AreEqual(8, loadout.EquippedItems.Length);
        }
    }
}
