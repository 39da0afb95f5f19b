// Drag and drop: the restrictions that refuse a drag start, the one touch
// that may move an item, drops on a container, on its drop parent and on
// nothing, dragged copies, the overlay root and the layouts asked again.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class DragAndDropTests : KitObjects
    {
        UICamera.MouseOrTouch touch;
        GridLayout gridA, gridB;
        MovableItem item;

        [SetUp]
        public void Build()
        {
            gridA = Add<GridLayout>("Grid A");
            gridA.gameObject.AddComponent<DropZone>();
            gridB = Add<GridLayout>("Grid B");
            gridB.gameObject.AddComponent<DropZone>();
            gridB.transform.localPosition = new Vector3(500f, 0f, 0f);
            item = Add<MovableItem>("Item", gridA.transform);
            item.gameObject.AddComponent<BoxCollider>();
            Make("Other", gridA.transform);
            TestEngine.Frames(1);
            Touch(1, Vector2.zero);
        }

        [TearDown]
        public void ForgetTouch()
        {
            UICamera.activePointer = null;
            UICamera.activePointerId = -1;
        }

        void Touch(int id, Vector2 moved)
        {
            touch = new UICamera.MouseOrTouch();
            touch.accumDelta = moved;
            UICamera.activePointer = touch;
            UICamera.activePointerId = id;
        }

        void Begin(MovableItem on) { on.SendMessageNoArg("OnUiDragBegin", SendMessageOptions.NoReceiverRequired); }
        void Drag(MovableItem on, float x, float y) { on.SendMessageWithValue("OnUiDrag", new Vector2(x, y)); }

        void Finish(MovableItem on, GameObject over)
        {
            touch.target = over;
            on.SendMessageNoArg("OnUiDragFinish", SendMessageOptions.NoReceiverRequired);
        }

        static bool Dragging(MovableItem m) { return m.dragTouchId != MovableItem.NotDragging; }

        [TestCase(DragRestriction.HorizontalDrag, 3f, 5f, false)]
        [TestCase(DragRestriction.HorizontalDrag, 5f, 3f, true)]
        [TestCase(DragRestriction.VerticalDrag, 3f, 5f, true)]
        [TestCase(DragRestriction.VerticalDrag, 5f, 3f, false)]
        [TestCase(DragRestriction.NoRestriction, 3f, 5f, true)]
        public void AnAxisRestrictionRefusesTheOtherDirection(DragRestriction r, float dx, float dy, bool drags)
        {
            item.restriction = r;
            Touch(1, new Vector2(dx, dy));
            Begin(item);
            Assert.AreEqual(drags, Dragging(item));
            Assert.AreEqual(!drags, item.FindComponentTyped<Collider>().enabled);
        }

        [TestCase(5, false)]
        [TestCase(12, true)]
        public void HoldFirstWaitsForTheDelayAfterThePress(int tenths, bool drags)
        {
            item.restriction = DragRestriction.HoldFirst;
            item.holdDelay = 1f;
            item.SendMessageWithValue("OnUiPress", true);
            TestEngine.Frames(tenths, 0.1);
            Begin(item);
            Assert.AreEqual(drags, Dragging(item));
        }

        [Test]
        public void OnlyTheTouchThatStartedMovesAndDropsTheItem()
        {
            Begin(item);
            Vector3 start = item.transform.localPosition;
            Touch(2, new Vector2(9f, 9f));
            Begin(item);
            Drag(item, 10f, 0f);
            Finish(item, gridB.gameObject);
            Assert.AreEqual(start, item.transform.localPosition);
            Assert.AreEqual(1, item.dragTouchId);
            Touch(1, Vector2.zero);
            Drag(item, 10f, 4f);
            Assert.AreEqual(start + new Vector3(10f, 4f, 0f), item.transform.localPosition);
        }

        [Test]
        public void AnItemWhoseHomeWentAwayDuringTheDragGoesWithIt()
        {
            GameObject overlay = Make("Overlay");
            overlay.AddComponent<DragOverlayRoot>();
            Begin(item);
            Assert.AreEqual(overlay.transform, item.transform.parent);
            Object.DestroyImmediateDefault(gridA.gameObject);
            Finish(item, null);
            TestEngine.Frames(1);
            Assert.IsFalse(item);
        }

        [Test]
        public void ADropLandsInTheContainerOrItsDropParentAndBothGridsLayOutAgain()
        {
            Assert.IsFalse(gridA.enabled);
            Begin(item);
            Assert.IsTrue(gridA.enabled, "the old grid closes the gap");
            TestEngine.Frames(1);
            Finish(item, gridB.gameObject);
            Assert.AreEqual(gridB.transform, item.transform.parent);
            Assert.IsTrue(gridB.enabled);
            Assert.IsTrue(item.FindComponentTyped<Collider>().enabled);
            TestEngine.Frames(1);
            Assert.AreEqual(Vector3.zero, item.transform.localPosition, "the new grid's first cell");

            Transform inner = Make("Inner", gridA.transform).transform;
            gridA.FindComponentTyped<DropZone>().dropParent = inner;
            Begin(item);
            Finish(item, gridA.gameObject);
            Assert.AreEqual(inner, item.transform.parent);
        }

        [Test]
        public void ADropOnNothingOrOnAPlainObjectGoesBackHome()
        {
            GameObject plain = Make("Plain");
            foreach (GameObject over in new[] { null, plain })
            {
                Begin(item);
                Drag(item, 30f, 0f);
                Finish(item, over);
                Assert.AreEqual(gridA.transform, item.transform.parent);
                Assert.IsFalse(Dragging(item));
            }
        }

        [Test]
        public void AZoneOnTheItemOrBelowItSendsTheItemHome()
        {
            DropZone own = item.gameObject.AddComponent<DropZone>();
            GameObject below = Make("Below", item.transform);
            below.AddComponent<DropZone>();
            foreach (GameObject over in new[] { item.gameObject, below })
            {
                Begin(item);
                Finish(item, over);
                Assert.AreEqual(gridA.transform, item.transform.parent);
            }
            own.dropParent = below.transform;
            Begin(item);
            Finish(item, gridB.gameObject);
            Assert.AreEqual(gridB.transform, item.transform.parent);
        }

        [Test]
        public void TheOverlayRootCarriesTheItemOnlyWhileItExists()
        {
            Begin(item);
            Assert.AreEqual(gridA.transform, item.transform.parent, "no overlay: the item stays under its parent");
            Finish(item, null);
            DragOverlayRoot overlay = Add<DragOverlayRoot>("Overlay");
            item.transform.localPosition = new Vector3(1f, 2f, 3f);
            Begin(item);
            Assert.AreEqual(overlay.transform, item.transform.parent);
            Assert.AreEqual(0f, item.transform.localPosition.z);
            Finish(item, gridB.gameObject);
            overlay.enabled = false;
            Assert.IsNull(DragOverlayRoot.activeDragRoot);
        }

        [Test]
        public void ADraggedCopyFollowsTheFingerAndGoesOnRelease()
        {
            item.cloneOnDrag = true;
            Vector3 start = item.transform.localPosition;
            Begin(item);
            GameObject copy = touch.dragSource;
            Assert.IsNotNull(copy);
            Assert.AreNotSame(item.gameObject, copy);
            MovableItem carried = copy.GetComponent<MovableItem>();
            Keep(copy);
            Drag(carried, 20f, 0f);
            Assert.AreEqual(start + new Vector3(20f, 0f, 0f), copy.transform.localPosition);
            Assert.AreEqual(start, item.transform.localPosition);
            Finish(carried, gridB.gameObject);
            Assert.IsNull(copy.transform.parent, "the copy leaves at once");
            Assert.AreEqual(gridA.transform, item.transform.parent);
            Assert.IsFalse(Dragging(item));
        }
    }

    [TestFixture]
    public class ScrollRelayTests : ScrollFixture
    {
        [Test]
        public void AFoundAreaFollowsTheItemAndAnAssignedOneStays()
        {
            Eye();
            ScrollableArea first = Area(ScrollAxes.VerticalOnly, 1000, 600);
            ScrollableArea second = Area(ScrollAxes.VerticalOnly, 1000, 600);
            ScrollAreaRelay relay = Add<ScrollAreaRelay>("Item", first.transform);
            ScrollAreaRelay fixedRelay = Add<ScrollAreaRelay>("Fixed", first.transform);
            fixedRelay.scrollArea = second;
            ScrollAreaRelay legacy = Add<ScrollAreaRelay>("Legacy", first.transform);
            legacy.enabled = false;
            legacy.legacyScrollArea = second;
            legacy.enabled = true;
            TestEngine.Frames(1);
            Assert.AreSame(first, relay.scrollArea);
            Assert.AreSame(second, legacy.scrollArea);
            Assert.IsNull(legacy.legacyScrollArea);

            relay.transform.parent = second.transform;
            relay.SendMessageWithValue("OnUiPress", true);
            relay.SendMessageWithValue("OnUiPress", false);
            Assert.AreSame(second, relay.scrollArea, "served again after the release");
            relay.enabled = false;
            relay.transform.parent = first.transform;
            relay.enabled = true;
            Assert.AreSame(first, relay.scrollArea, "and after a re-enable");

            fixedRelay.transform.parent = first.transform;
            fixedRelay.SendMessageWithValue("OnUiPress", true);
            fixedRelay.SendMessageWithValue("OnUiPress", false);
            Assert.AreSame(second, fixedRelay.scrollArea);
        }

        [Test]
        public void ADisabledRelayForwardsNothing()
        {
            Eye();
            ScrollableArea area = Area(ScrollAxes.VerticalOnly, 1000, 600);
            ScrollAreaRelay relay = Add<ScrollAreaRelay>("Item", area.transform);
            TestEngine.Frames(1);
            relay.enabled = false;
            relay.SendMessageWithValue("OnUiScroll", 1f);
            Assert.AreEqual(0f, area.GetWheelImpulse());
            relay.enabled = true;
            relay.SendMessageWithValue("OnUiScroll", 1f);
            Assert.AreNotEqual(0f, area.GetWheelImpulse());
        }
    }
}
