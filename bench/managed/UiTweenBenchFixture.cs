// The managed side of the tween benchmark: one local-position tween (linear,
// the default curve) on each of many objects, and one behaviour whose Update
// lerps the same transforms in a plain loop; either side is switched on while
// the other is off.
using System;
using QortaEngine;

namespace UiTweenBench
{
    // The plain side: the same transforms between the same ends, one clock
    // read a frame.
    public class PlainLerp : MonoBehaviour
    {
        public Transform[] targets;
        public Vector3[] from;
        public Vector3[] to;
        public float durationSeconds;
        float progress;

        void Update()
        {
            progress = Mathf.ClampZeroOne(progress + UiRealTime.Delta() / durationSeconds);
            for (int i = 0; i < targets.Length; ++i)
                targets[i].localPosition = Vector3.Lerp(from[i], to[i], progress);
        }
    }

    public static class Fixture
    {
        // Long enough that no tween ends while the benchmark runs.
        const float Duration = 3600f;

        static UIPositionTween[] s_Tweens;
        static PlainLerp s_Plain;
        static long s_HeapMark;

        public static int Prepare(int count)
        {
            s_Tweens = new UIPositionTween[count];
            var targets = new Transform[count];
            var from = new Vector3[count];
            var to = new Vector3[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Tweened");
                from[i] = new Vector3(i % 100, i / 100, 0f);
                to[i] = from[i] + new Vector3(0f, 50f, 0f);
                go.transform.localPosition = from[i];
                UIPositionTween tween = go.AddComponent<UIPositionTween>();
                tween.from = from[i];
                tween.to = to[i];
                tween.durationSeconds = Duration;
                targets[i] = go.transform;
                s_Tweens[i] = tween;
            }
            s_Plain = new GameObject("Plain").AddComponent<PlainLerp>();
            s_Plain.targets = targets;
            s_Plain.from = from;
            s_Plain.to = to;
            s_Plain.durationSeconds = Duration;
            s_Plain.enabled = false;
            return 1;
        }

        // 1: the tweens run and the plain behaviour is off; 0: the other way round.
        public static int UseTweens(int on)
        {
            for (int i = 0; i < s_Tweens.Length; ++i)
                s_Tweens[i].enabled = on != 0;
            s_Plain.enabled = on == 0;
            return 1;
        }

        // 1 when every tween has moved off its start and none has ended.
        public static int Moving(int unused)
        {
            for (int i = 0; i < s_Tweens.Length; ++i)
            {
                float p = s_Tweens[i].Progress;
                if (!(p > 0f && p < 1f) || s_Tweens[i].transform.localPosition == s_Tweens[i].from)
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
