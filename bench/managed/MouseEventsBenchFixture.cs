// The managed side of the mouse-events benchmark: frames of the engine's
// dispatcher, against the four 2D ray intersections it makes (one a camera:
// the camera's ray through the pointer, cast with the reach and mask the
// dispatcher would use, all found beforehand) called directly; and the
// managed bytes that many frames allocate.
using System;
using System.Reflection;
using QortaEngine;

namespace MouseEventsBench
{
    public static class Fixture
    {
        static Action<int, int> s_Dispatch;
        static Ray[] s_Rays;
        static float[] s_Distances;
        static int[] s_Masks;
        static readonly RaycastHit2D[] s_Hits = new RaycastHit2D[1];

        // Binds the dispatcher and records each camera's ray; gives the number of cameras.
        public static int Prepare(int unused)
        {
            MethodInfo method = typeof(Camera).Assembly.GetType("QortaEngine.SendMouseEvents")
                .GetMethod("DoSendMouseEvents", BindingFlags.NonPublic | BindingFlags.Static);
            s_Dispatch = (Action<int, int>)Delegate.CreateDelegate(typeof(Action<int, int>), method);
            Camera[] cameras = Camera.allCameras;
            s_Rays = new Ray[cameras.Length];
            s_Distances = new float[cameras.Length];
            s_Masks = new int[cameras.Length];
            for (int i = 0; i < cameras.Length; ++i)
            {
                s_Rays[i] = cameras[i].ScreenPointToRay(Input.mousePosition);
                s_Distances[i] = Math.Abs((cameras[i].farClipPlane - cameras[i].nearClipPlane) / s_Rays[i].direction.z);
                s_Masks[i] = cameras[i].cullingMask & cameras[i].eventMask & ~4;
            }
            return cameras.Length;
        }

        public static int Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                s_Dispatch(0, 1);
            return count;
        }

        // The four casts alone: each camera's ray through the pointer, its
        // reach and its mask are found once, in Prepare.
        public static int DirectCasts(int count)
        {
            int total = 0;
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < s_Rays.Length; ++c)
                    total += Physics2D.RayIntersectionIntoArray(s_Rays[c], s_Hits, s_Distances[c], s_Masks[c]);
            return total;
        }

        // Bytes of the managed heap that 1,000 frames add after one frame to warm up.
        public static int BytesPerThousand(int unused)
        {
            Frames(1);
            long before = GC.GetTotalMemory(false);
            Frames(1000);
            long after = GC.GetTotalMemory(false);
            return (int)(after - before);
        }
    }
}
