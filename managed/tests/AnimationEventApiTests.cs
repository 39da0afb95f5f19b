// Animation events and clips as scripts make them: the event record's start
// values and lifetime, events lent to a handler, and the clip calls.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    // Keeps what its event handler saw while the engine called it.
    public class AnimationEventProbe : MonoBehaviour
    {
        public AnimationEvent received;
        public float timeInside = -1;
        public AnimationState sender;
        public Exception writeInside;
        public Exception readAfterDestroyInside;

        public void OnStep(AnimationEvent evt)
        {
            received = evt;
            timeInside = evt.time;
            sender = evt.animationState;
            try
            {
                evt.time = 5;
            }
            catch (Exception raised)
            {
                writeInside = raised;
            }
            // The record belongs to the clip: a wrapper that is told to free it leaves it alone.
            typeof(AnimationEvent).GetMethod("Destroy", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(evt, null);
            try
            {
                timeInside = evt.time;
            }
            catch (Exception raised)
            {
                readAfterDestroyInside = raised;
            }
        }
    }

    // A script class that no script asset stands for.
    public class AnimationUnregisteredScript : MonoBehaviour
    {
        public float value;
    }

    public class AnimationEventApiTests
    {
        readonly List<GameObject> m_Objects = new List<GameObject>();

        [TearDown]
        public void DestroyObjects()
        {
            foreach (GameObject o in m_Objects)
                Object.DestroyImmediateDefault(o);
            m_Objects.Clear();
        }

        [Test]
        public void ANewEventHoldsItsStartValues()
        {
            var evt = new AnimationEvent();
            Assert.AreEqual(0f, evt.time);
            Assert.AreEqual("", evt.functionName);
            Assert.AreEqual("", evt.stringParameter);
            Assert.IsNull(evt.objectReferenceParameter);
            Assert.AreEqual(0f, evt.floatParameter);
            Assert.AreEqual(0, evt.intParameter);
            Assert.AreEqual((SendMessageOptions)0, evt.messageOptions);
            Assert.IsNull(evt.animationState);
            evt.data = "shared";
            Assert.AreEqual("shared", evt.stringParameter);
        }

        [Test]
        public void AReferenceToADestroyedObjectIsStoredAsNone()
        {
            var evt = new AnimationEvent();
            var target = new GameObject("target");
            evt.objectReferenceParameter = target;
            Assert.AreEqual(target, evt.objectReferenceParameter);
            Object.DestroyImmediateDefault(target);
            evt.objectReferenceParameter = target;
            Assert.IsNull(evt.objectReferenceParameter);
        }

        [Test]
        public void ADestroyedEventIsOutOfScopeAndMayBeDestroyedAgain()
        {
            var evt = new AnimationEvent();
            MethodInfo destroy = typeof(AnimationEvent).GetMethod("Destroy", BindingFlags.NonPublic | BindingFlags.Instance);
            destroy.Invoke(evt, null);
            destroy.Invoke(evt, null);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { float t = evt.time; });
            Assert.AreEqual("Animation Event is out of scope", raised.Message);
            raised = Assert.Throws<NullReferenceException>(() => evt.time = 1);
            Assert.AreEqual("Animation Event is out of scope", raised.Message);
        }

        [Test]
        public void AnEventLentToAHandlerIsReadOnlyThenOutOfScope()
        {
            AnimationEventProbe probe = TestEngine.AddScript<AnimationEventProbe>("probe");
            m_Objects.Add(probe.gameObject);
            Animation animation = probe.gameObject.AddComponent<Animation>();
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 1, 1));
            var evt = new AnimationEvent();
            evt.time = 0.1f;
            evt.functionName = "OnStep";
            clip.AddEvent(evt);
            animation.AddClip(clip, "step");
            animation.PlayByName("step");
            TestEngine.Frames(6, 0.05);

            Assert.IsNotNull(probe.received);
            Assert.AreEqual(0.1f, probe.timeInside);
            Assert.IsNull(probe.readAfterDestroyInside);
            Assert.AreSame(animation["step"], probe.sender);
            Assert.IsInstanceOf<QortaException>(probe.writeInside);
            Assert.AreEqual("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data",
                            probe.writeInside.Message);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { float t = probe.received.time; });
            Assert.AreEqual("Animation Event is out of scope", raised.Message);
            Assert.Throws<QortaException>(() => probe.received.time = 1);
        }

        [Test]
        public void AClipKeepsItsOwnCopyOfAnAddedEvent()
        {
            var clip = new AnimationClip();
            var evt = new AnimationEvent();
            evt.time = 3;
            clip.AddEvent(evt);
            Assert.AreEqual(3f, clip.length);
            evt.time = 10;
            Assert.AreEqual(3f, clip.length);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => clip.AddEvent(null));
            Assert.AreEqual("(null)", raised.Message);
        }

        [Test]
        public void ClipLengthIsTheStopOfItsCurves()
        {
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.CreateLinear(1, 0, 3, 1));
            Assert.AreEqual(1f, clip.startTime);
            Assert.AreEqual(3f, clip.stopTime);
            Assert.AreEqual(3f, clip.length);
            clip.frameRate = 24;
            Assert.AreEqual(24f, clip.frameRate);
            clip.wrapMode = TimeWrap.PingPong;
            Assert.AreEqual(TimeWrap.PingPong, clip.wrapMode);
            clip.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(4, 5, 6));
            Assert.AreEqual(new Bounds(new Vector3(1, 2, 3), new Vector3(4, 5, 6)), clip.localBounds);
            clip.ClearCurves();
            Assert.AreEqual(1f, clip.length);
        }

        [Test]
        public void SetCurveRefusesAMissingTypeAndAnUnknownScript()
        {
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.CreateLinear(0, 0, 2, 1));
            NullReferenceException raised = Assert.Throws<NullReferenceException>(
                () => clip.SetCurve("", null, "localPosition.z", new AnimationCurve()));
            Assert.AreEqual("(null)", raised.Message);

            var logged = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => logged.Add(message));
            try
            {
                clip.SetCurve("", typeof(AnimationUnregisteredScript), "value", AnimationCurve.CreateLinear(0, 0, 5, 1));
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            CollectionAssert.Contains(logged, "The script class couldn't be found");
            Assert.AreEqual(2f, clip.length);
        }
    }
}
