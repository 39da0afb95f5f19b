// Resources.GetBuiltinResource: the engine's own resources found by type and
// name, with the builtin GUI skin (a scriptable object on the MonoBehaviour
// class) as the resource asked for.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class BuiltinSkin : ScriptableObject {}
    public class DerivedSkin : BuiltinSkin {}
    public class OtherSkin : ScriptableObject {}

    public class BuiltinResourceApiTests
    {
        const string kSkin = "GameSkin/GameSkin.guiskin";

        // The GUI draws with this resource as its skin and looks for the
        // engine's resource file once the table is filled: left so, later
        // tests' controls would draw with this script object, or log that
        // the file is missing.
        [TearDown]
        public void DestroyTheSkin()
        {
            Object skin = Resources.GetBuiltinResource<ScriptableObject>(kSkin);
            if (skin)
                Object.DestroyImmediate(skin, true);
            TestEngine.EmptyBuiltinResources();
        }

        [Test]
        public void TheResourceIsFoundByItsTypeOrABaseScriptTypeOnly()
        {
            Object skin = TestEngine.AddBuiltinScriptResource(kSkin, typeof(BuiltinSkin));
            Assert.IsInstanceOf<BuiltinSkin>(skin);
            object[][] cases = {
                new object[] { "its own type", typeof(BuiltinSkin), kSkin, true },
                new object[] { "a base script type", typeof(ScriptableObject), kSkin, true },
                new object[] { "a type derived from its own", typeof(DerivedSkin), kSkin, false },
                new object[] { "another script type", typeof(OtherSkin), kSkin, false },
                new object[] { "the behaviour branch of its class", typeof(MonoBehaviour), kSkin, false },
                // The table is keyed by exact engine class.
                new object[] { "the engine's Object", typeof(Object), kSkin, false },
                new object[] { "an unrelated engine type", typeof(TextAsset), kSkin, false },
                new object[] { "a type that is no engine object", typeof(string), kSkin, false },
                new object[] { "an unknown path", typeof(BuiltinSkin), "GameSkin/NoSuchSkin.guiskin", false },
                new object[] { "the path in another case", typeof(BuiltinSkin), "gameskin/gameskin.guiskin", false },
            };
            foreach (object[] c in cases)
            {
                Object found = Resources.GetBuiltinResource((Type)c[1], (string)c[2]);
                if ((bool)c[3])
                    Assert.AreSame(skin, found, (string)c[0]);
                else
                    Assert.IsNull((object)found, (string)c[0]);
            }
            Assert.AreSame(skin, Resources.GetBuiltinResource<BuiltinSkin>(kSkin));
            Assert.AreSame(skin, Resources.GetBuiltinResource<ScriptableObject>(kSkin));
            Assert.IsNull((object)Resources.GetBuiltinResource<OtherSkin>(kSkin));
        }

        [Test]
        public void AnEmptyPathOrANullTypeThrows()
        {
            TestEngine.AddBuiltinScriptResource(kSkin, typeof(BuiltinSkin));
            foreach (string path in new[] { "", null })
            {
                ArgumentException empty = Assert.Throws<ArgumentException>(() => Resources.GetBuiltinResource(typeof(BuiltinSkin), path));
                Assert.AreEqual("Invalid path", empty.Message);
                Assert.Throws<ArgumentException>(() => Resources.GetBuiltinResource<BuiltinSkin>(path));
            }
            NullReferenceException noType = Assert.Throws<NullReferenceException>(() => Resources.GetBuiltinResource(null, kSkin));
            Assert.AreEqual("(null)", noType.Message);
        }
    }
}
