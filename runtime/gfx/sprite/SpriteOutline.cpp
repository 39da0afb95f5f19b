// Outline generation: the pixel and corner bitmaps, contour tracing on the
// corner cells, staircase removal, and the two ways of simplifying.
#include "runtime/gfx/sprite/SpriteOutline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <queue>

namespace
{
// Neighbour order for tracing, with y growing downwards.
const int kNeighbourX[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };
// Read together with the row above: index 0 is left, 2 is (0, -1), 4 is right, 6 is (0, 1).
// Consecutive indices are 45 degrees apart, so direction arithmetic can wrap with & 7.
const int kNeighbourY[8] = { 0, -1, -1, -1, 0, 1, 1, 1 };
// 1 / 2457.6 in single precision.
const float kAutomaticDetailFactor = 0.00040690103f;

int DirectionIndex(int dx, int dy)
{
    for (int i = 0; i < 8; ++i)
        if (kNeighbourX[i] == dx && kNeighbourY[i] == dy)
            return i;
    return -1;
}

OutlinePoint MakePoint(float x, float y)
{
    return OutlinePoint{ x, y, 0, 0, 1, 0, -1, 0 };
}

// The % operator keeps the sign of a negative i, so the second step brings it back into range:
// Wrap(-1, 5) is 4. n must not be 0.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

// Distance from p to the nearest point of the segment a-b.
float DistanceToSegment(const OutlinePoint& p, const OutlinePoint& a, const OutlinePoint& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSq = dx * dx + dy * dy;
    float t = 0;
    if (lengthSq > 0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Adds the unit normals (dy, -dx) of the two edges at the point and normalises the sum. Solid
// outlines run with positive area and holes with negative, so the normal points away from the
// opaque side in both cases. When the two normals cancel, the point gets a zero normal and later
// moves leave it in place.
void ComputePointNormal(std::vector<OutlinePoint>& points, int i)
{
    const int n = (int)points.size();
    OutlinePoint& p = points[i];
    const OutlinePoint& prev = points[Wrap(i - 1, n)];
    const OutlinePoint& next = points[Wrap(i + 1, n)];
    float sx = 0, sy = 0;
    const float edges[2][2] = { { p.x - prev.x, p.y - prev.y }, { next.x - p.x, next.y - p.y } };
    for (const auto& e : edges)
    {
        const float length = std::sqrt(e[0] * e[0] + e[1] * e[1]);
        if (length > 1e-5f)
            sx += e[1] / length, sy += -e[0] / length;
    }
    const float length = std::sqrt(sx * sx + sy * sy);
    if (length > 1e-5f)
        p.normalX = sx / length, p.normalY = sy / length;
    else
        p.normalX = p.normalY = 0;
}

// +1 where removing the point adds area to the outline (a dent), -1 where it
// would cut area off (a corner).
void ComputePointConvexity(std::vector<OutlinePoint>& points, int i)
{
    const int n = (int)points.size();
    OutlinePoint& p = points[i];
    const OutlinePoint& prev = points[Wrap(i - 1, n)];
    const OutlinePoint& next = points[Wrap(i + 1, n)];
    // Twice the signed area of the triangle prev, p, next. For (0,0), (2,0), (2,2) it is -4: a
    // corner.
    const float turn = (p.x - prev.x) * (prev.y - next.y) + (p.y - prev.y) * (next.x - prev.x);
    // A straight point counts as a dent when it heads left (or, vertically,
    // up): either way it can go without changing the area.
    const float outX = next.x - p.x, outY = next.y - p.y;
    const bool headsBack = outX < 0 || (outX == 0 && outY < 0);
    p.convexity = turn > 0 || (turn == 0 && headsBack) ? 1 : -1;
}

// ----- bitmaps

std::vector<uint8_t> OpaquePixels(const uint8_t* rgba, int width, int height, int threshold, int dilation)
{
    std::vector<uint8_t> set((size_t)width * height);
    for (size_t i = 0; i < set.size(); ++i)
        set[i] = rgba[i * 4 + 3] > threshold;
    if (dilation > 0)
    {
        const std::vector<int> distance = ComputeL1DistanceField(set, width, height);
        for (size_t i = 0; i < set.size(); ++i)
            set[i] = distance[i] <= dilation;
    }
    return set;
}

// Each opaque pixel marks its four corners, so contour coordinates reach width and height
// inclusive. A block of 3 by 3 pixels marks 4 by 4 corners, and its contour encloses an area of 9.
// A gap one pixel wide closes, because both its sides are corners of opaque neighbours.
void BuildOutlineBitmap(OutlineBitmap& bitmap, const std::vector<uint8_t>& pixels, int width, int height)
{
    bitmap.Resize(width + 1, height + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[(size_t)y * width + x])
            {
                bitmap.Set(x, y, true);
                bitmap.Set(x + 1, y, true);
                bitmap.Set(x, y + 1, true);
                bitmap.Set(x + 1, y + 1, true);
            }
}

// ----- tracing

struct Cell
{
    int x, y;
};

// Sweeps the neighbours from just after the previous cell and takes the first one set. The
// previous cell comes last, at k = 8, so a line one cell wide is walked back the way it came. At
// the bitmap's edge the sweep asks for cells outside it and relies on Get to report them as clear.
bool NextContourPoint(const OutlineBitmap& bitmap, Cell current, Cell previous, Cell& next)
{
    const int from = DirectionIndex(previous.x - current.x, previous.y - current.y);
    for (int k = 1; k <= 8; ++k)
    {
        const int d = (from + k) & 7;
        const Cell c{ current.x + kNeighbourX[d], current.y + kNeighbourY[d] };
        if (bitmap.Get(c.x, c.y))
        {
            next = c;
            return true;
        }
    }
    return false;
}

// Toggles every cell enclosed by the contour, then clears the contour's own
// cells. Enclosed cells are those that the outside cannot reach through
// 4-connected steps without crossing a contour cell (an 8-connected closed
// contour separates the plane that way).
void InvertContourInterior(OutlineBitmap& bitmap, const std::vector<Cell>& contour)
{
    int minX = contour[0].x, maxX = minX, minY = contour[0].y, maxY = minY;
    for (const Cell& c : contour)
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    // One free cell of margin around the contour's box is outside for sure.
    const int w = maxX - minX + 3, h = maxY - minY + 3;
    enum : uint8_t { kUnknown, kOnContour, kOutside };
    std::vector<uint8_t> state((size_t)w * h, kUnknown);
    for (const Cell& c : contour)
        state[(size_t)(c.y - minY + 1) * w + (c.x - minX + 1)] = kOnContour;
    std::vector<int> stack{ 0 };
    state[0] = kOutside;
    while (!stack.empty())
    {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % w, y = i / w;
        const int around[4][2] = { { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } };
        for (const auto& a : around)
        {
            if (a[0] < 0 || a[1] < 0 || a[0] >= w || a[1] >= h)
                continue;
            const int j = a[1] * w + a[0];
            if (state[j] == kUnknown)
            {
                state[j] = kOutside;
                stack.push_back(j);
            }
        }
    }
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            if (state[(size_t)y * w + x] == kUnknown)
            {
                // Local cell (1, 1) is (minX, minY) because of the margin. Toggling turns solid
                // cells off and the cells of a hole on, so the hole is found later as a contour of
                // its own, and an island inside it after one more toggle.
                const int bx = x - 1 + minX, by = y - 1 + minY;
                bitmap.Set(bx, by, !bitmap.Get(bx, by));
            }
    // Cleared rather than toggled: a contour can list a cell twice, and a second toggle would set
    // it again.
    for (const Cell& c : contour)
        bitmap.Set(c.x, c.y, false);
}

// Traces the next contour of the working bitmap into points; false when the
// bitmap is empty. A contour too small to keep comes back with no points.
// The search for a start resumes at firstWord: everything before the last
// start is clear for good (a contour's interior lies in rows below its start),
// and rescanning it made bitmaps of many small contours quadratic.
bool TraceNextContour(SpriteOutlineSet& set, std::vector<OutlinePoint>& points, int& sign, float& area,
                      size_t& firstWord)
{
    OutlineBitmap& working = set.working;
    Cell start{ -1, -1 };
    for (; firstWord < working.bits.size(); ++firstWord)
        if (working.bits[firstWord] != 0)
        {
            // Cells are numbered row by row without padding, so the lowest set bit is the first
            // set cell in that order, with nothing set to its left or in earlier rows. The word is
            // known to be nonzero, which the builtin requires.
            const size_t i = firstWord * 32 + (size_t)__builtin_ctz(working.bits[firstWord]);
            start = Cell{ (int)(i % working.width), (int)(i / working.width) };
            break;
        }
    if (start.x < 0)
        return false;
    sign = set.reference.Get(start.x, start.y) ? '+' : '-';

    std::vector<Cell> contour;
    area = 0;
    Cell previous{ start.x - 1, start.y }, current = start;
    // A contour visits each cell at most four times (once per side).
    const size_t limit = (size_t)working.width * working.height * 4 + 4;
    for (;;)
    {
        contour.push_back(current);
        Cell next;
        if (!NextContourPoint(working, current, previous, next))
            break;
        area += ((float)current.x * next.y - (float)next.x * current.y) / 2;
        if ((next.x == start.x && next.y == start.y) || contour.size() >= limit)
            break;
        previous = current;
        current = next;
    }
    // Done even for contours that are dropped below, since their start cell would otherwise stay
    // set and be found again without end.
    InvertContourInterior(working, contour);

    points.clear();
    // A solid block of 2 by 2 pixels has area 4 and stays. A square hole needs 4 by 4 clear pixels
    // for the same area, because the corners on its rim count as solid.
    if (std::fabs(area) < 4)
        return true;
    for (const Cell& c : contour)
        points.push_back(MakePoint((float)c.x, (float)c.y));
    if ((sign == '+' && area < 0) || (sign == '-' && area > 0))
        std::reverse(points.begin(), points.end());
    area = std::fabs(area);
    return true;
}

// ----- staircase removal

void SimplifyBetweenBreakpoints(const std::vector<OutlinePoint>& points, int a, int b, std::vector<bool>& keep)
{
    // Splits the stretch at the point farthest from the chord until the rest lies close enough.
    // Only b is marked as kept; a is the end of the stretch before, since the breakpoints form a
    // ring.
    const int n = (int)points.size();
    const OutlinePoint& pa = points[a];
    const OutlinePoint& pb = points[b];
    int best = -1;
    float bestCross = 0;
    for (int i = Wrap(a + 1, n); i != b; i = Wrap(i + 1, n))
    {
        const float cross = std::fabs((pa.y - pb.y) * (points[i].x - pa.x) + (pb.x - pa.x) * (points[i].y - pa.y));
        if (best < 0 || cross > bestCross)
            best = i, bestCross = cross;
    }
    // The cross product divided by the longer chord axis is the deviation along the other axis, so
    // the limit is half a cell. From (0,0) to (4,2), the steps (1,0), (2,1) and (3,1) give 2, 0
    // and 2 against a limit of 2, and all three go.
    if (best >= 0 && bestCross > std::max(std::fabs(pa.y - pb.y), std::fabs(pb.x - pa.x)) / 2)
    {
        SimplifyBetweenBreakpoints(points, a, best, keep);
        SimplifyBetweenBreakpoints(points, best, b, keep);
        return;
    }
    keep[b] = true;
}

// Cuts the contour into runs of at most two neighbouring directions, as in a digitised straight
// line, thins each run and moves the remaining points along their normals by push. Points must
// still lie on whole cells one step apart for the direction lookup to work.
void RemoveStaircase(std::vector<OutlinePoint>& points, float push)
{
    const int n = (int)points.size();
    if (n < 3)
        return;
    std::vector<int> breakpoints{ 0 };
    int first = -1, second = -1;
    for (int i = 0; i < n; ++i)
    {
        const OutlinePoint& p = points[i];
        const OutlinePoint& q = points[Wrap(i + 1, n)];
        const int d = DirectionIndex((int)(q.x - p.x), (int)(q.y - p.y));
        if (i == 0)
        {
            first = d;
            continue;
        }
        if (d == first || d == second)
            continue;
        // The second direction of a run must be 45 degrees from the first; & 7 lets indices 7 and
        // 0 count as neighbours.
        if (second < 0 && (((d - first) & 7) == 1 || ((first - d) & 7) == 1))
        {
            second = d;
            continue;
        }
        breakpoints.push_back(i);
        first = d, second = -1;
    }
    // A loop has at least two runs; guard the degenerate case anyway by
    // splitting at the point farthest from the first.
    if (breakpoints.size() == 1)
    {
        int far = 1;
        float best = -1;
        for (int i = 1; i < n; ++i)
        {
            const float dx = points[i].x - points[0].x, dy = points[i].y - points[0].y;
            if (dx * dx + dy * dy > best)
                best = dx * dx + dy * dy, far = i;
        }
        // With a single breakpoint the chord would have zero length, each cross product would be
        // 0, and just one point of the outline would be left.
        breakpoints.push_back(far);
    }
    std::vector<bool> keep((size_t)n, false);
    for (size_t k = 0; k < breakpoints.size(); ++k)
        SimplifyBetweenBreakpoints(points, breakpoints[k], breakpoints[(k + 1) % breakpoints.size()], keep);

    std::vector<OutlinePoint> kept;
    for (int i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(points[i]);
    points.swap(kept);
    // All normals are computed before any point moves, since a moved neighbour would change them.
    for (int i = 0; i < (int)points.size(); ++i)
        ComputePointNormal(points, i);
    for (OutlinePoint& p : points)
    {
        p.x += p.normalX * push;
        p.y += p.normalY * push;
        p.pushDistance = push;
    }
}

// Records the extent of the cleaned and pushed points, clamped to the block because the push can
// carry them past its edge. Simplification does not update it; clipping and the covered rectangle
// use it later.
void ComputeOutlineBounds(SpriteOutline& outline)
{
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const OutlinePoint& p : outline.points)
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    const float w = (float)outline.width, h = (float)outline.height;
    outline.minX = std::clamp(minX, 0.0f, w), outline.maxX = std::clamp(maxX, 0.0f, w);
    outline.minY = std::clamp(minY, 0.0f, h), outline.maxY = std::clamp(maxY, 0.0f, h);
}

// ----- plain simplification

struct OutlineSpan
{
    int start, end, farthest, count;
    // The queue pops the span with the most inner points first, not the one that deviates most.
    bool operator<(const OutlineSpan& o) const { return count < o.count; }
};

// Looks at the points strictly between start and end, wrapping past the last index; farthest stays
// -1 when there are none. start and end must differ.
OutlineSpan MakeOutlineSpan(const std::vector<OutlinePoint>& points, int start, int end)
{
    const int n = (int)points.size();
    OutlineSpan span{ start, end, -1, 0 };
    float best = -1;
    for (int i = Wrap(start + 1, n); i != end; i = Wrap(i + 1, n))
    {
        const float d = DistanceToSegment(points[i], points[start], points[end]);
        if (d >= best)
            best = d, span.farthest = i;
        ++span.count;
    }
    return span;
}

int FarthestPointFrom(const std::vector<OutlinePoint>& points, int from)
{
    int far = from;
    float best = -1;
    for (int i = 0; i < (int)points.size(); ++i)
    {
        const float dx = points[i].x - points[from].x, dy = points[i].y - points[from].y;
        if (dx * dx + dy * dy > best)
            best = dx * dx + dy * dy, far = i;
    }
    return far;
}

// Keeps two far-apart points as anchors, then adds the farthest point of the fullest span until
// the budget is spent. A target of 10 gives 2 anchors and up to 8 more; a target below 5 still
// allows 4 points.
void SimplifyPlain(std::vector<OutlinePoint>& points, int target)
{
    const int n = (int)points.size();
    std::vector<bool> keep((size_t)n, false);
    const int g = FarthestPointFrom(points, 0);
    const int h = FarthestPointFrom(points, g);
    keep[g] = keep[h] = true;
    if (g != h)
    {
        std::priority_queue<OutlineSpan> heap;
        heap.push(MakeOutlineSpan(points, g, h));
        heap.push(MakeOutlineSpan(points, h, g));
        int budget = target < 5 ? 2 : target - 2;
        while (budget > 0 && !heap.empty() && heap.top().count > 0)
        {
            const OutlineSpan span = heap.top();
            heap.pop();
            keep[span.farthest] = true;
            if (--budget == 0)
                break;
            heap.push(MakeOutlineSpan(points, span.start, span.farthest));
            heap.push(MakeOutlineSpan(points, span.farthest, span.end));
        }
    }
    std::vector<OutlinePoint> kept;
    for (int i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(points[i]);
    points.swap(kept);
}

// ----- tight simplification

float ChainCross(const OutlinePoint* const* chain, int count)
{
    // Twice the area that a chain adds to the shoelace sum. Two chains with the same ends can be
    // compared by it, because the rest of the outline cancels out.
    float sum = 0;
    for (int k = 0; k + 1 < count; ++k)
        sum += Cross(chain[k]->x, chain[k]->y, chain[k + 1]->x, chain[k + 1]->y);
    return sum;
}

float ComputeConvexRemovalCost(const std::vector<OutlinePoint>& points, int i)
{
    const int n = (int)points.size();
    const OutlinePoint& p = points[i];
    const OutlinePoint& prev = points[Wrap(i - 1, n)];
    const OutlinePoint& next = points[Wrap(i + 1, n)];
    const float doubled = (p.x - prev.x) * (prev.y - next.y) + (p.y - prev.y) * (next.x - prev.x);
    return doubled >= 0 ? doubled : -1;
}

// How far both neighbours must move along their normals for the point to
// lie on the line through them; negative when no such move exists.
float ConcaveMoveDistance(const std::vector<OutlinePoint>& points, int i)
{
    const int n = (int)points.size();
    const OutlinePoint& p = points[i];
    const OutlinePoint& a = points[Wrap(i - 1, n)];
    const OutlinePoint& b = points[Wrap(i + 1, n)];
    const float dot = a.normalX * b.normalX + a.normalY * b.normalY;
    // Nearly parallel normals (within ten representable steps of 1) would
    // need an unbounded move.
    const float nearOne = 1.0f - 10 * (FLT_EPSILON / 2);
    // Normals 90 degrees or more apart are refused. At a corner of a square the neighbours'
    // normals are opposite, the dot product is -1, and the corner cannot be removed.
    if (dot <= 0 || dot >= nearOne)
        return -1;
    const float ux = a.normalX, uy = a.normalY, vx = b.normalX, vy = b.normalY;
    // With u and v as the normals, the moved neighbours and p are in line when the cross product
    // of (b - a) + t(v - u) and (p - a) - t u is 0. Multiplied out, that is a quadratic in t with
    // these coefficients.
    const float qA = Cross(ux, uy, vx, vy);
    const float qB = -Cross(b.x - a.x, b.y - a.y, ux, uy) + Cross(vx - ux, vy - uy, p.x - a.x, p.y - a.y);
    const float qC = Cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
    float t;
    if (std::fabs(qA) < 1e-5f)
    {
        if (std::fabs(qB) <= 1e-5f)
            return -1;
        t = -qC / qB;
    }
    else
    {
        const float discriminant = qB * qB - 4 * qA * qC;
        if (discriminant < 0)
            return -1;
        const float root = std::sqrt(discriminant);
        const float t0 = std::min((-qB - root) / (2 * qA), (-qB + root) / (2 * qA));
        const float t1 = std::max((-qB - root) / (2 * qA), (-qB + root) / (2 * qA));
        // The smaller move is taken when both are positive; otherwise the larger root is the only
        // one that can still be valid.
        t = t0 > 0 && t1 > 0 ? t0 : t1;
    }
    return t >= 0 ? t : -1;
}

OutlinePoint Moved(const OutlinePoint& p, float t)
{
    OutlinePoint m = p;
    m.x += p.normalX * t, m.y += p.normalY * t;
    return m;
}

// Prices the removal of a corner, where both neighbours slide along their normals until their line
// passes through the point. The result is twice the area gained, the same doubled unit as for
// dents, so the two can be ranked together. A negative cost bars the removal.
float ComputeConcaveRemovalCost(const std::vector<OutlinePoint>& points, int i)
{
    const int n = (int)points.size();
    const float t = ConcaveMoveDistance(points, i);
    if (t < 0)
        return -1;
    const OutlinePoint& p2 = points[Wrap(i - 2, n)];
    const OutlinePoint& p1 = points[Wrap(i - 1, n)];
    const OutlinePoint& n1 = points[Wrap(i + 1, n)];
    const OutlinePoint& n2 = points[Wrap(i + 2, n)];
    const OutlinePoint m1 = Moved(p1, t), mn1 = Moved(n1, t);
    const OutlinePoint* before[5] = { &p2, &p1, &points[i], &n1, &n2 };
    const OutlinePoint* after[4] = { &p2, &m1, &mn1, &n2 };
    return ChainCross(after, 4) - ChainCross(before, 5);
}

bool SegmentsCross(const OutlinePoint& p, const OutlinePoint& q, const OutlinePoint& r, const OutlinePoint& s)
{
    const float d = Cross(q.x - p.x, q.y - p.y, s.x - r.x, s.y - r.y);
    // Parallel segments count as not crossing, even when they overlap. Touching ends do count,
    // which is why callers exclude the edges that share an end with a new segment.
    if (std::fabs(d) < 1e-5f)
        return false;
    const float t = Cross(r.x - p.x, r.y - p.y, s.x - r.x, s.y - r.y) / d;
    const float u = Cross(r.x - p.x, r.y - p.y, q.x - p.x, q.y - p.y) / d;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Whether the segment p-q crosses an edge of the outline, leaving out the
// edges that touch any of the excluded points (those being replaced).
bool SegmentCrossesOutline(const std::vector<OutlinePoint>& points, const OutlinePoint& p, const OutlinePoint& q,
                           const int* excluded, int excludedCount)
{
    const int n = (int)points.size();
    for (int k = 0; k < n; ++k)
    {
        const int k1 = Wrap(k + 1, n);
        bool skip = false;
        for (int e = 0; e < excludedCount && !skip; ++e)
            skip = excluded[e] == k || excluded[e] == k1;
        if (!skip && SegmentsCross(p, q, points[k], points[k1]))
            return true;
    }
    return false;
}

// Takes the cheapest point whose replacement edges do not cut through the outline and removes it.
// toUpdate then lists the surrounding points, in indices after the removal. On false no point was
// removed and toUpdate is unchanged.
bool RemoveCheapestPoint(std::vector<OutlinePoint>& points, std::vector<int>& toUpdate)
{
    const int n = (int)points.size();
    for (int attempt = 0; attempt < n; ++attempt)
    {
        int cheapest = -1;
        float best = FLT_MAX;
        for (int i = 0; i < n; ++i)
        {
            const OutlinePoint& p = points[i];
            // The accumulated cost counts in the ranking, so a stretch that has already absorbed
            // removals becomes less attractive and the change spreads round the outline.
            if (p.removalCost >= 0 && p.removalCost + p.accumulatedCost < best)
                best = p.removalCost + p.accumulatedCost, cheapest = i;
        }
        if (cheapest < 0)
            return false;
        const int i = cheapest;
        const int ip2 = Wrap(i - 2, n), ip1 = Wrap(i - 1, n), in1 = Wrap(i + 1, n), in2 = Wrap(i + 2, n);
        OutlinePoint prev = points[ip1], next = points[in1];
        bool crosses;
        if (points[i].convexity > 0)
        {
            const int excluded[3] = { ip1, i, in1 };
            crosses = SegmentCrossesOutline(points, prev, next, excluded, 3);
        }
        else
        {
            const float t = ConcaveMoveDistance(points, i);
            prev = Moved(prev, t), next = Moved(next, t);
            const int excluded[5] = { ip2, ip1, i, in1, in2 };
            crosses = SegmentCrossesOutline(points, points[ip2], prev, excluded, 5) ||
                      SegmentCrossesOutline(points, prev, next, excluded, 5) ||
                      SegmentCrossesOutline(points, next, points[in2], excluded, 5);
        }
        if (crosses)
        {
            // A blocked point stays out until its cost is computed again; the search goes on with
            // the next cheapest.
            points[i].removalCost = -1;
            continue;
        }
        const float cost = points[i].removalCost;
        prev.accumulatedCost += cost;
        next.accumulatedCost += cost;
        points[ip1] = prev;
        points[in1] = next;
        points.erase(points.begin() + i);
        const int m = n - 1;
        toUpdate.clear();
        for (int k : { ip2, ip1, in1, in2 })
        {
            // The erase moves later points down by one. For n = 6 and i = 0, the neighbours 4, 5,
            // 1, 2 become 3, 4, 0, 1. On very small outlines two of them can be the same point,
            // which is listed once.
            const int shifted = k > i ? k - 1 : k;
            if (std::find(toUpdate.begin(), toUpdate.end(), Wrap(shifted, m)) == toUpdate.end())
                toUpdate.push_back(Wrap(shifted, m));
        }
        return true;
    }
    return false;
}

// Removes one point per round by filling dents or moving neighbours outward, rather than by
// cutting corners off. The first round computes all points, later rounds just those around the
// last removal.
void SimplifyTight(SpriteOutline& outline, int target)
{
    std::vector<OutlinePoint>& points = outline.points;
    std::vector<int>& toUpdate = outline.pointsToUpdate;
    toUpdate.clear();
    for (int i = 0; i < (int)points.size(); ++i)
        toUpdate.push_back(i);
    const int floor = std::max(5, target);
    for (;;)
    {
        const int began = (int)points.size();
        if (began < 3)
            break;
        // Normals get a pass of their own, because the cost of a corner reads the normals of its
        // neighbours.
        for (int i : toUpdate)
        {
            ComputePointNormal(points, i);
            ComputePointConvexity(points, i);
        }
        for (int i : toUpdate)
            points[i].removalCost = points[i].convexity > 0 ? ComputeConvexRemovalCost(points, i)
                                                            : ComputeConcaveRemovalCost(points, i);
        // The count is the one from before the removal, so a floor of 5 lets the loop end with
        // four points.
        if (!RemoveCheapestPoint(points, toUpdate) || began <= floor)
            break;
    }
}

// Cuts the polygon at one axis-aligned line: inside points stay, and an edge that crosses the line
// adds its intersection, in outline order. If all points are outside, the result is empty.
void ClipAgainst(std::vector<OutlinePoint>& points, int axis, float limit, bool keepAbove)
{
    if (points.empty())
        return;
    auto coord = [axis](const OutlinePoint& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const OutlinePoint& p) { return keepAbove ? coord(p) >= limit : coord(p) <= limit; };
    auto intersect = [&](const OutlinePoint& a, const OutlinePoint& b) {
        const float t = (limit - coord(a)) / (coord(b) - coord(a));
        OutlinePoint r = a;
        r.x = axis == 0 ? limit : a.x + (b.x - a.x) * t;
        r.y = axis == 1 ? limit : a.y + (b.y - a.y) * t;
        return r;
    };
    std::vector<OutlinePoint> out;
    const int n = (int)points.size();
    for (int i = 0; i < n; ++i)
    {
        const OutlinePoint& current = points[i];
        const OutlinePoint& previous = points[Wrap(i - 1, n)];
        if (inside(current))
        {
            if (!inside(previous))
                out.push_back(intersect(previous, current));
            out.push_back(current);
        }
        else if (inside(previous))
            out.push_back(intersect(previous, current));
    }
    points.swap(out);
}

// Tight simplification moves points outward; the four cuts bring them back within the extent
// recorded before it.
void ClipOutlineToBounds(SpriteOutline& outline)
{
    ClipAgainst(outline.points, 0, outline.minX, true);
    ClipAgainst(outline.points, 0, outline.maxX, false);
    ClipAgainst(outline.points, 1, outline.minY, true);
    ClipAgainst(outline.points, 1, outline.maxY, false);
}

void SimplifySpriteOutline(SpriteOutline& outline, float amount, int mode)
{
    // Starts again from the cleaned points, so a second call with another amount does not build on
    // the first result.
    outline.points = outline.cleanedPoints;
    const int n = (int)outline.points.size();
    // fmax/fmin rather than clamp: a NaN amount must not reach the int cast.
    const int target = (int)((float)n * (1 - std::fmin(std::fmax(amount, 0.0f), 1.0f)));
    // Forty points with amount 0.75 have a target of 10. An outline of fewer than five points
    // keeps its cleaned points, without the rounding at the end.
    if (n < 5)
        return;
    if (mode == kSpriteOutlineTight)
    {
        SimplifyTight(outline, target);
        if (outline.sign == '+')
            ClipOutlineToBounds(outline);
    }
    else
        SimplifyPlain(outline.points, target);
    for (OutlinePoint& p : outline.points)
        p.x = std::floor(p.x + 0.5f), p.y = std::floor(p.y + 0.5f);
}

// Derives one amount for all outlines: the more area per counted point, the less is simplified. A
// net area of 24576 with a total of 20 gives 1 - 24576 / 2457.6 / 20 = 0.5. Very large areas, and
// an empty list, give 0.
float AutomaticOutlineDetail(const std::vector<SpriteOutline>& outlines, float signedArea)
{
    float total = 0;
    for (const SpriteOutline& o : outlines)
        total += o.sign == '+' ? (float)o.cleanedPoints.size() - 2 : 2;
    if (total <= 0)
        return 0;
    return std::max(0.0f, 1 - kAutomaticDetailFactor * signedArea / total);
}
} // namespace

void OutlineBitmap::Resize(int w, int h)
{
    width = w, height = h;
    bits.assign(((size_t)w * h + 31) / 32, 0);
}

// Works in place in two sweeps, the first carrying distances towards higher x and y, the second
// back. Each reads neighbours already updated in the same sweep, so the loop directions matter.
// The starting value exceeds the largest real distance, width + height - 2.
std::vector<int> ComputeL1DistanceField(const std::vector<uint8_t>& set, int width, int height)
{
    std::vector<int> d((size_t)width * height);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = set[i] ? 0 : width + height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int& v = d[(size_t)y * width + x];
            if (y > 0)
                v = std::min(v, d[(size_t)(y - 1) * width + x] + 1);
            if (x > 0)
                v = std::min(v, d[(size_t)y * width + x - 1] + 1);
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
        {
            int& v = d[(size_t)y * width + x];
            if (y + 1 < height)
                v = std::min(v, d[(size_t)(y + 1) * width + x] + 1);
            if (x + 1 < width)
                v = std::min(v, d[(size_t)y * width + x + 1] + 1);
        }
    return d;
}

void GenerateSpriteOutlines(SpriteOutlineSet& set, const uint8_t* rgba, int width, int height, float amount,
                            int alphaThreshold, int holeFlags, int dilation, float pushDistance, int mode)
{
    set.outlines.clear();
    if (width <= 0 || height <= 0 || rgba == nullptr)
    {
        set.reference.Resize(0, 0);
        set.working.Resize(0, 0);
        return;
    }
    const std::vector<uint8_t> pixels = OpaquePixels(rgba, width, height, alphaThreshold, dilation);
    BuildOutlineBitmap(set.reference, pixels, width, height);
    // Tracing toggles and clears the working copy, so only the reference still tells solid from
    // hole.
    set.working = set.reference;

    const bool automatic = amount < 0;
    const float quarter = (float)width * (float)height / 4;
    float signedArea = 0;
    std::vector<OutlinePoint> points;
    int sign = '+';
    float area = 0;
    size_t firstWord = 0;
    while (TraceNextContour(set, points, sign, area, firstWord))
    {
        if (points.empty())
            continue;
        // Automatic mode ignores holes under a quarter of the block: 1024 for 64 by 64 pixels. The
        // contour has already been inverted, so islands inside a skipped hole are still traced.
        if (sign == '-' && (!(holeFlags & 1) || (automatic && area < quarter)))
            continue;
        SpriteOutline outline;
        outline.width = width, outline.height = height;
        outline.sign = sign;
        outline.area = area;
        outline.points.swap(points);
        RemoveStaircase(outline.points, pushDistance);
        ComputeOutlineBounds(outline);
        outline.cleanedPoints = outline.points;
        signedArea += sign == '+' ? area : -area;
        set.outlines.push_back(std::move(outline));
    }

    // The automatic amount needs the net area and point counts of the whole set, so simplification
    // waits until tracing is finished.
    const float s = automatic ? AutomaticOutlineDetail(set.outlines, signedArea) : amount;
    for (SpriteOutline& outline : set.outlines)
        SimplifySpriteOutline(outline, s, mode);
}

// Drops points within 1e-4 of the segment between their neighbours, duplicates included. After an
// erase the index stays, because the point that moved into its place has a new neighbour to be
// tested against.
void RemoveCollinearPoints(std::vector<OutlinePoint>& points)
{
    const float kTolerance = 1e-4f;
    for (size_t i = 1; i + 1 < points.size();)
    {
        if (DistanceToSegment(points[i], points[i - 1], points[i + 1]) <= kTolerance)
            points.erase(points.begin() + (ptrdiff_t)i);
        else
            ++i;
    }
    // The loop leaves out the first and last points, whose neighbours lie across the seam. The
    // last is tested against whichever point is first after this step.
    if (points.size() >= 3 && DistanceToSegment(points.front(), points.back(), points[1]) <= kTolerance)
        points.erase(points.begin());
    const size_t n = points.size();
    if (n >= 3 && DistanceToSegment(points.back(), points[n - 2], points.front()) <= kTolerance)
        points.pop_back();
}

// Cleaning is done on the copy, so the set keeps its points. index must be in range, as it is not
// checked.
SpriteOutline CopySpriteOutline(const SpriteOutlineSet& set, int index)
{
    SpriteOutline copy = set.outlines[(size_t)index];
    RemoveCollinearPoints(copy.points);
    return copy;
}

// Joins the recorded extents, not the current points. An empty list returns false and leaves
// bounds alone.
bool SpriteOutlinesBounds(const std::vector<SpriteOutline>& outlines, Rectf& bounds)
{
    if (outlines.empty())
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const SpriteOutline& o : outlines)
        minX = std::min(minX, o.minX), minY = std::min(minY, o.minY), maxX = std::max(maxX, o.maxX),
        maxY = std::max(maxY, o.maxY);
    bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
