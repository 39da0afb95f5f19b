// Immediate-mode GUI written for one design resolution, shown on any screen:
// between Begin and End the GUI matrix scales the design area by one factor
// to fit the screen and centres it, with bars on two sides. The GUI matrix
// is reached through GUIMatrixSlots. Main thread only.
using System;
using System.Collections.Generic;
using QortaEngine;

namespace QorExtensions
{
    public static class GuiScaler
    {
        static float nativeWidth;
        static float nativeHeight;
        static float scale = 1f;
        static Vector3 offset;
        static readonly List<Matrix4x4> matrixStack = new List<Matrix4x4>();

        // Added to the centring offset when the matrix is built.
        public static Vector3 extraOffset;

        public static float Scale { get { return scale; } }
        public static Vector2 Offset { get { return new Vector2(offset.x, offset.y); } }

        // The design size fitted to the screen; the current matrix is saved for End.
        public static void Begin(float nativeWidth, float nativeHeight)
        {
            Begin(nativeWidth, nativeHeight, Screen.width, Screen.height);
        }

        internal static void Begin(float nativeWidth, float nativeHeight, int screenWidth, int screenHeight)
        {
            GuiScaler.nativeWidth = nativeWidth;
            GuiScaler.nativeHeight = nativeHeight;
            Matrix4x4 current = GUIMatrixSlots.Get();
            matrixStack.Add(current);
            Fit((float)screenWidth, (float)screenHeight);
            GUIMatrixSlots.Set(current * Matrix4x4.FromTRSInternal(offset + extraOffset, Quaternion.identity, new Vector3(scale, scale, scale)));
        }

        // A relatively wider screen (or a ratio that is not a number) fills
        // the height and centres across; a taller one fills the width.
        static void Fit(float width, float height)
        {
            scale = 1f;
            offset = Vector3.zero;
            if (!(width / height < nativeWidth / nativeHeight))
            {
                scale = height / nativeHeight;
                offset.x += (width - nativeWidth * scale) * 0.5f;
            }
            else
            {
                scale = width / nativeWidth;
                offset.y += (height - nativeHeight * scale) * 0.5f;
            }
        }

        // Nested pairs restore in reverse order. Without a Begin the matrix is left alone.
        public static void End()
        {
            int last = matrixStack.Count - 1;
            if (last < 0)
                throw new IndexOutOfRangeException("GuiScaler.End without a matching Begin");
            Matrix4x4 saved = matrixStack[last];
            matrixStack.RemoveAt(last);
            GUIMatrixSlots.Set(saved);
        }

        // These three do not save the matrix: bracket them with Begin and End.
        public static void Translate(float x, float y)
        {
            Multiply(Matrix4x4.FromTRSInternal(new Vector3(x, y, 0f), Quaternion.identity, Vector3.one));
        }

        public static void Rotate(float angle)
        {
            Multiply(Matrix4x4.FromTRSInternal(Vector3.zero, Quaternion.FromEulerDegrees(0f, 0f, angle), Vector3.one));
        }

        public static void ScaleBy(float factor)
        {
            Multiply(Matrix4x4.FromTRSInternal(Vector3.zero, Quaternion.identity, new Vector3(factor, factor, factor)));
        }

        static void Multiply(Matrix4x4 by) { GUIMatrixSlots.Set(GUIMatrixSlots.Get() * by); }
    }
}
