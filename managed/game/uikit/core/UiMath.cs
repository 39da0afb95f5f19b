// The kit's numeric helpers: blends, index clamping and wrapping, angles, hex
// digits and packed colours, pixel and texture rectangles, containment,
// frame-rate independent springs and damping, distances to segments and
// quads, the pivot numbering and the DPI adjustment of a height. Pure
// functions of their arguments apart from the engine's math and screen.
using QortaEngine;

public static partial class UiMath
{
    const float OneOver255 = 0.003921569f;
    // Damping is stepped per millisecond; the strength is the per-mille loss per step.
    const float MaxDampingStrength = 1000f;
    // The distance a velocity covers is reported in these units per millisecond.
    const float DistanceScale = 0.06f;

    public static float Mix(float from, float to, float t)
    {
        return from * (1f - t) + to * t;
    }

    public static int ClampToCount(int index, int count)
    {
        if (index < 0)
            return 0;
        return index < count ? index : count - 1;
    }

    // A loop rather than a modulo, so the result is in 0..count-1 for negative
    // indices too.
    public static int WrapIndex(int index, int count)
    {
        if (count <= 0)
            return 0;
        while (index < 0)
            index += count;
        while (index >= count)
            index -= count;
        return index;
    }

    // A float this large no longer changes by a whole turn, so the loop below
    // would never end: such angles are first cut to the remainder of their
    // exact value. An infinite angle has no direction and gives NaN.
    const float LoopedDegreesLimit = 360f * 1024f;

    public static float NormalizeDegrees(float angle)
    {
        if (float.IsInfinity(angle))
            return float.NaN;
        if (angle > LoopedDegreesLimit || angle < -LoopedDegreesLimit)
            angle = (float)System.Math.IEEERemainder(angle, 360.0);
        while (angle > 180f)
            angle -= 360f;
        while (angle < -180f)
            angle += 360f;
        return angle;
    }

    // The floor in floats: an integer floor saturates past its range and
    // would leave most of a large value behind.
    public static float Fraction(float value)
    {
        return value - Mathf.Floor(value);
    }

    // Anything that is not a hex digit reads as 15, so a damaged colour code
    // comes out bright rather than failing.
    public static int HexDigitValue(char ch)
    {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        return 15;
    }

    public static char HexDigitChar(int digit)
    {
        if (digit > 15)
            return 'F';
        if (digit >= 10)
            return (char)(digit + 55);
        return (char)(48 + digit);
    }

    public static string HexText2(int value) { return (value & 0xFF).ToString(UiLiterals.HexFormat); }
    public static string HexText6(int value) { return (value & 0xFFFFFF).ToString(UiLiterals.HexFormat6); }
    public static string HexText8(int value) { return value.ToString(UiLiterals.HexFormat8); }

    // Channels are not clamped: callers pass 0..1.
    public static int PackColor(Color c)
    {
        int r = Mathf.RoundToInt(c.r * 255f);
        int g = Mathf.RoundToInt(c.g * 255f);
        int b = Mathf.RoundToInt(c.b * 255f);
        int a = Mathf.RoundToInt(c.a * 255f);
        return (r << 24) | (g << 16) | (b << 8) | a;
    }

    public static Color UnpackColor(int v)
    {
        return new Color(((v >> 24) & 0xFF) * OneOver255, ((v >> 16) & 0xFF) * OneOver255,
                         ((v >> 8) & 0xFF) * OneOver255, (v & 0xFF) * OneOver255);
    }

    public static Color UnpackColorUnsigned(uint v) { return UnpackColor(unchecked((int)v)); }

    public static string BitString(int value, int bits)
    {
        var text = new System.Text.StringBuilder();
        for (int i = bits; i > 0; --i)
        {
            if (i == 24 || i == 16 || i == 8)
                text.Append(UiLiterals.BitGroupSeparator);
            text.Append(((value >> (i - 1)) & 1) != 0 ? '1' : '0');
        }
        return text.ToString();
    }

    // Pixel y grows downwards, texture y upwards.
    public static Rect PixelsToUv(Rect pixels, int width, int height)
    {
        float w = width, h = height;
        if (w == 0f || h == 0f)
            return pixels;
        return Rect.FromMinMax(pixels.x / w, 1f - (pixels.y + pixels.height) / h, (pixels.x + pixels.width) / w, 1f - pixels.y / h);
    }

    public static Rect UvToPixels(Rect uv, int width, int height, bool roundEdges)
    {
        float xMin = uv.minX * width, xMax = uv.maxX * width;
        float yMin = (1f - uv.maxY) * height, yMax = (1f - uv.minY) * height;
        if (roundEdges)
        {
            xMin = Mathf.RoundToInt(xMin);
            xMax = Mathf.RoundToInt(xMax);
            yMin = Mathf.RoundToInt(yMin);
            yMax = Mathf.RoundToInt(yMax);
        }
        return Rect.FromMinMax(xMin, yMin, xMax, yMax);
    }

    // Each edge lands on its own nearest integer; the setters keep the
    // opposite edge, so the order matters only for the stored sizes.
    public static Rect SnapRect(Rect rect)
    {
        rect.minX = Mathf.RoundToInt(rect.minX);
        rect.minY = Mathf.RoundToInt(rect.minY);
        rect.maxX = Mathf.RoundToInt(rect.maxX);
        rect.maxY = Mathf.RoundToInt(rect.maxY);
        return rect;
    }

    public static Rect SnapUvRect(Rect uv, int width, int height)
    {
        Rect pixels = SnapRect(UvToPixels(uv, width, height, true));
        return PixelsToUv(pixels, width, height);
    }

    // The offset that moves the content inside the area; an area smaller
    // than the content is first widened on both sides by the difference.
    public static Vector2 ContainOffset(Vector2 minRect, Vector2 maxRect, Vector2 minArea, Vector2 maxArea)
    {
        float contentX = maxRect.x - minRect.x, contentY = maxRect.y - minRect.y;
        float areaX = maxArea.x - minArea.x, areaY = maxArea.y - minArea.y;
        if (areaX < contentX)
        {
            float diff = contentX - areaX;
            minArea.x -= diff;
            maxArea.x += diff;
        }
        if (areaY < contentY)
        {
            float diff = contentY - areaY;
            minArea.y -= diff;
            maxArea.y += diff;
        }
        Vector2 offset = Vector2.zero;
        if (minRect.x < minArea.x)
            offset.x += minArea.x - minRect.x;
        if (maxRect.x > maxArea.x)
            offset.x -= maxRect.x - maxArea.x;
        if (minRect.y < minArea.y)
            offset.y += minArea.y - minRect.y;
        if (maxRect.y > maxArea.y)
            offset.y -= maxRect.y - maxArea.y;
        return offset;
    }

    // --- springs: frame times are capped at a second and counted in whole
    // milliseconds, so the approach is the same at any frame rate.

    // A frame time below 0 counts no milliseconds: run backwards, the damping
    // would multiply the velocity instead of decaying it.
    static int WholeMilliseconds(float deltaTime)
    {
        if (deltaTime > 1f)
            deltaTime = 1f;
        return Mathf.MaxInt(Mathf.RoundToInt(deltaTime * 1000f), 0);
    }

    // The damping per millisecond and its sum over the elapsed steps, in
    // closed form. A strength of 0 would divide 0 by log 1 and one of 1000 or
    // more make the factor 0 or negative: it is clamped to 0..1000, and where
    // the factor is 1 (at 0, or a strength too small to move it off 1 in a
    // float) the velocity stays, so it covers velocity × ms, the limit of the form.
    static float DampingSteps(float strength, int ms, out float total)
    {
        strength = Mathf.Clamp(strength, 0f, MaxDampingStrength);
        float factor = (float)(1f - strength * 0.001f);
        if (factor == 1f)
        {
            total = 1f;
            return ms;
        }
        total = Mathf.Pow(factor, ms);
        if (factor == 0f)
            return 0f;
        return (total - 1f) / Mathf.Log(factor);
    }

    public static Vector3 DampenVelocity(ref Vector3 velocity, float strength, float deltaTime)
    {
        float total;
        float steps = DampingSteps(strength, WholeMilliseconds(deltaTime), out total);
        Vector3 moved = velocity * steps;
        velocity = velocity * total;
        return moved * DistanceScale;
    }

    public static Vector2 DampenVelocity(ref Vector2 velocity, float strength, float deltaTime)
    {
        float total;
        float steps = DampingSteps(strength, WholeMilliseconds(deltaTime), out total);
        Vector2 moved = velocity * steps;
        velocity = velocity * total;
        return moved * DistanceScale;
    }

    // Neither NaN nor endless: a step of a damaged setting fails it and is dropped.
    public static bool IsFinite(float v) { return !float.IsNaN(v) && !float.IsInfinity(v); }

    // The share of the way a follower closes in one frame. A rate that is no
    // number (damaged data) snaps: its NaN would otherwise stay in the
    // follower's kept position or turn for good.
    public static float FollowShare(float deltaTime, float rate)
    {
        float share = deltaTime * rate;
        return float.IsNaN(share) ? 1f : Mathf.ClampZeroOne(share);
    }

    public static float SpringFactor(float strength, float deltaTime)
    {
        int ms = WholeMilliseconds(deltaTime);
        float step = 0.001f * strength;
        float value = 0f;
        for (int i = 0; i < ms; ++i)
            value = Mathf.Lerp(value, 1f, step);
        return value;
    }

    public static float SpringTowards(float from, float to, float strength, float deltaTime)
    {
        int ms = WholeMilliseconds(deltaTime);
        float step = 0.001f * strength;
        for (int i = 0; i < ms; ++i)
            from = Mathf.Lerp(from, to, step);
        return from;
    }

    public static Vector2 SpringTowards(Vector2 from, Vector2 to, float strength, float deltaTime)
    {
        return Vector2.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static Vector3 SpringTowards(Vector3 from, Vector3 to, float strength, float deltaTime)
    {
        return Vector3.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static Quaternion SpringTowards(Quaternion from, Quaternion to, float strength, float deltaTime)
    {
        return Quaternion.Slerp(from, to, SpringFactor(strength, deltaTime));
    }

    // Turns the short way, across 180 when that is shorter.
    public static float TurnTowards(float from, float to, float maxStep)
    {
        float diff = NormalizeDegrees(to - from);
        if (Mathf.Abs(diff) > maxStep)
            diff = maxStep * Mathf.Sign(diff);
        return from + diff;
    }

    public static float SegmentDistance(Vector2 point, Vector2 start, Vector2 end)
    {
        Vector2 along = end - start;
        float l2 = along.lengthSquared;
        if (l2 == 0f)
            return (point - start).length;
        float t = Vector2.Dot(point - start, along) / l2;
        if (t < 0f)
            return (point - start).length;
        if (t > 1f)
            return (point - end).length;
        return (point - (start + along * t)).length;
    }

    // 0 inside the quadrilateral (crossing test), else the distance to its
    // nearest edge.
    public static float QuadDistance(Vector2[] screenPoints, Vector2 point)
    {
        bool inside = false;
        for (int i = 0, j = 4; i < 5; j = i++)
        {
            Vector2 a = screenPoints[WrapIndex(i, 4)];
            Vector2 b = screenPoints[WrapIndex(j, 4)];
            if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        if (inside)
            return 0f;
        float best = -1f;
        for (int i = 0; i < 4; ++i)
        {
            float d = SegmentDistance(point, screenPoints[i], screenPoints[WrapIndex(i + 1, 4)]);
            if (d < best || best < 0f)
                best = d;
        }
        return best;
    }

    public static float QuadDistance(Vector3[] worldPoints, Vector2 point, Camera cam)
    {
        var screen = new Vector2[4];
        for (int i = 0; i < 4; ++i)
            screen[i] = cam.WorldToScreenPoint(worldPoints[i]);
        return QuadDistance(screen, point);
    }

    public static Vector2 PivotToOffset(int pivot)
    {
        Vector2 offset = Vector2.zero;
        if (pivot == 1 || pivot == 4 || pivot == 7)
            offset.x = 0.5f;
        else if (pivot == 2 || pivot == 5 || pivot == 8)
            offset.x = 1f;
        if (pivot >= 0 && pivot <= 2)
            offset.y = 1f;
        else if (pivot >= 3 && pivot <= 5)
            offset.y = 0.5f;
        return offset;
    }

    public static int OffsetToPivot(Vector2 offset)
    {
        int column = offset.x == 0f ? 0 : offset.x == 1f ? 2 : 1;
        int row = offset.y == 0f ? 2 : offset.y == 1f ? 0 : 1;
        return row * 3 + column;
    }

    // Heights are designed at 96 dots per inch; a screen that reports no
    // density counts as 160 on the phone platforms. Kept even for centred widgets.
    public static int DpiScaledHeight(int height)
    {
        float dpi = Screen.dpi;
        if (dpi == 0f)
        {
            int platform = Application.platform;
            dpi = platform == 11 || platform == 8 ? 160f : 96f;
        }
        int result = Mathf.RoundToInt(height * (96f / dpi));
        if ((result & 1) == 1)
            ++result;
        return result;
    }
}
