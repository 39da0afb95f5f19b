// The play field built in code for the creature, spawner and catching tests:
// a saved stage, creatures with a picture child and atlases by name.
// Everything made is destroyed after each test.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace GameScripts.Tests
{
    public class CreatureScene
    {
        // The field box: 200 wide, 200 below the centre line and 50 above it.
        public static readonly Vector3 BoxMin = new Vector3(-100f, -200f, 0f);
        public static readonly Vector3 BoxMax = new Vector3(100f, 50f, 0f);

        protected readonly List<Object> made = new List<Object>();
        protected SaveDataController save;
        protected UISpriteAtlas[] atlases;
        protected UISpriteAtlas[] alternates;

        [SetUp]
        public void MakeField()
        {
            ScriptTestSetUp.UseTestSettings();
            PlayerPrefs.DeleteAll();
            // Creatures read the variants another test's table left behind.
            VariantSettingsTable.Reset();
            save = Keep(new GameObject("save")).AddComponent<SaveDataController>();
            save.data = new PlayerSaveData();
            atlases = Atlases("atlas", 4);
            alternates = Atlases("alternate", 2);
        }

        [TearDown]
        public void ClearField()
        {
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    Object.DestroyImmediateDefault(made[i]);
            made.Clear();
            // Pending delayed calls of destroyed behaviours go with them.
            TestEngine.Frames(1);
        }

        protected T Keep<T>(T obj) where T : Object
        {
            made.Add(obj);
            return obj;
        }

        UISpriteAtlas[] Atlases(string name, int count)
        {
            var set = new UISpriteAtlas[count];
            for (int i = 0; i < count; ++i)
                set[i] = Keep(new GameObject(name + i)).AddComponent<UISpriteAtlas>();
            return set;
        }

        protected static CreatureStageLook Look(bool alternate, int index)
        {
            return new CreatureStageLook { useAlternate = alternate, atlasIndex = index };
        }

        // A creature as a scene holds it: its object moves and turns, its
        // picture child draws; fields are set before it wakes. Stage looks by
        // default: stage 1 atlas 1, stage 2 alternate 1, stage 3 atlas 3.
        protected CreaturesResponseController Creature(int role, bool canRoam, Vector3 position, bool wake = true,
                                                       int artFacesRight = 0)
        {
            GameObject go = Keep(new GameObject(role == 1 ? "catcher" : "creature"));
            go.SetActive(false);
            go.transform.localPosition = position;
            go.transform.localScale = new Vector3(2f, 3f, 1f);
            UIPositionTween tween = go.AddComponent<UIPositionTween>();
            tween.enabled = false;
            GameObject picture = Keep(new GameObject("picture"));
            picture.transform.parent = go.transform;
            CreaturesResponseController creature = go.AddComponent<CreaturesResponseController>();
            creature.sprite = picture.AddComponent<UISpriteWidget>();
            creature.animation = picture.AddComponent<UISpriteFlipbook>();
            creature.moveTween = tween;
            creature.role = role;
            creature.canRoam = canRoam;
            creature.artFacesRight = artFacesRight;
            creature.spritePrefix = "cat";
            creature.wanderMin = BoxMin;
            creature.wanderMax = BoxMax;
            creature.atlases = atlases;
            creature.alternateAtlases = alternates;
            creature.stageLooks = new[] { Look(false, 0), Look(false, 1), Look(true, 1), Look(false, 3) };
            if (wake)
                go.SetActive(true);
            return creature;
        }

        // A creature standing still where it is put.
        protected CreaturesResponseController StillCreature(int role, Vector3 position)
        {
            CreaturesResponseController creature = Creature(role, false, position);
            creature.Stop();
            creature.transform.localPosition = position;
            return creature;
        }

        // The clock run on by `seconds` in frames of at most `step`: the engine
        // cuts a longer frame's time step short.
        protected static void Run(double seconds, double step = 0.01)
        {
            int frames = (int)Math.Ceiling(seconds / step - 1e-9);
            for (int i = 0; i < frames; ++i)
                TestEngine.Frames(1, seconds / frames);
        }

        // Raises a static event of a class that keeps it as a plain event
        // field, as the game's classes do: tests stand in for its owner.
        public static void RaiseStatic(Type owner, string eventName, params object[] arguments)
        {
            FieldInfo field = owner.GetField(eventName, BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public);
            Assert.IsNotNull(field, owner.Name + "." + eventName);
            Delegate handlers = (Delegate)field.GetValue(null);
            if (handlers != null)
                handlers.DynamicInvoke(arguments);
        }
    }
}
