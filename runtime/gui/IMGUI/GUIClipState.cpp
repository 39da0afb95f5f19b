// The clip stack's arithmetic and the device programming of a repaint.
#include "runtime/gui/IMGUI/GUIClipState.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gui/GuiEventRecord.h"
#include "runtime/render/ViewportHelpers.h"

#include <cmath>
#include <limits>

namespace
{
const char kPushEmptyMessage[] = "GUIClip pushing empty stack not allowed.";
const char kInvalidPopMessage[] = "Invalid GUIClip stack popping";
const char kTooManyPopsMessage[] =
    "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
const char kTooManyPushesMessage[] =
    "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
const char kInvalidMatrixMessage[] = "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                     "invertible. Did you scale by 0 on Z-axis?";

void LogClipError(const char* message) { EmitLogMessage(message, 0, "", 0, kLogModeError, 0, 0); }

// The point (p, 0, 1) through m, divided by w; a w this close to 0 gives the origin.
Vector2f ProjectPoint(const Matrix4x4f& m, const Vector2f& p)
{
    // Column 2 is skipped because the point's z is 0, and row 2 because no z is returned.
    const float x = (m.Get(0, 0) * p.x + m.Get(0, 1) * p.y) + m.Get(0, 3);
    const float y = (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y) + m.Get(1, 3);
    const float w = (m.Get(3, 0) * p.x + m.Get(3, 1) * p.y) + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

// The offset cancels the rect's corner (-10000 + 10000 = 0), so under the root local coordinates
// equal absolute ones, while the wide rect leaves room for children at negative positions.
GUIClipEntry RootEntry()
{
    GUIClipEntry root;
    root.physicalRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.rect = root.physicalRect;
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    return root;
}

// Derives the event's local mouse from the stored absolute position, never from its previous local
// value, so repeated pushes and pops do not accumulate error. It reads the stack's top and the
// inverse matrix, so both must be current before the call.
void UpdateEventMouse(GUIClipState& clip, GuiEventRecord& event)
{
    if (clip.stack.empty())
        return;
    const GUIClipEntry& top = clip.stack.back();
    event.mousePosition = GUIClipState::ClipPoint(clip, clip.absoluteMousePosition);
    const Vector2f unscaled = ProjectPoint(clip.inverseMatrix, clip.absoluteMousePosition);
    const Rectf& r = top.physicalRect;
    // The test is made before the scroll is taken off, in the space of physicalRect. Edges are
    // half-open: a clip at x 10 with width 100 holds 10 but not 110, so adjoining clips never both
    // claim the mouse.
    clip.mouseInsideClip = r.x <= unscaled.x && unscaled.x < r.x + r.width && r.y <= unscaled.y &&
                           unscaled.y < r.y + r.height;
    // Both ends of the movement go through the same clip, so its offsets cancel and only the
    // matrix changes the delta. A scroll wheel event keeps the delta it came with.
    if (event.type != kGuiEventScrollWheel)
        event.delta = event.mousePosition - GUIClipState::ClipPoint(clip, clip.previousAbsoluteMousePosition);
}

// Halves round away from zero and negatives become 0: 2.5 gives 3, -1.2 gives 0.
int RoundNonNegative(float value)
{
    const int rounded = (int)std::lround(value);
    return rounded < 0 ? 0 : rounded;
}

void ProgramDevice(const GUIClipState& clip, const GUIClipEntry& entry, float scaleX, float scaleY)
{
    // Without a device (tools, tests of the stack alone) only the arithmetic runs.
    GfxDevice* current = CurrentGfxDeviceOrNull();
    if (current == nullptr)
        return;
    GfxDevice& device = *current;
    // Snaps the corner to a whole pixel, halves going up: 10.5 becomes 11 and -10.5 becomes -10.
    const float px = std::floor(entry.physicalRect.x - entry.renderOffset.x + 0.5f);
    const float py = std::floor(entry.physicalRect.y - entry.renderOffset.y + 0.5f);
    const int pw = RoundNonNegative(entry.physicalRect.width);
    const int ph = RoundNonNegative(entry.physicalRect.height);
    float width, height;
    // The size comes from what is being drawn to: the active render texture first, then the
    // screen, and the device's viewport only when neither exists.
    if (RenderTexture* target = device.GetActiveRenderTexture())
    {
        width = (float)target->GetWidth();
        height = (float)target->GetHeight();
    }
    else if (ScreenManager* screen = ScreenManagerPointer())
    {
        width = (float)screen->GetWidth();
        height = (float)screen->GetHeight();
    }
    else
    {
        int viewport[4];
        device.ReadViewport(viewport);
        width = (float)viewport[2];
        height = (float)viewport[3];
    }
    // Both sizes are divisors below; on this return the device keeps its earlier matrices.
    if (width <= 0.0f || height <= 0.0f)
        return;
    // Undoes the stretch of an orthographic range only as wide as the clip. With scale 1, an
    // identity matrix, an 800 wide target and a 400 wide clip at x 200, k.x is 0.5: the clip's
    // left edge lands at 0.5 * 200 / 400 = 0.25 of the target, which is pixel 200.
    const Vector3f k(scaleX * (float)pw / width, scaleY * (float)ph / height, 1.0f);
    const Vector2f origin = ProjectPoint(clip.matrix, Vector2f(px, py));
    Matrix4x4f base;
    base.SetScale(k);
    base.SetPosition(Vector3f(k.x * origin.x, k.y * origin.y, 0.0f));
    // Multiplying on the right makes clip.matrix act on a vertex first, then the scale and the
    // move to the clip's corner.
    base *= clip.matrix;
    // The viewport spans the whole target, so it does not cut to the clip; the clip rect is handed
    // over separately through the matrix set at the end.
    AssignViewportFromRect(device, Rectf(0.0f, 0.0f, width, height));
    const Vector2f scrolled = ProjectPoint(clip.matrix, Vector2f(-entry.scrollOffset.x, -entry.scrollOffset.y));
    const Vector2f v(k.x * scrolled.x, k.y * scrolled.y);
    Matrix4x4f projection;
    // Bottom is the larger y, so y grows downwards. The range starts at the transformed negative
    // scroll, the local point that lies on the clip's top left corner.
    projection.SetOrtho(v.x, v.x + std::round(entry.physicalRect.width), v.y + std::round(entry.physicalRect.height), v.y,
                        -1.0f, 100.0f);
    projection *= base;
    ApplyHalfTexelOffset(device, false, projection);
    device.AssignProjectionMatrix(projection.GetPtr());
    const Matrix4x4f identity;
    // The projection already contains clip.matrix, so a view other than identity would transform
    // the vertices twice.
    device.AssignViewMatrix(identity.GetPtr());
    SetGUIClipTextureMatrix(clip.visibleRect);
}
} // namespace

// Maps the rect's edges to 0.0625 and 0.9375 on each axis. For x 0 and width 100, sx is 0.00875,
// so 0 gives 0.0625 and 100 gives 0.0625 + 0.875 = 0.9375. The resulting z is 1 whatever the input
// z.
Matrix4x4f GUIClipTextureMatrixFor(const Rectf& rect)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float sx = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    const float sy = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    Matrix4x4f m;
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(2, 2) = 0.0f;
    m.SetPosition(Vector3f(0.0625f - rect.x * sx, 0.0625f - rect.y * sy, 1.0f));
    return m;
}

void SetGUIClipTextureMatrix(const Rectf& rect)
{
    if (GfxDevice* device = CurrentGfxDeviceOrNull())
        device->GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, GUIClipTextureMatrixFor(rect));
}

void GUIClipState::BeginEvent(GUIClipState& clip, GuiEventRecord& event)
{
    // The absolute positions are saved first because Apply overwrites the event's position and,
    // mostly, its delta. A mouse at (50, 60) with delta (5, 0) gives a previous position of (45,
    // 60).
    clip.absoluteMousePosition = event.mousePosition;
    clip.previousAbsoluteMousePosition = event.mousePosition - event.delta;
    clip.matrix.SetIdentity();
    clip.inverseMatrix.SetIdentity();
    clip.stack.clear();
    clip.stack.push_back(RootEntry());
    Apply(clip, event, clip.stack.back());
}

void GUIClipState::EndEvent(GUIClipState& clip, GuiEventRecord& event)
{
    // Only the root should remain here. An ignored or used event may end unbalanced without a
    // message.
    if (clip.stack.size() != 1 && event.type != kGuiEventIgnore && event.type != kGuiEventUsed)
    {
        if (clip.stack.empty())
        {
            LogClipError(kTooManyPopsMessage);
            return;
        }
        LogClipError(kTooManyPushesMessage);
    }
    // Removes one entry only; any surplus stays until the next BeginEvent clears the stack.
    if (!clip.stack.empty())
        clip.stack.pop_back();
    event.mousePosition = clip.absoluteMousePosition;
    event.delta = clip.absoluteMousePosition - clip.previousAbsoluteMousePosition;
}

void GUIClipState::Push(GUIClipState& clip, GuiEventRecord& event, const Rectf& rect, float scrollX, float scrollY,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (clip.stack.empty())
    {
        LogClipError(kPushEmptyMessage);
        return;
    }
    const GUIClipEntry parent = clip.stack.back();
    const Rectf& p = parent.physicalRect;
    Vector2f scroll(scrollX, scrollY);
    // The parent's corner plus its scroll is where its local origin lies, so rect is taken in the
    // parent's local coordinates.
    float left = p.x + parent.scrollOffset.x + rect.x;
    float top = p.y + parent.scrollOffset.y + rect.y;
    float right = left + rect.width;
    float bottom = top + rect.height;
    // Cutting the left edge moves that loss into the scroll, so the local origin stays put. Under
    // a parent at x 10 without scroll, a rect at -5 of width 50 starts at 5: left becomes 10,
    // scroll.x -5, and the width 45, since right was fixed at 55 before the cut.
    if (left < p.x)
    {
        scroll.x += left - p.x;
        left = p.x;
    }
    if (top < p.y)
    {
        scroll.y += top - p.y;
        top = p.y;
    }
    right = std::min(right, p.x + p.width);
    bottom = std::min(bottom, p.y + p.height);
    GUIClipEntry entry;
    // A rect wholly outside the parent gets size 0 rather than a negative one.
    entry.physicalRect = Rectf(left, top, std::max(right, left) - left, std::max(bottom, top) - top);
    entry.rect = rect;
    entry.scrollOffset = scroll;
    entry.accumulatedScrollOffset = scroll + parent.accumulatedScrollOffset;
    // A reset drops the parent's render offset and uses the new local origin instead, so with a
    // zero renderOffset that origin is drawn at the target's 0, 0.
    entry.renderOffset = resetOffset ? Vector2f(left + scroll.x + renderOffset.x, top + scroll.y + renderOffset.y)
                                     : parent.renderOffset + renderOffset;
    clip.stack.push_back(entry);
    Apply(clip, event, clip.stack.back());
}

void GUIClipState::Pop(GUIClipState& clip, GuiEventRecord& event)
{
    // The root may not be popped here; EndEvent removes it.
    if (clip.stack.size() < 2)
    {
        LogClipError(kInvalidPopMessage);
        return;
    }
    clip.stack.pop_back();
    Apply(clip, event, clip.stack.back());
}

// The entry must be the stack's top, since the mouse update reads the top itself. visibleRect is
// set before the device is programmed because that step sends it on.
void GUIClipState::Apply(GUIClipState& clip, GuiEventRecord& event, const GUIClipEntry& entry, float scaleX, float scaleY)
{
    UpdateEventMouse(clip, event);
    clip.visibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.physicalRect.width,
                             entry.physicalRect.height);
    if (event.type == kGuiEventRepaint)
        ProgramDevice(clip, entry, scaleX, scaleY);
}

void GUIClipState::Reapply(GUIClipState& clip, GuiEventRecord& event)
{
    if (!clip.stack.empty())
        Apply(clip, event, clip.stack.back());
}

void GUIClipState::SetMatrix(GUIClipState& clip, GuiEventRecord& event, const Matrix4x4f& matrix)
{
    // The inverse is computed into a local first, so a matrix that cannot be inverted leaves the
    // old pair in place and still matching.
    Matrix4x4f inverse;
    if (!Matrix4x4f::InvertGeneral(matrix, inverse))
    {
        LogClipError(kInvalidMatrixMessage);
        return;
    }
    clip.matrix = matrix;
    clip.inverseMatrix = inverse;
    // The local mouse and the projection both depend on the matrix, so they are refreshed at once.
    Reapply(clip, event);
}

// The rect as it was given to Push, in the parent's coordinates and uncut.
Rectf GUIClipState::GetTopRect(const GUIClipState& clip) { return clip.stack.empty() ? Rectf() : clip.stack.back().rect; }

// The rect after cutting to the parents, in absolute coordinates before the matrix.
Rectf GUIClipState::GetTopmostRect(const GUIClipState& clip)
{
    return clip.stack.empty() ? Rectf() : clip.stack.back().physicalRect;
}

Vector2f GUIClipState::UnclipPoint(const GUIClipState& clip, const Vector2f& point)
{
    if (clip.stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = clip.stack.back();
    const Vector2f p = ProjectPoint(clip.matrix, point);
    return Vector2f(p.x + top.physicalRect.x + top.scrollOffset.x, p.y + top.physicalRect.y + top.scrollOffset.y);
}

// With an identity matrix, a clip at x 10 and scroll -5, absolute x 30 becomes 30 + 5 - 10 = 25.
Vector2f GUIClipState::ClipPoint(const GUIClipState& clip, const Vector2f& point)
{
    if (clip.stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = clip.stack.back();
    const Vector2f p = ProjectPoint(clip.inverseMatrix, point);
    return Vector2f(p.x - top.scrollOffset.x - top.physicalRect.x, p.y - top.scrollOffset.y - top.physicalRect.y);
}

// Only moves the rect: unlike UnclipPoint it leaves the matrix out, and the size is unchanged.
Rectf GUIClipState::UnclipRect(const GUIClipState& clip, const Rectf& rect)
{
    if (clip.stack.empty())
        return Rectf();
    const GUIClipEntry& top = clip.stack.back();
    return Rectf(rect.x + top.physicalRect.x + top.scrollOffset.x, rect.y + top.physicalRect.y + top.scrollOffset.y,
                 rect.width, rect.height);
}

Rectf GUIClipState::ClipRect(const GUIClipState& clip, const Rectf& rect)
{
    if (clip.stack.empty())
        return Rectf();
    const GUIClipEntry& top = clip.stack.back();
    return Rectf(rect.x - (top.physicalRect.x + top.accumulatedScrollOffset.x),
                 rect.y - (top.physicalRect.y + top.accumulatedScrollOffset.y), rect.width, rect.height);
}
