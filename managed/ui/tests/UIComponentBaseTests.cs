// The component base: the engine's UI messages reach a subclass's overrides,
// and IsActive asks the enabled flag and the object's activity.
using NUnit.Framework;
using QortaEngine.EventSystems;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    public class MessageLogComponent : UIComponentBase
    {
        protected override void OnRectTransformDimensionsChange() { EventLog.Add(this, "dimensions"); }
        protected override void OnBeforeTransformParentChanged() { EventLog.Add(this, "before parent"); }
        protected override void OnTransformParentChanged() { EventLog.Add(this, "parent"); }
        protected override void OnCanvasGroupChanged() { EventLog.Add(this, "group"); }
        protected override void OnDidApplyAnimationProperties() { EventLog.Add(this, "animated"); }
    }

    [TestFixture]
    public class UIComponentBaseTests
    {
        UiEventScene scene;

        [SetUp]
        public void Make() { scene = new UiEventScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void TheEngineMessagesReachTheOverrides()
        {
            GameObject go = scene.Make("Element");
            RectTransform rect = go.AddComponent<RectTransform>();
            MessageLogComponent component = go.AddComponent<MessageLogComponent>();
            GameObject group = scene.Make("Group");
            CanvasGroup canvasGroup = group.AddComponent<CanvasGroup>();
            EventLog.lines.Clear();

            rect.sizeDelta = new Vector2(40f, 30f);
            Assert.AreEqual("Element dimensions", EventLog.Joined());
            EventLog.lines.Clear();
            go.transform.SetParent(group.transform, true);
            Assert.AreEqual("Element before parent, Element parent", EventLog.Joined());
            EventLog.lines.Clear();
            canvasGroup.alpha = 0.5f;
            Assert.AreEqual("Element group", EventLog.Joined());
            Assert.IsTrue(component.IsActive());
        }

        [Test]
        public void IsActiveNeedsTheFlagAndAnActiveObject()
        {
            GameObject parent = scene.Make("Parent");
            MessageLogComponent component = scene.Make("Child", parent).AddComponent<MessageLogComponent>();
            parent.SetActive(false);
            Assert.IsFalse(component.IsActive(), "enabled on an inactive object");
            parent.SetActive(true);
            component.enabled = false;
            Assert.IsFalse(component.IsActive(), "its flag off");
            component.enabled = true;
            Assert.IsTrue(component.IsActive());
            Assert.IsFalse(component.HasBeenDestroyed());
            Object.DestroyImmediateDefault(component);
            Assert.IsTrue(component.HasBeenDestroyed(), "the reference outlives the object");
        }
    }
}
