// Key navigation between plain objects placed in code: the 45-degree cone,
// the doubled cross axis, explicit targets (inactive ones fall back to the
// search unless only explicit ones are allowed), disabled candidates, the
// arrow key and tab reaching the UI camera's focus, and older data upgraded.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class KeyNavigationTests : KitObjects
    {
        [TearDown]
        public void ClearFocus()
        {
            UICamera.pendingFocus = null;
            UICamera.focusObject = null;
            UICamera.inputMode = UIInputMode.MouseInput;
        }

        KeyNavigation Nav(string name, float x, float y)
        {
            KeyNavigation n = Add<KeyNavigation>(name);
            n.transform.position = new Vector3(x, y, 0f);
            return n;
        }

        static Vector2 AtAngle(float degrees)
        {
            double r = degrees * System.Math.PI / 180.0;
            return new Vector2((float)(100.0 * System.Math.Cos(r)), (float)(100.0 * System.Math.Sin(r)));
        }

        [TestCase(45f, true)]
        [TestCase(46f, false)]
        public void ACandidateCountsWithinAboutFortyFiveDegrees(float degrees, bool found)
        {
            KeyNavigation from = Nav("from", 0f, 0f);
            Vector2 p = AtAngle(degrees);
            KeyNavigation to = Nav("to", p.x, p.y);
            Assert.AreSame(found ? to.gameObject : null, from.GetRight());
        }

        // (100, 30) weighs 100² + 60² against 110².
        [Test]
        public void TheCrossAxisCountsDouble()
        {
            KeyNavigation from = Nav("from", 0f, 0f);
            Nav("off axis", 100f, 30f);
            KeyNavigation straight = Nav("straight", 110f, 0f);
            Assert.AreSame(straight.gameObject, from.GetRight());
        }

        [TestCase(NavConstraint.Free, true)]
        [TestCase(NavConstraint.ExplicitOnly, false)]
        public void AnInactiveExplicitTargetFallsBackToTheSearch(NavConstraint constraint, bool searched)
        {
            KeyNavigation from = Nav("from", 0f, 0f);
            KeyNavigation below = Nav("below", 0f, -50f);
            GameObject hidden = Make("hidden");
            hidden.SetActive(false);
            from.downTarget = hidden;
            from.constraint = constraint;
            Assert.AreSame(searched ? below.gameObject : null, from.GetDown());
        }

        [Test]
        public void DisabledNavigationsAreNoCandidates()
        {
            KeyNavigation from = Nav("from", 0f, 0f);
            KeyNavigation near = Nav("near", 0f, 40f);
            KeyNavigation far = Nav("far", 0f, 90f);
            near.enabled = false;
            Assert.AreSame(far.gameObject, from.GetUp());
        }

        [TestCase(KeyNavigation.KeyLeft, "left")]
        [TestCase(KeyNavigation.KeyTab, "right")]
        public void AKeyMovesTheFocusToTheNeighbour(int key, string expected)
        {
            KeyNavigation from = Nav("from", 0f, 0f);
            Nav("left", -60f, 0f);
            Nav("right", 60f, 0f);
            from.SendMessageWithValue("OnUiKey", key);
            Assert.AreEqual(expected, UICamera.pendingFocus.name);
        }

        [Test]
        public void OlderTargetsMoveInWhereTheNewFieldIsEmpty()
        {
            GameObject holder = Make("legacy");
            holder.SetActive(false);
            LegacyKeyNavigation nav = holder.AddComponent<LegacyKeyNavigation>();
            GameObject up = Make("up");
            nav.upTarget = up;
            nav.legacyUpTarget = Make("older up").transform;
            Transform olderClick = Make("older click").transform;
            nav.legacyClickTarget = olderClick;
            holder.SetActive(true);
            Assert.AreSame(up, nav.upTarget);
            Assert.IsNotNull(nav.legacyUpTarget);
            Assert.AreSame(olderClick.gameObject, nav.clickTarget);
            Assert.IsNull(nav.legacyClickTarget);
            Assert.IsTrue(KeyNavigation.enabledNavigations.Contains(nav));
        }
    }
}
