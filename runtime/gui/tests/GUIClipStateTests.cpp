// The clip stack's rectangles, scroll offsets, conversions, messages and the
// clip-texture matrix.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gui/GuiEventRecord.h"
#include "runtime/gui/IMGUI/GUIClipState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Begins a layout event on a fresh clip stack, which leaves the root as the one entry. A test that
// needs another event type or mouse position changes the event after construction and, where the
// stack must take it in from the start, calls BeginEvent again.
struct ClipFixture
{
    GUIClipState clip;
    GuiEventRecord event;
    ClipFixture()
    {
        event.type = kGuiEventLayout;
        GUIClipState::BeginEvent(clip, event);
    }
    void Push(const Rectf& rect) { GUIClipState::Push(clip, event, rect, 0.0f, 0.0f, Vector2f(0.0f, 0.0f), false); }
};

// Searches what the log has gathered since it was opened, not just the last call's output. Checks
// that share one LogCapture therefore need texts that differ, or an earlier block's message would
// satisfy a later check.
bool HasMessage(LogCapture& log, const char* text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

// In the second case the child starts at 30 - 20 = 10 and ends at 70, while the parent covers 30
// to 130. What is left is 30 to 70, 40 wide, and the 20 lost on the left become scroll -20, so the
// content keeps its place. The child wholly outside keeps its position and gets size 0 with no
// scroll.
TEST(GUIClip, PushCutsTheRectToItsParentAndTheScrollAbsorbsTheCut)
{
    const struct
    {
        const char* name;
        bool hasParent;
        Rectf parent, child;
        Rectf physical;
        Vector2f scroll;
    } cases[] = {
        // The root's scroll offset 10000 cancels its -10000 origin.
        {"on the root", false, Rectf(), Rectf(0, 0, 100, 50), Rectf(0, 0, 100, 50), Vector2f(0, 0)},
        {"20 left of its parent", true, Rectf(30, 30, 100, 100), Rectf(-20, 0, 60, 10), Rectf(30, 30, 40, 10),
         Vector2f(-20, 0)},
        {"wholly outside", true, Rectf(0, 0, 100, 100), Rectf(200, 300, 50, 50), Rectf(200, 300, 0, 0), Vector2f(0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipFixture f;
        if (c.hasParent)
            f.Push(c.parent);
        f.Push(c.child);
        const GUIClipEntry& entry = f.clip.stack.back();
        EXPECT_EQ(entry.physicalRect, c.physical);
        EXPECT_EQ(entry.scrollOffset.x, c.scroll.x);
        EXPECT_EQ(entry.scrollOffset.y, c.scroll.y);
    }
}

TEST(GUIClip, ConversionsRoundTripAndTheMouseFollowsTheClip)
{
    ClipFixture f;
    f.event.mousePosition = Vector2f(35.0f, 45.0f);
    // The fixture has already begun an event with the mouse elsewhere, so the event is begun again
    // with the new position before the push converts it.
    GUIClipState::BeginEvent(f.clip, f.event);
    f.Push(Rectf(10, 20, 50, 50));
    // The push rewrites the event's own mouse position into the clip's space: 35 - 10 = 25 and 45
    // - 20 = 25. That lies within 50 x 50, hence the inside flag below.
    EXPECT_EQ(f.event.mousePosition.x, 25.0f);
    EXPECT_EQ(f.event.mousePosition.y, 25.0f);
    EXPECT_EQ(f.clip.mouseInsideClip, 1);
    EXPECT_EQ(f.clip.visibleRect, Rectf(0, 0, 50, 50));
    // The negative y lies above the clip, so the round trip also shows that points are converted
    // without being clamped to the visible rectangle.
    const Vector2f p(3.5f, -7.0f);
    const Vector2f back = GUIClipState::ClipPoint(f.clip, GUIClipState::UnclipPoint(f.clip, p));
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.y, p.y);
    EXPECT_EQ(GUIClipState::UnclipRect(f.clip, Rectf(1, 2, 3, 4)), Rectf(11, 22, 3, 4));
    EXPECT_EQ(GUIClipState::GetTopRect(f.clip), Rectf(10, 20, 50, 50));
    EXPECT_EQ(GUIClipState::GetTopmostRect(f.clip), Rectf(10, 20, 50, 50));
}

TEST(GUIClip, AScrollWheelKeepsItsDelta)
{
    ClipFixture f;
    f.event.type = kGuiEventScrollWheel;
    f.event.mousePosition = Vector2f(50, 50);
    f.event.delta = Vector2f(0, 3);
    GUIClipState::BeginEvent(f.clip, f.event);
    f.Push(Rectf(10, 10, 80, 80));
    EXPECT_EQ(f.event.delta.y, 3.0f);
    // The clip here merely shifts positions, so the current and the previous position move by the
    // same amount and their difference stays 3.
    f.event.type = kGuiEventMouseDrag;
    GUIClipState::Reapply(f.clip, f.event);
    EXPECT_EQ(f.event.delta.y, 3.0f) << "a drag's delta is the clip's difference of the two positions";
}

TEST(GUIClip, ErrorsAreLoggedAndChangeNothing)
{
    LogCapture log;
    {
        ClipFixture f;
        GUIClipState::Pop(f.clip, f.event);
        EXPECT_TRUE(HasMessage(log, "Invalid GUIClip stack popping"));
        // The failed pop leaves the root in place.
        EXPECT_EQ(f.clip.stack.size(), 1u);
    }
    {
        ClipFixture f;
        Matrix4x4f flat;
        // A scale of 0 on Z makes the determinant 0, so the matrix has no inverse even though X
        // and Y alone could be inverted.
        flat.SetScale(Vector3f(1, 1, 0));
        GUIClipState::SetMatrix(f.clip, f.event, flat);
        EXPECT_TRUE(HasMessage(log, "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                                    "Did you scale by 0 on Z-axis?"));
        EXPECT_TRUE(f.clip.matrix.IsIdentity(1e-6f));
        EXPECT_EQ(GUIClipState::UnclipPoint(f.clip, Vector2f(1, 2)).x, 1.0f);
    }
    {
        ClipFixture f;
        f.Push(Rectf(0, 0, 10, 10));
        GUIClipState::EndEvent(f.clip, f.event);
        EXPECT_TRUE(HasMessage(log, "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"));
    }
    {
        ClipFixture f;
        // Clear takes the root away too. The push then finds nothing to cut against and adds no
        // entry, and EndEvent reports the opposite imbalance from the block before.
        GUIClipState::Clear(f.clip);
        GUIClipState::Push(f.clip, f.event, Rectf(0, 0, 1, 1), 0, 0, Vector2f(0, 0), false);
        EXPECT_TRUE(HasMessage(log, "GUIClip pushing empty stack not allowed."));
        EXPECT_TRUE(f.clip.stack.empty());
        GUIClipState::EndEvent(f.clip, f.event);
        EXPECT_TRUE(HasMessage(log, "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"));
    }
    // The balance texts are already in the log from the blocks above, so the last block compares
    // message counts instead of searching for a text.
    const size_t before = log.Messages().size();
    {
        ClipFixture f;
        f.event.type = kGuiEventUsed;
        f.Push(Rectf(0, 0, 10, 10));
        GUIClipState::EndEvent(f.clip, f.event);
    }
    EXPECT_EQ(log.Messages().size(), before) << "a used event ends without balance messages";
}

// The scale is 0.875 / 80 across: x = -20 gives 1/16 = 0.0625 and x = 60 gives 15/16 = 0.9375,
// which skips one border texel of 16 at each end. The z of 5 comes out as 1.
TEST(GUIClip, TheClipTextureMatrixMapsTheVisibleRectOntoTheOpaqueTexels)
{
    const Rectf rect(-20.0f, 30.0f, 80.0f, 40.0f);
    const Matrix4x4f m = GUIClipTextureMatrixFor(rect);
    const Vector3f low = m.MultiplyPoint3(Vector3f(rect.x, rect.y, 5.0f));
    const Vector3f high = m.MultiplyPoint3(Vector3f(rect.x + rect.width, rect.y + rect.height, 5.0f));
    EXPECT_FLOAT_EQ(low.x, 0.0625f);
    EXPECT_FLOAT_EQ(low.y, 0.0625f);
    EXPECT_FLOAT_EQ(high.x, 0.9375f);
    EXPECT_FLOAT_EQ(high.y, 0.9375f);
    EXPECT_EQ(low.z, 1.0f);
    // A width of 0 divides by zero, and the infinite scale that results is the expected outcome,
    // not an error.
    EXPECT_TRUE(std::isinf(GUIClipTextureMatrixFor(Rectf(0, 0, 0, 10)).Get(0, 0)));
}
