// Tweens of a transform run on the coroutine host: moves and turns eased by a
// smooth step, paths along a Catmull-Rom curve through given points, fading
// shakes, and zooms of a camera's field of view. Each starts at once (its
// first step runs inside the call) and ends by itself; moves, turns and
// paths also end when their transform is destroyed, and still call
// onComplete then. Nothing keeps two tweens of one transform apart: the later
// writes win each frame.
using System;
using System.Collections;
using System.Collections.Generic;
using QortaEngine;
using Random = QortaEngine.Random;

namespace QorExtensions
{
    public static class TweenExtensions
    {
        // Values of the space argument; any other starts nothing.
        const int kWorldSpace = 0;
        const int kLocalSpace = 1;

        // --- moving and turning

        public static void MoveTo(this Transform transform, Vector3 target, float duration)
        {
            MoveTo(transform, target, duration, kWorldSpace, null);
        }

        public static void MoveTo(this Transform transform, Vector3 target, float duration, int space)
        {
            MoveTo(transform, target, duration, space, null);
        }

        public static void MoveTo(this Transform transform, Vector3 target, float duration, Action onComplete)
        {
            MoveTo(transform, target, duration, kWorldSpace, onComplete);
        }

        public static void MoveTo(this Transform transform, Vector3 target, float duration, int space, Action onComplete)
        {
            if (space == kWorldSpace)
                Start(Ease(transform, () => transform.position, v => transform.position = v, Vector3.Lerp, target, duration, onComplete));
            else if (space == kLocalSpace)
                Start(Ease(transform, () => transform.localPosition, v => transform.localPosition = v, Vector3.Lerp, target, duration, onComplete));
        }

        public static void RotateToDirection(this Transform transform, Vector3 direction, float duration)
        {
            RotateToDirection(transform, direction, duration, kWorldSpace, null);
        }

        public static void RotateToDirection(this Transform transform, Vector3 direction, float duration, int space)
        {
            RotateToDirection(transform, direction, duration, space, null);
        }

        public static void RotateToDirection(this Transform transform, Vector3 direction, float duration, Action onComplete)
        {
            RotateToDirection(transform, direction, duration, kWorldSpace, onComplete);
        }

        public static void RotateToDirection(this Transform transform, Vector3 direction, float duration, int space, Action onComplete)
        {
            Quaternion target = Quaternion.LookRotationUpY(direction);
            if (space == kWorldSpace)
                TurnTo(transform, target, duration, onComplete);
            else if (space == kLocalSpace)
                Start(Ease(transform, () => transform.localRotation, q => transform.localRotation = q, Quaternion.Slerp, target, duration, onComplete));
        }

        // Toward facing along the transform's right axis, by at most angle degrees.
        public static void TurnBy(this Transform transform, float angle, float duration, Action onComplete = null)
        {
            Quaternion current = transform.rotation;
            Quaternion right = Quaternion.LookRotationUpY(transform.xAxisDirection);
            TurnTo(transform, Quaternion.RotateTowards(current, right, angle), duration, onComplete);
        }

        public static void LookAtPoint(this Transform transform, Vector3 point, float duration, Action onComplete = null)
        {
            TurnTo(transform, Quaternion.LookRotationUpY(point - transform.position), duration, onComplete);
        }

        // The other transform's position as it is now.
        public static void LookAtTransform(this Transform transform, Transform other, float duration, Action onComplete = null)
        {
            LookAtPoint(transform, other.position, duration, onComplete);
        }

        static void TurnTo(Transform transform, Quaternion target, float duration, Action onComplete)
        {
            Start(Ease(transform, () => transform.rotation, q => transform.rotation = q, Quaternion.Slerp, target, duration, onComplete));
        }

        // t grows unclamped and the test lets t = 1 through, so the target is
        // set once more after it is reached and onComplete comes a frame later.
        static IEnumerator Ease<T>(Transform transform, Func<T> read, Action<T> write, Func<T, T, float, T> blend,
                                   T target, float duration, Action onComplete)
        {
            float t = 0f;
            T start = read();
            while (t <= 1f && transform != null)
            {
                t += CoroutineHost.StepOf(duration);
                write(blend(start, target, Mathf.SmoothStep(0f, 1f, t)));
                yield return null;
            }
            if (onComplete != null)
                onComplete();
        }

        // --- paths

        public static void FollowPath(this Transform transform, IList<Vector3> points, float duration, Action onComplete = null)
        {
            Vector3[] controls = ControlPoints(points);
            Start(PathTween(transform, controls, duration, onComplete));
        }

        // After every step the transform looks at the target (world up).
        public static void FollowPathLookingAt(this Transform transform, IList<Vector3> points, float duration, Transform lookTarget,
                                               Action onComplete = null)
        {
            IEnumerator path = PathTween(transform, ControlPoints(points), duration, null);
            Start(Oriented(transform, path, () => transform.FaceTarget(lookTarget), onComplete));
        }

        // With orientToPath, after every step the transform looks along the way it just moved.
        public static void FollowPathOriented(this Transform transform, IList<Vector3> points, float duration, bool orientToPath,
                                              Action onComplete = null)
        {
            IEnumerator path = PathTween(transform, ControlPoints(points), duration, null);
            Vector3 previous = transform.position;
            Action orient = () => {
                Vector3 moved = transform.position - previous;
                previous = transform.position;
                if (orientToPath && moved.lengthSquared > 0f)
                    transform.rotation = Quaternion.LookRotationUpY(moved);
            };
            Start(Oriented(transform, path, orient, onComplete));
        }

        static IEnumerator Oriented(Transform transform, IEnumerator path, Action orient, Action onComplete)
        {
            while (path.MoveNext())
            {
                orient();
                yield return null;
            }
            if (onComplete != null)
                onComplete();
        }

        // t is neither eased nor clamped: the last step overshoots 1 by up to
        // one frame's share and the object ends a little past the last point.
        // A step that covers the whole path at once (a duration of a frame or
        // less, none, or not a number) puts it on the last point: the curve
        // extrapolated that far flings it off, or overflows the section index.
        static IEnumerator PathTween(Transform transform, Vector3[] controls, float duration, Action onComplete)
        {
            float t = 0f;
            while (t <= 1f && transform != null)
            {
                float step = CoroutineHost.StepOf(duration);
                t += step;
                transform.position = step < 1f ? CurvePoint(controls, t) : controls[controls.Length - 2];
                yield return null;
            }
            if (onComplete != null)
                onComplete();
        }

        public static void PlaceOnPath(this Transform transform, IList<Vector3> points, float percent)
        {
            transform.position = CurvePoint(ControlPoints(points), Mathf.ClampZeroOne(percent));
        }

        public static void PlaceOnPath(this Transform transform, IList<Transform> path, float percent)
        {
            PlaceOnPath(transform, PathPositions(path), percent);
        }

        public static Vector3[] PathPositions(IList<Transform> path)
        {
            Vector3[] positions = new Vector3[path.Count];
            for (int i = 0; i < positions.Length; ++i)
                positions[i] = path[i].position;
            return positions;
        }

        public static Quaternion[] PathRotations(IList<Transform> path)
        {
            Quaternion[] rotations = new Quaternion[path.Count];
            for (int i = 0; i < rotations.Length; ++i)
                rotations[i] = path[i].rotation;
            return rotations;
        }

        // The points with one more at each end: the second point before the
        // first (the curve leaves P0 at rest) and the last point repeated.
        static Vector3[] ControlPoints(IList<Vector3> points)
        {
            int n = points.Count;
            if (n < 2)
                throw new IndexOutOfRangeException("A path needs at least two points, it has " + n);
            Vector3[] controls = new Vector3[n + 2];
            for (int i = 0; i < n; ++i)
                controls[i + 1] = points[i];
            controls[0] = points[1];
            controls[n + 1] = points[n - 1];
            return controls;
        }

        // One Catmull-Rom section per pair of points, equally spaced in t.
        static Vector3 CurvePoint(Vector3[] controls, float t)
        {
            int sections = controls.Length - 3;
            int i = Math.Min((int)Math.Floor(t * sections), sections - 1);
            float u = t * sections - i;
            Vector3 a = controls[i], b = controls[i + 1], c = controls[i + 2], d = controls[i + 3];
            float u2 = u * u, u3 = u2 * u;
            return 0.5f * ((-a + 3f * b - 3f * c + d) * u3 + (2f * a - 5f * b + 4f * c - d) * u2 + (-a + c) * u + 2f * b);
        }

        // --- shakes

        // A fresh direction every frame, fading to nothing: the last frame
        // puts the start position back exactly.
        public static void ShakePosition(this Transform transform, float magnitude, float duration)
        {
            Vector3 start = transform.position;
            Start(CoroutineHost.Progress(duration, p => transform.position = start + Random.onUnitSphere * magnitude * (1f - p)));
        }

        public static void ShakeRotation(this Transform transform, float magnitude, float duration)
        {
            Vector3 start = transform.eulerAngles;
            Start(CoroutineHost.Progress(duration, p => transform.eulerAngles = start + Random.onUnitSphere * magnitude * (1f - p)));
        }

        // --- zoom

        // The camera's field of view eased from its value now to the target.
        public static void ZoomTo(this Camera camera, float fieldOfView, float duration)
        {
            float start = camera.fieldOfView;
            Start(CoroutineHost.Progress(duration, p => camera.fieldOfView = Mathf.Lerp(start, fieldOfView, p)));
        }

        public static Vector3 SmoothLerp(Vector3 from, Vector3 to, float t)
        {
            return Vector3.Lerp(from, to, Mathf.SmoothStep(0f, 1f, t));
        }

        static void Start(IEnumerator tween) { CoroutineHost.Instance.RunCoroutine(tween); }
    }
}
