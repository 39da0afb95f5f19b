// Controls' states and looks, navigation between them, and the button's
// click and submit.
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.Tests
{
    // The host's bent strip: a generic avatar and a controller whose only
    // trigger is "Straighten".
    static class AnimatorTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject MakeBentStrip();
    }
}

namespace QortaEngine.UI.Tests
{
    public class PlainControl : SelectableControl {}

    [TestFixture]
    public class SelectableAndButtonTests
    {
        ControlScene scene;

        [SetUp]
        public void Make() { scene = new ControlScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void ANonInteractableGroupMakesAControlUnavailableUnnavigableAndUnselectable()
        {
            GameObject parent = scene.Rect("Group", null, 160f, 240f, 320f, 480f);
            PlainControl left = scene.Control<PlainControl>("Left", null, 40f, 100f, 40f, 40f);
            PlainControl grouped = scene.Control<PlainControl>("Grouped", parent, 200f, 100f, 40f, 40f);
            Assert.AreSame(grouped, left.NeighbourRight(), "before the group forbids it");
            CanvasGroup group = parent.AddComponent<CanvasGroup>();
            group.interactable = false;
            Assert.IsFalse(grouped.AcceptsInput());
            Assert.IsTrue(grouped.inputEnabled);
            ColorBlock block = grouped.stateColors;
            TestEngine.Frames(8);
            ControlScene.AssertColor(block.unavailableColor * block.tintMultiplier, ControlScene.RendererColor(grouped.visual), "after the fade");
            Assert.IsNull(left.NeighbourRight(), "never a candidate");
            grouped.HandlePointerDown(scene.Pointer(200f, 100f));
            Assert.IsNull(scene.system.selection, "no selection on down");
            // A group that ignores its parents decides alone.
            grouped.gameObject.AddComponent<CanvasGroup>().ignoreParentGroups = true;
            Assert.IsTrue(grouped.AcceptsInput());
        }

        [Test]
        public void PointerStatesFollowPressEnterAndExit()
        {
            PlainControl control = scene.Control<PlainControl>("C", null, 100f, 100f, 40f, 40f);
            PointerEventData pointer = scene.Pointer(100f, 100f);
            control.HandlePointerDown(scene.Pointer(100f, 100f, PointerButton.SecondaryButton));
            Assert.IsFalse(control.pointerHeld, "a secondary button changes nothing");
            Assert.IsNull(scene.system.selection);
            control.HandlePointerEnter(pointer);
            Assert.AreEqual(InteractionState.Hovered, control.currentState);
            pointer.pressTarget = control.gameObject;
            control.HandlePointerDown(pointer);
            Assert.AreEqual(InteractionState.Held, control.currentState);
            Assert.AreSame(control.gameObject, scene.system.selection);
            control.HandlePointerExit(pointer);
            Assert.AreEqual(InteractionState.Hovered, control.currentState, "held and dragged outside");
            control.HandlePointerUp(pointer);
            control.HandleDeselect(pointer);
            Assert.AreEqual(InteractionState.Idle, control.currentState);
        }

        [Test]
        public void TheTintFadesToTheBlockColourTimesTheMultiplier()
        {
            PlainControl control = scene.Control<PlainControl>("C", null, 100f, 100f, 40f, 40f);
            ColorBlock block = ColorBlock.defaultBlock;
            block.heldColor = new Color(0.5f, 0.25f, 1f, 1f);
            block.tintMultiplier = 0.8f;
            block.fadeSeconds = 0.1f;
            control.stateColors = block;
            TestEngine.Frames(8);
            ControlScene.AssertColor(block.idleColor * 0.8f, ControlScene.RendererColor(control.visual), "a property change shows the stored state");
            PointerEventData pointer = scene.Pointer(100f, 100f);
            control.HandlePointerEnter(pointer);
            control.HandlePointerDown(pointer);
            TestEngine.Frames(2, 0.02);
            Assert.AreNotEqual(block.heldColor * 0.8f, ControlScene.RendererColor(control.visual), "still fading");
            TestEngine.Frames(6, 0.02);
            ControlScene.AssertColor(block.heldColor * 0.8f, ControlScene.RendererColor(control.visual), "after the fade");
            control.enabled = false;
            Assert.AreEqual(Color.white, ControlScene.RendererColor(control.visual), "a disabled control shows white at once");
            Assert.IsFalse(control.pointerHeld || control.pointerInside);
        }

        [Test]
        public void TransitionsWithoutTheirTargetDoNothing()
        {
            PlainControl control = scene.Control<PlainControl>("C", null, 100f, 100f, 40f, 40f);
            Color before = ControlScene.RendererColor(control.visual);
            control.transitionKind = TransitionKind.SwapSprite;
            control.PresentState(InteractionState.Held, true);
            control.transitionKind = TransitionKind.AnimatorTrigger;
            StateTriggerNames names = new StateTriggerNames();
            names.heldTrigger = "";
            control.triggerNames = names;
            control.PresentState(InteractionState.Held, true);
            Assert.AreEqual(before, ControlScene.RendererColor(control.visual), "the graphic is left alone");
            control.transitionKind = TransitionKind.TintColor;
            control.visual = null;
            control.PresentState(InteractionState.Held, false);
        }

        // The trigger transition resets the four state triggers and sets the
        // new state's own, on a live animator with a controller only.
        [Test]
        public void AnAnimatorTriggerTransitionSetsOnlyTheNewStatesTrigger()
        {
            PlainControl control = scene.Control<PlainControl>("Animated", null, 100f, 100f, 40f, 40f);
            GameObject strip = AnimatorTestCalls.MakeBentStrip();
            try
            {
                Animator source = strip.GetComponent<Animator>();
                Animator animator = control.gameObject.AddComponent<Animator>();
                Assert.AreSame(animator, control.stateAnimator);
                animator.avatar = source.avatar;
                animator.runtimeAnimatorController = source.runtimeAnimatorController;
                animator.Update(0.0f);
                StateTriggerNames names = new StateTriggerNames();
                names.heldTrigger = "Straighten";
                names.idleTrigger = "Unknown";
                control.triggerNames = names;
                control.transitionKind = TransitionKind.AnimatorTrigger;
                control.PresentState(InteractionState.Held, true);
                Assert.IsTrue(animator.ReadBoolParameter("Straighten"), "the held state's trigger");
                control.PresentState(InteractionState.Idle, true);
                Assert.IsFalse(animator.ReadBoolParameter("Straighten"), "reset for the idle state's");
                animator.enabled = false;
                control.PresentState(InteractionState.Held, true);
                animator.enabled = true;
                Assert.IsFalse(animator.ReadBoolParameter("Straighten"), "a disabled animator hears nothing");
            }
            finally
            {
                Object.DestroyImmediateDefault(strip);
            }
        }

        [Test]
        public void NavigationPicksTheNearestAlignedControl()
        {
            Assert.AreEqual(SelectableNavigationMode.BothAxes, SelectableNavigation.SelectableNavigationDefault.mode);
            PlainControl origin = scene.Control<PlainControl>("O", null, 100f, 100f, 20f, 20f);
            PlainControl upFirst = scene.Control<PlainControl>("U1", null, 100f, 200f, 20f, 20f);
            PlainControl upSecond = scene.Control<PlainControl>("U2", null, 100f, 200f, 20f, 20f);
            PlainControl side = scene.Control<PlainControl>("S", null, 300f, 100f, 20f, 20f);
            Assert.AreSame(upFirst, origin.NeighbourUp(), "equal scores keep the control enabled first");
            Assert.AreSame(side, origin.NeighbourRight());
            Assert.IsNull(origin.NeighbourLeft(), "nothing to the left");
            // Level with the top edge the upward search starts from: dot 0 never wins.
            upFirst.enabled = upSecond.enabled = false;
            side.enabled = false;
            PlainControl level = scene.Control<PlainControl>("L", null, 200f, 110f, 20f, 20f);
            Assert.IsNull(origin.NeighbourUp());
            level.enabled = false;
            side.enabled = true;

            SelectableNavigation named = new SelectableNavigation();
            named.mode = SelectableNavigationMode.ExplicitNeighbours;
            named.neighbourLeft = side;
            origin.navigationRule = named;
            Assert.AreSame(side, origin.NeighbourLeft());
            Assert.IsNull(origin.NeighbourRight(), "an explicit null is not searched");
            SelectableNavigation horizontal = SelectableNavigation.SelectableNavigationDefault;
            horizontal.mode = SelectableNavigationMode.HorizontalOnly;
            origin.navigationRule = horizontal;
            Assert.IsNull(origin.NeighbourUp());

            origin.HandleMove(scene.Move(NavigationMoveDirection.MoveRight));
            Assert.AreSame(side.gameObject, scene.system.selection);
        }

        [Test]
        public void AButtonClicksOnThePrimaryButtonAndSubmitsWithAHeldFade()
        {
            Button button = scene.Control<Button>("B", null, 100f, 100f, 60f, 30f);
            int clicks = 0;
            button.onClick.AddListener(() => ++clicks);
            button.HandlePointerClick(scene.Pointer(100f, 100f, PointerButton.SecondaryButton));
            Assert.AreEqual(0, clicks, "a secondary click raises nothing");
            button.HandlePointerClick(scene.Pointer(100f, 100f));
            Assert.AreEqual(1, clicks);

            // Frames of half the 0.1 s fade: the held look is complete after one
            // and the fade back starts at the second.
            ColorBlock block = button.stateColors;
            TestEngine.Frames(1, 0.05);
            button.HandleSubmit(new BaseEventData(scene.system));
            Assert.AreEqual(2, clicks, "a submit raises once");
            TestEngine.Frames(1, 0.05);
            ControlScene.AssertColor(block.heldColor, ControlScene.RendererColor(button.visual), "held for the fade");
            TestEngine.Frames(1, 0.05);
            Assert.AreNotEqual(block.heldColor, ControlScene.RendererColor(button.visual), "fading back");
            TestEngine.Frames(4, 0.05);
            ControlScene.AssertColor(block.idleColor, ControlScene.RendererColor(button.visual), "back to its state");

            button.inputEnabled = false;
            button.HandlePointerClick(scene.Pointer(100f, 100f));
            Assert.AreEqual(2, clicks, "not interactable");
        }

        [Test]
        public void AListenerThatDisablesTheButtonStopsTheFadeAndAZeroFadeAppliesAtOnce()
        {
            Button button = scene.Control<Button>("B", null, 100f, 100f, 60f, 30f);
            button.onClick.AddListener(() => button.enabled = false);
            button.HandleSubmit(new BaseEventData(scene.system));
            TestEngine.Frames(2, 0.02);
            Assert.AreEqual(Color.white, ControlScene.RendererColor(button.visual), "no held look");

            Button zero = scene.Control<Button>("Z", null, 200f, 100f, 60f, 30f);
            ColorBlock block = zero.stateColors;
            block.fadeSeconds = 0f;
            zero.stateColors = block;
            System.Collections.IEnumerator fade = zero.MakeSubmitFade();
            zero.PresentState(InteractionState.Held, true);
            Assert.IsFalse(fade.MoveNext(), "the state is shown at the first step");
            Assert.AreEqual(block.idleColor, ControlScene.RendererColor(zero.visual));
        }

        // Destroyed by its own click listener, or by a listener of the
        // selection a press makes, the control ends the event quietly.
        [Test]
        public void AListenerThatDestroysTheControlEndsTheEvent()
        {
            Button submitted = scene.Control<Button>("S", null, 100f, 100f, 60f, 30f);
            submitted.onClick.AddListener(() => Object.DestroyImmediateDefault(submitted.gameObject));
            Assert.DoesNotThrow(() => submitted.HandleSubmit(new BaseEventData(scene.system)));

            for (int kind = 0; kind < 3; ++kind)
            {
                SelectableControl pressed = kind == 0 ? scene.Control<Button>("P", null, 200f, 100f, 60f, 30f)
                                          : kind == 1 ? (SelectableControl)scene.Control<Scrollbar>("Bar", null, 200f, 100f, 60f, 30f)
                                                      : scene.Control<Slider>("Slider", null, 200f, 100f, 60f, 30f);
                EventTriggerComponent trigger = pressed.gameObject.AddComponent<EventTriggerComponent>();
                EventTriggerEntry entry = new EventTriggerEntry();
                entry.kind = EventTriggerKind.SelectKind;
                entry.callback.AddListener(d => Object.DestroyImmediateDefault(pressed.gameObject));
                trigger.entries = new System.Collections.Generic.List<EventTriggerEntry> { entry };
                Assert.DoesNotThrow(() => pressed.HandlePointerDown(scene.Pointer(200f, 100f)), pressed.GetType().Name);
                Assert.IsTrue(pressed == null, "destroyed");
                TestEngine.Frames(2);
            }
        }

        [Test]
        public void ATouchHeldOnAButtonShowsTheHeldTintAndATapClicks()
        {
            Button button = scene.Control<Button>("B", null, 100f, 100f, 80f, 40f);
            int clicks = 0;
            button.onClick.AddListener(() => ++clicks);
            TestEngine.Frames(1);
            scene.Touch(0, 100f, 100f);
            scene.Touch(2, 100f, 100f);
            for (int i = 0; i < 8; ++i)
                scene.Touch(2, 100f, 100f);
            Assert.AreEqual(InteractionState.Held, button.currentState);
            Color held = button.stateColors.heldColor;
            Assert.AreEqual(held, ControlScene.RendererColor(button.visual));
            scene.Touch(3, 100f, 100f);
            Assert.AreEqual(1, clicks);
        }
    }
}
