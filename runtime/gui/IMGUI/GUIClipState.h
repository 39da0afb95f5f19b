// GUIClipState: the stack of GUI clips (scroll views, groups, windows), the
// GUI matrix scripts set, and the mouse re-expressed in the innermost clip.
// On a repaint every change programs the device so GUI geometry lands at the
// clip's place on screen and is masked outside it by the clip texture.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"

#include <vector>

struct GuiEventRecord;

struct GUIClipEntry
{
    Rectf physicalRect;
    Rectf rect;
    Vector2f scrollOffset{0.0f, 0.0f};
    Vector2f accumulatedScrollOffset{0.0f, 0.0f};
    Vector2f renderOffset{0.0f, 0.0f};
};

struct GUIClipState
{
    std::vector<GUIClipEntry> stack;
    Matrix4x4f matrix;
    Matrix4x4f inverseMatrix;
    Vector2f absoluteMousePosition{0.0f, 0.0f};
    Vector2f previousAbsoluteMousePosition{0.0f, 0.0f};
    Rectf visibleRect;
    int mouseInsideClip = 0;

    static void BeginEvent(GUIClipState& clip, GuiEventRecord& event);
    static void EndEvent(GUIClipState& clip, GuiEventRecord& event);
    static void Clear(GUIClipState& clip) { clip.stack.clear(); }
    static void Push(GUIClipState& clip, GuiEventRecord& event, const Rectf& rect, float scrollX, float scrollY,
                     const Vector2f& renderOffset, bool resetOffset);
    static void Pop(GUIClipState& clip, GuiEventRecord& event);
    static void Apply(GUIClipState& clip, GuiEventRecord& event, const GUIClipEntry& entry, float scaleX = 1.0f,
                      float scaleY = 1.0f);
    static void Reapply(GUIClipState& clip, GuiEventRecord& event);
    static void SetMatrix(GUIClipState& clip, GuiEventRecord& event, const Matrix4x4f& matrix);
    static Rectf GetTopRect(const GUIClipState& clip);
    static Rectf GetTopmostRect(const GUIClipState& clip);

    static Vector2f UnclipPoint(const GUIClipState& clip, const Vector2f& point);
    static Vector2f ClipPoint(const GUIClipState& clip, const Vector2f& point);
    static Rectf UnclipRect(const GUIClipState& clip, const Rectf& rect);
    static Rectf ClipRect(const GUIClipState& clip, const Rectf& rect);
};

// The matrix that maps the visible rect onto texture coordinates 0.0625 to
// 0.9375 of the 16 x 16 clip texture (z scale 0, so every point samples the
// texture's one layer).
Matrix4x4f GUIClipTextureMatrixFor(const Rectf& visibleRect);
// Makes it the device's GUI clip-texture matrix.
void SetGUIClipTextureMatrix(const Rectf& visibleRect);
