// The engine's exception kinds and the GUI's per-control state cache.
using System;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class QortaExceptionKindTests
    {
        const int kPointerHResult = unchecked((int)0x80004003);

        static readonly Type[] kKinds =
        {
            typeof(QortaException), typeof(QortaExceptionKindB), typeof(QortaExceptionKindC), typeof(QortaExceptionKindD),
        };

        static Exception Make(Type kind, params object[] arguments)
        {
            return (Exception)Activator.CreateInstance(kind, arguments);
        }

        [Test]
        public void EveryConstructorOfEveryKindCarriesThePointerHResult()
        {
            string defaultMessage = new QortaException().Message;
            Assert.IsNotEmpty(defaultMessage);
            Exception inner = new InvalidOperationException("inner");
            foreach (Type kind in kKinds)
            {
                Exception plain = Make(kind);
                Exception withMessage = Make(kind, "m");
                Exception withInner = Make(kind, "m2", inner);
                foreach (Exception made in new[] { plain, withMessage, withInner })
                {
                    Assert.AreEqual(kind, made.GetType());
                    Assert.IsInstanceOf<SystemException>(made, kind.Name);
                    Assert.AreEqual(kPointerHResult, made.HResult, kind.Name + ": " + made.Message);
                }
                Assert.AreEqual(defaultMessage, plain.Message, kind.Name + " shares the default message");
                Assert.AreEqual("m", withMessage.Message);
                Assert.AreEqual("m2", withInner.Message);
                Assert.AreSame(inner, withInner.InnerException);
            }
        }

        [Test]
        public void EveryKindSurvivesSerialization()
        {
            BinaryFormatter formatter = new BinaryFormatter();
            foreach (Type kind in kKinds)
            {
                Exception made = Make(kind, "saved", new ArgumentException("cause"));
                MemoryStream stream = new MemoryStream();
                formatter.Serialize(stream, made);
                stream.Position = 0;
                Exception read = (Exception)formatter.Deserialize(stream);
                Assert.AreEqual(kind, read.GetType());
                Assert.AreEqual("saved", read.Message);
                Assert.AreEqual(kPointerHResult, read.HResult, kind.Name);
                Assert.AreEqual("cause", read.InnerException.Message);
            }
        }

        [Test]
        public void ANativeRaiseCarriesThePointerHResult()
        {
            QortaException raised = Assert.Throws<QortaException>(() => NativeCalls.RaiseQorta("native"));
            Assert.AreEqual("native", raised.Message);
            Assert.AreEqual(kPointerHResult, raised.HResult);
        }
    }

    public class GuiStateObjectCacheTests
    {
        class SliderState { public float value; }
        class DerivedSliderState : SliderState {}
        class TextState {}

        // The cache is internal to the engine assembly: reached by name as
        // the GUI's own callers would reach it.
        static object Call(string name, Type type, int id)
        {
            Type cache = typeof(QortaException).Assembly.GetType("QortaEngine.GuiStateObjectCache", true);
            MethodInfo method = cache.GetMethod(name, BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic);
            return method.Invoke(null, new object[] { type, id });
        }

        static object Get(Type type, int id) { return Call("GetStateObject", type, id); }
        static object Query(Type type, int id) { return Call("QueryStateObject", type, id); }

        [Test]
        public void GetKeepsTheStateOfTheSameTypeAndReplacesAnother()
        {
            const int id = 0x51a7e01;
            SliderState slider = (SliderState)Get(typeof(SliderState), id);
            slider.value = 0.5f;
            Assert.AreSame(slider, Get(typeof(SliderState), id));
            Assert.AreSame(slider, Query(typeof(SliderState), id));

            // Another control took the id: its type wins, the old state is gone.
            TextState text = (TextState)Get(typeof(TextState), id);
            Assert.IsNotNull(text);
            Assert.AreSame(text, Query(typeof(TextState), id));
            Assert.IsNull(Query(typeof(SliderState), id));
            SliderState fresh = (SliderState)Get(typeof(SliderState), id);
            Assert.AreNotSame(slider, fresh);
            Assert.AreEqual(0f, fresh.value);

            // Get matches the exact type; a query accepts a base type.
            DerivedSliderState derived = (DerivedSliderState)Get(typeof(DerivedSliderState), id);
            Assert.AreSame(derived, Query(typeof(SliderState), id));
            Assert.AreNotSame(derived, Get(typeof(SliderState), id));
        }

        [Test]
        public void QueryOfAnIdWithoutStateIsNull()
        {
            // Ids of their own: the GUI's controls keep state under the ids
            // they were given (-1 among them) in every test that draws one.
            Assert.IsNull(Query(typeof(SliderState), 0x51a7e02));
            Assert.IsNull(Query(typeof(object), 0x51a7e03));
        }
    }
}
