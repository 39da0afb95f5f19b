// Tiled and filled geometry of the sprite image, and its alpha hit test.
using System.Collections.Generic;
using QortaEngine.Sprites;

namespace QortaEngine.UI
{
    public partial class SpriteImage
    {
        // Tiles per axis at most: a tiny sprite in a huge rectangle stays at 10,000 centre quads.
        const float kMaxTilesPerAxis = 100f;

        void GenerateTiles(List<UIVertex> vertices)
        {
            Sprite sprite = shownSprite;
            Vector4 outer = Vector4.zero, inner = Vector4.zero, border = Vector4.zero;
            Vector2 size = new Vector2(100f, 100f);
            if (sprite != null)
            {
                outer = DataUtility.GetOuterUV(sprite);
                inner = DataUtility.GetInnerUV(sprite);
                border = SliceBorderOf(sprite);
                size = new Vector2(sprite.rect.width, sprite.rect.height);
            }
            Rect r = GetSnappedRect();
            float scale = GetSpritePixelScale();
            float tileW = (size.x - border.x - border.z) / scale;
            float tileH = (size.y - border.y - border.w) / scale;
            border = AdjustBorders(border / scale, r);
            Vector2 uvMin = new Vector2(inner.x, inner.y);
            Vector2 uvMax = new Vector2(inner.z, inner.w);
            float xMin = border.x, xMax = r.width - border.z;
            float yMin = border.y, yMax = r.height - border.w;
            if (tileW * kMaxTilesPerAxis < xMax - xMin || tileH * kMaxTilesPerAxis < yMax - yMin)
            {
                tileW = (xMax - xMin) / kMaxTilesPerAxis;
                tileH = (yMax - yMin) / kMaxTilesPerAxis;
            }
            // A tile size that is not positive (or NaN) would never advance, nor
            // would one below the float step of the area's far edge.
            bool columnsStep = Advances(xMin, xMax, tileW), rowsStep = Advances(yMin, yMax, tileH);
            Vector2 pos = new Vector2(r.x, r.y);
            UIVertex vertex = TintedVertex();
            Vector2 clipped = uvMax;

            if (m_DrawCentre && columnsStep && rowsStep)
            {
                for (float y1 = yMin; y1 < yMax; y1 += tileH)
                {
                    float y2 = TileEnd(y1, tileH, yMax, uvMin.y, uvMax.y, ref clipped.y);
                    clipped.x = uvMax.x;
                    for (float x1 = xMin; x1 < xMax; x1 += tileW)
                    {
                        float x2 = TileEnd(x1, tileW, xMax, uvMin.x, uvMax.x, ref clipped.x);
                        AddQuad(vertices, vertex, new Vector2(x1, y1) + pos, new Vector2(x2, y2) + pos, uvMin, clipped);
                    }
                }
            }

            if (!HasSliceBorder())
                return;
            clipped = uvMax;
            if (rowsStep)
            {
                for (float y1 = yMin; y1 < yMax; y1 += tileH)
                {
                    float y2 = TileEnd(y1, tileH, yMax, uvMin.y, uvMax.y, ref clipped.y);
                    AddQuad(vertices, vertex, new Vector2(0f, y1) + pos, new Vector2(xMin, y2) + pos,
                        new Vector2(outer.x, uvMin.y), new Vector2(uvMin.x, clipped.y));
                    AddQuad(vertices, vertex, new Vector2(xMax, y1) + pos, new Vector2(r.width, y2) + pos,
                        new Vector2(uvMax.x, uvMin.y), new Vector2(outer.z, clipped.y));
                }
            }
            clipped = uvMax;
            if (columnsStep)
            {
                for (float x1 = xMin; x1 < xMax; x1 += tileW)
                {
                    float x2 = TileEnd(x1, tileW, xMax, uvMin.x, uvMax.x, ref clipped.x);
                    AddQuad(vertices, vertex, new Vector2(x1, 0f) + pos, new Vector2(x2, yMin) + pos,
                        new Vector2(uvMin.x, outer.y), new Vector2(clipped.x, uvMin.y));
                    AddQuad(vertices, vertex, new Vector2(x1, yMax) + pos, new Vector2(x2, r.height) + pos,
                        new Vector2(uvMin.x, uvMax.y), new Vector2(clipped.x, outer.w));
                }
            }
            AddQuad(vertices, vertex, new Vector2(0f, 0f) + pos, new Vector2(xMin, yMin) + pos,
                new Vector2(outer.x, outer.y), new Vector2(uvMin.x, uvMin.y));
            AddQuad(vertices, vertex, new Vector2(xMax, 0f) + pos, new Vector2(r.width, yMin) + pos,
                new Vector2(uvMax.x, outer.y), new Vector2(outer.z, uvMin.y));
            AddQuad(vertices, vertex, new Vector2(0f, yMax) + pos, new Vector2(xMin, r.height) + pos,
                new Vector2(outer.x, uvMax.y), new Vector2(uvMin.x, outer.w));
            AddQuad(vertices, vertex, new Vector2(xMax, yMax) + pos, new Vector2(r.width, r.height) + pos,
                new Vector2(uvMax.x, uvMax.y), new Vector2(outer.z, outer.w));
        }

        // Whether repeated steps of the given size move every start from low to
        // high: half the step must still move the larger end.
        static bool Advances(float low, float high, float step)
        {
            if (!(step > 0f))
                return false;
            float far = Mathf.MaxFloat(Mathf.Abs(low), Mathf.Abs(high));
            return far + step * 0.5f > far;
        }

        // Where the tile from start ends: cut at the limit, its far uv cut in proportion.
        static float TileEnd(float start, float step, float limit, float uvLow, float uvHigh, ref float clipped)
        {
            float end = start + step;
            if (end > limit)
            {
                clipped = uvLow + (uvHigh - uvLow) * (limit - start) / (end - start);
                end = limit;
            }
            return end;
        }

        void GenerateFill(List<UIVertex> vertices, bool keepAspect)
        {
            float fraction = m_FillFraction;
            if (fraction < 0.001f)
                return;
            // A NaN fraction (stored data clamps it to itself) shows the whole
            // sprite, as a sweep does: a linear cut by it would make NaN corners.
            if (float.IsNaN(fraction))
                fraction = 1f;
            Vector4 d;
            if (!GetDrawRect(keepAspect, out d))
                return;
            Sprite sprite = shownSprite;
            Vector4 uv = sprite != null ? DataUtility.GetOuterUV(sprite) : Vector4.zero;
            float xMin = d.x, yMin = d.y, xMax = d.z, yMax = d.w;
            float uLo = uv.x, vLo = uv.y, uHi = uv.z, vHi = uv.w;
            // Stored data and the setter keep the start in range; the sweeps index with it.
            int start = ValidFillStart(m_FillKind, m_FillStart);

            if (m_FillKind == SpriteFillMethod.LinearX)
                CutLinear(ref xMin, ref xMax, ref uLo, ref uHi, fraction, start == 1);
            else if (m_FillKind == SpriteFillMethod.LinearY)
                CutLinear(ref yMin, ref yMax, ref vLo, ref vHi, fraction, start == 1);

            SetFillQuad(xMin, yMin, xMax, yMax, uLo, vLo, uHi, vHi, 0f, 1f, 0f, 1f);
            UIVertex vertex = TintedVertex();
            if (fraction < 1f && m_FillKind == SpriteFillMethod.QuarterSweep)
            {
                if (CutQuadBySweep(s_FillCorners, s_FillUVs, fraction, m_FillClockwise, start))
                    AddQuad(vertices, vertex, s_FillCorners, s_FillUVs);
                return;
            }
            if (fraction < 1f && m_FillKind == SpriteFillMethod.HalfSweep)
            {
                int near = start > 1 ? 1 : 0;
                for (int side = 0; side < 2; ++side)
                {
                    float fx0, fx1, fy0, fy1;
                    if (start == 0 || start == 2)
                    {
                        fy0 = 0f; fy1 = 1f;
                        if (side == near) { fx0 = 0f; fx1 = 0.5f; } else { fx0 = 0.5f; fx1 = 1f; }
                    }
                    else
                    {
                        fx0 = 0f; fx1 = 1f;
                        if (side == near) { fy0 = 0.5f; fy1 = 1f; } else { fy0 = 0f; fy1 = 0.5f; }
                    }
                    SetFillQuad(xMin, yMin, xMax, yMax, uLo, vLo, uHi, vHi, fx0, fx1, fy0, fy1);
                    float value = m_FillClockwise ? fraction * 2f - side : fraction * 2f - (1 - side);
                    if (CutQuadBySweep(s_FillCorners, s_FillUVs, Mathf.ClampZeroOne(value), m_FillClockwise, (side + start + 3) % 4))
                        AddQuad(vertices, vertex, s_FillCorners, s_FillUVs);
                }
                return;
            }
            if (fraction < 1f && m_FillKind == SpriteFillMethod.FullSweep)
            {
                for (int q = 0; q < 4; ++q)
                {
                    float fx0 = q < 2 ? 0f : 0.5f, fx1 = q < 2 ? 0.5f : 1f;
                    float fy0 = q == 0 || q == 3 ? 0f : 0.5f, fy1 = q == 0 || q == 3 ? 0.5f : 1f;
                    SetFillQuad(xMin, yMin, xMax, yMax, uLo, vLo, uHi, vHi, fx0, fx1, fy0, fy1);
                    int k = (q + start) % 4;
                    float value = m_FillClockwise ? fraction * 4f - k : fraction * 4f - (3 - k);
                    if (CutQuadBySweep(s_FillCorners, s_FillUVs, Mathf.ClampZeroOne(value), m_FillClockwise, (q + 2) % 4))
                        AddQuad(vertices, vertex, s_FillCorners, s_FillUVs);
                }
                return;
            }
            AddQuad(vertices, vertex, s_FillCorners, s_FillUVs);
        }

        // One axis of a linear fill: the fraction of the span and of its uvs,
        // kept at the high end when filling from it, else at the low end.
        static void CutLinear(ref float lo, ref float hi, ref float uvLo, ref float uvHi, float fraction, bool fromHigh)
        {
            float fill = (uvHi - uvLo) * fraction;
            if (fromHigh)
            {
                lo = hi - (hi - lo) * fraction;
                uvLo = uvHi - fill;
            }
            else
            {
                hi = lo + (hi - lo) * fraction;
                uvHi = uvLo + fill;
            }
        }

        // The working quad set to the part (fx0..fx1, fy0..fy1) of the area and its uvs.
        static void SetFillQuad(float xMin, float yMin, float xMax, float yMax, float uLo, float vLo, float uHi, float vHi,
                                float fx0, float fx1, float fy0, float fy1)
        {
            float x0 = Mathf.Lerp(xMin, xMax, fx0), x1 = Mathf.Lerp(xMin, xMax, fx1);
            float y0 = Mathf.Lerp(yMin, yMax, fy0), y1 = Mathf.Lerp(yMin, yMax, fy1);
            s_FillCorners[0] = new Vector2(x0, y0);
            s_FillCorners[1] = new Vector2(x0, y1);
            s_FillCorners[2] = new Vector2(x1, y1);
            s_FillCorners[3] = new Vector2(x1, y0);
            float u0 = Mathf.Lerp(uLo, uHi, fx0), u1 = Mathf.Lerp(uLo, uHi, fx1);
            float v0 = Mathf.Lerp(vLo, vHi, fy0), v1 = Mathf.Lerp(vLo, vHi, fy1);
            s_FillUVs[0] = new Vector2(u0, v0);
            s_FillUVs[1] = new Vector2(u0, v1);
            s_FillUVs[2] = new Vector2(u1, v1);
            s_FillUVs[3] = new Vector2(u1, v0);
        }

        // Prepares one quad for a quarter sweep pivoting at the corner; false
        // when none of it shows. A corner outside 0..3 shows nothing.
        static bool CutQuadBySweep(Vector2[] corners, Vector2[] uvs, float fraction, bool clockwise, int corner)
        {
            if (fraction < 0.001f || corner < 0 || corner > 3)
                return false;
            bool invert = (corner & 1) == 1 ? !clockwise : clockwise;
            if (!invert && fraction > 0.999f)
                return true;
            float angle = Mathf.ClampZeroOne(fraction);
            if (invert)
                angle = 1f - angle;
            angle *= 1.5707964f;
            float c = Mathf.Cos(angle), s = Mathf.Sin(angle);
            CutCornersBySweep(corners, c, s, invert, corner);
            CutCornersBySweep(uvs, c, s, invert, corner);
            return true;
        }

        static void CutCornersBySweep(Vector2[] p, float c, float s, bool invert, int corner)
        {
            int i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
            if ((corner & 1) == 1)
            {
                if (s > c)
                {
                    c /= s;
                    s = 1f;
                    if (invert)
                    {
                        p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, c);
                        p[i2].x = p[i1].x;
                    }
                }
                else if (c > s)
                {
                    s /= c;
                    c = 1f;
                    if (!invert)
                    {
                        p[i2].y = Mathf.Lerp(p[i0].y, p[i2].y, s);
                        p[i3].y = p[i2].y;
                    }
                }
                else
                {
                    c = 1f;
                    s = 1f;
                }
                if (!invert)
                    p[i3].x = Mathf.Lerp(p[i0].x, p[i2].x, c);
                else
                    p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, s);
            }
            else
            {
                if (c > s)
                {
                    s /= c;
                    c = 1f;
                    if (!invert)
                    {
                        p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, s);
                        p[i2].y = p[i1].y;
                    }
                }
                else if (s > c)
                {
                    c /= s;
                    s = 1f;
                    if (invert)
                    {
                        p[i2].x = Mathf.Lerp(p[i0].x, p[i2].x, c);
                        p[i3].x = p[i2].x;
                    }
                }
                else
                {
                    c = 1f;
                    s = 1f;
                }
                if (invert)
                    p[i3].y = Mathf.Lerp(p[i0].y, p[i2].y, s);
                else
                    p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, c);
            }
        }

        // Transparent pixels let the pointer through when the minimum is below
        // 1. The mapping reads the base sprite's rect and border, the texel the
        // shown sprite's texture. A texture that cannot be read back accepts.
        public virtual bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera)
        {
            if (m_HitAlphaMinimum >= 1f)
                return true;
            Sprite sprite = shownSprite;
            if (sprite == null)
                return true;
            RectTransform rect = GetRectTransform();
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointOnRectPlane(rect, screenPoint, eventCamera, out local))
                local = Vector2.zero;
            Rect r = GetSnappedRect();
            Vector2 pivot = rect.pivot;
            local.x += pivot.x * r.width;
            local.y += pivot.y * r.height;
            local = MapToSpritePixels(local, r);
            Rect tr = sprite.textureRect;
            Texture2D texture = sprite.texture;
            if (texture == null)
                return true;
            float u = (tr.x + tr.width * Fraction(local.x / tr.width)) / texture.width;
            float v = (tr.y + tr.height * Fraction(local.y / tr.height)) / texture.height;
            try
            {
                return texture.GetPixelBilinear(u, v).a >= m_HitAlphaMinimum;
            }
            catch (QortaException e)
            {
                Debug.LogLevel2WithContext("Sprite image alpha hit test: " + e.Message + " (the point counts as a hit).", this);
                return true;
            }
        }

        // Held to [0, 1]; NaN (a rect or sprite of no size) samples the first texel.
        static float Fraction(float t) { return t >= 0f ? (t <= 1f ? t : 1f) : 0f; }

        Vector2 MapToSpritePixels(Vector2 local, Rect r)
        {
            Sprite sprite = m_BaseSprite;
            if (sprite == null)
                return local;
            Vector2 sr = new Vector2(sprite.rect.width, sprite.rect.height);
            if (m_DrawMode != SpriteDrawMode.NineSlice && m_DrawMode != SpriteDrawMode.Tile)
                return new Vector2(local.x * sr.x / r.width, local.y * sr.y / r.height);
            Vector4 border = SliceBorderOf(sprite);
            Vector4 adj = AdjustBorders(border / GetSpritePixelScale(), r);
            Vector2 size = new Vector2(r.width, r.height);
            for (int a = 0; a < 2; ++a)
            {
                float low = adj[a], high = adj[a + 2];
                if (local[a] <= low)
                    continue;
                if (size[a] - local[a] <= high)
                {
                    local[a] -= size[a] - sr[a];
                    continue;
                }
                if (m_DrawMode == SpriteDrawMode.NineSlice)
                {
                    float t = Mathf.LerpFraction(low, size[a] - high, local[a]);
                    local[a] = Mathf.Lerp(border[a], sr[a] - border[a + 2], t);
                }
                else
                    local[a] = Mathf.WrapToLength(local[a] - low, sr[a] - border[a] - border[a + 2]) + border[a];
            }
            return local;
        }
    }
}
