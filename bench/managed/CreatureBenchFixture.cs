// The managed side of the creature benchmark: idle creatures spread over the
// field box, each sorting its picture by height in its own Update, and one
// behaviour that sets the same pictures' depths in a plain loop from what it
// fetched beforehand (the transforms, the pictures, each one's box and role).
// Either side is switched on while the other is off; the pictures themselves
// stay off so that only the two sides run.
using System;
using QortaEngine;

namespace CreatureBench
{
    public class PlainDepths : MonoBehaviour
    {
        public Transform[] targets;
        public UISpriteWidget[] pictures;
        public float[] below;
        public float[] above;
        public int[] front;

        void Update()
        {
            for (int i = 0; i < targets.Length; ++i)
            {
                float y = targets[i].localPosition.y;
                float d = y <= 0f ? Mathf.Abs(y) / below[i] * 100f : y / above[i] * -100f;
                pictures[i].depth = (int)Mathf.Floor(d) + front[i];
            }
        }
    }

    public static class Fixture
    {
        static readonly Vector3 BoxMin = new Vector3(-160f, -200f, 0f);
        static readonly Vector3 BoxMax = new Vector3(160f, 120f, 0f);

        static CreaturesResponseController[] s_Creatures;
        static PlainDepths s_Plain;
        static long s_HeapMark;

        public static int Prepare(int count)
        {
            s_Creatures = new CreaturesResponseController[count];
            var targets = new Transform[count];
            var pictures = new UISpriteWidget[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Creature");
                go.SetActive(false);
                // Spread over the box, a few above the centre line.
                float t = (i + 0.5f) / count;
                go.transform.localPosition = new Vector3(BoxMin.x + t * (BoxMax.x - BoxMin.x),
                                                         BoxMin.y + t * (BoxMax.y - BoxMin.y), 0f);
                var picture = new GameObject("Picture");
                picture.transform.parent = go.transform;
                UISpriteWidget sprite = picture.AddComponent<UISpriteWidget>();
                CreaturesResponseController creature = go.AddComponent<CreaturesResponseController>();
                creature.sprite = sprite;
                creature.spritePrefix = "creature";
                creature.wanderMin = BoxMin;
                creature.wanderMax = BoxMax;
                creature.stageLooks = new[] { new CreatureStageLook(), new CreatureStageLook() };
                creature.atlases = new UISpriteAtlas[] { null, null };
                creature.role = i == 0 ? 1 : 0;
                go.SetActive(true);
                sprite.enabled = false;
                s_Creatures[i] = creature;
                targets[i] = go.transform;
                pictures[i] = sprite;
            }
            s_Plain = new GameObject("Plain").AddComponent<PlainDepths>();
            s_Plain.targets = targets;
            s_Plain.pictures = pictures;
            s_Plain.below = new float[count];
            s_Plain.above = new float[count];
            s_Plain.front = new int[count];
            for (int i = 0; i < count; ++i)
            {
                s_Plain.below[i] = Mathf.Abs(s_Creatures[i].wanderMin.y);
                s_Plain.above[i] = s_Creatures[i].wanderMax.y;
                s_Plain.front[i] = s_Creatures[i].role == 1 ? 1 : 0;
            }
            s_Plain.enabled = false;
            return 1;
        }

        // 1: the creatures run and the plain behaviour is off; 0: the other way round.
        public static int UseCreatures(int on)
        {
            for (int i = 0; i < s_Creatures.Length; ++i)
                s_Creatures[i].enabled = on != 0;
            s_Plain.enabled = on == 0;
            return 1;
        }

        // Clears every depth; 1 when the next frame set them all as the depth rule gives.
        public static int ClearDepths(int unused)
        {
            for (int i = 0; i < s_Creatures.Length; ++i)
                s_Creatures[i].sprite.depth = int.MinValue;
            return 1;
        }

        public static int DepthsSet(int unused)
        {
            for (int i = 0; i < s_Creatures.Length; ++i)
            {
                CreaturesResponseController c = s_Creatures[i];
                if (c.sprite.depth != c.DepthAt(c.transform.localPosition.y) || c.sprite.depth == int.MinValue)
                    return 0;
            }
            return 1;
        }

        public static int MarkHeap(int unused)
        {
            s_HeapMark = GC.GetTotalMemory(false);
            return 1;
        }

        // Managed heap bytes added since the mark, a frame over `frames` frames.
        public static int BytesSinceMark(int frames)
        {
            return (int)((GC.GetTotalMemory(false) - s_HeapMark) / Math.Max(frames, 1));
        }
    }
}
