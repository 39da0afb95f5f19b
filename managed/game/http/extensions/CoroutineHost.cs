// The library's hidden script component on which helpers without a component
// of their own run their coroutines, and the timed-progress routine of the
// tweens.
using System;
using System.Collections;
using QortaEngine;

namespace QorExtensions
{
    public class CoroutineHost : MonoBehaviour
    {
        const string kObjectName = "CoroutineHost";

        static CoroutineHost instance;

        public static CoroutineHost Instance
        {
            get
            {
                if (instance == null)
                {
                    GameObject holder = new GameObject(kObjectName, typeof(CoroutineHost));
                    instance = holder.GetComponent<CoroutineHost>();
                    holder.hideFlags = HideFlags.HiddenNeverSaved;
                }
                return instance;
            }
        }

        // Calls onProgress once a frame with the smooth-stepped share of
        // duration passed, the first time in the starting frame and the last
        // time with exactly 1. A negative duration never gets past 0.
        public static IEnumerator Progress(float duration, Action<float> onProgress)
        {
            float t = 0f;
            while (true)
            {
                t = Mathf.ClampZeroOne(t + StepOf(duration));
                onProgress(Mathf.SmoothStep(0f, 1f, t));
                if (t >= 1f)
                    yield break;
                yield return null;
            }
        }

        // The share of duration this frame adds. A zero duration jumps to the
        // end even in a frame of no time (0 / 0 would stay undefined forever).
        internal static float StepOf(float duration)
        {
            if (duration == 0f)
                return float.PositiveInfinity;
            return Time.deltaTime / duration;
        }
    }
}
