// The native button, toggle and label on scripted events, and the clip
// texture's texels.
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/gui/IMGUI/GUIControls.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/gui/IMGUI/GUIResources.h"
#include "runtime/text/tests/TextTestFixture.h"

namespace
{
class GUIControlsTest : public TextSceneTest
{
protected:
    void SetUp() override
    {
        TextSceneTest::SetUp();
        GUIDispatcher::Create();
        // The hot control is kept outside the dispatcher, so it is zeroed by hand here and again
        // in TearDown; a value left by one test would make the next test's controls behave as if
        // another one held the mouse.
        GUIHotControlStateInstance().hotControl = 0;
    }
    void TearDown() override
    {
        GUIHotControlStateInstance().hotControl = 0;
        GUIDispatcher::Destroy();
        TextSceneTest::TearDown();
    }
    // One event in an owner scope, as a GUI method sees it; the type afterwards.
    template<class F>
    int Send(int type, float x, float y, F control, uint16_t character = 0)
    {
        // The control works on the state's own copy of the event, so the result is read from there
        // and not from the local one. The clip's begin and end enclose the owner's, and m_Owner is
        // kept between calls: a control asked for in the same way gets the same ID, which is how a
        // release finds the button that was pressed.
        GUIState& state = GetActiveGUIState();
        GuiEventRecord event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.character = character;
        state.Event() = event;
        GUIClipState::BeginEvent(state.clip, state.Event());
        GUIState::BeginOwner(state, m_Owner);
        control(state);
        GUIState::EndOwner(state);
        GUIClipState::EndEvent(state.clip, state.Event());
        return state.Event().type;
    }
    GUIControlIDState m_Owner;
    GUIStyle m_Style;
    const Rectf m_Rect{10, 10, 50, 20};
};
} // namespace

TEST_F(GUIControlsTest, AButtonPressedInsideAndReleasedOutsideUsesEveryEventAndIsNotClicked)
{
    bool clicked = false;
    // DoButton stands to the left of the "or", so it runs for each event sent even after a click;
    // the right side keeps an earlier click from being overwritten by a later false.
    auto button = [&](GUIState& state) { clicked = GUI::DoButton(state, m_Rect, GUIContent(), m_Style) || clicked; };
    EXPECT_EQ(Send(kGuiEventMouseDown, 20, 20, button), kGuiEventUsed);
    // The press at (20, 20) lies in the rectangle, which spans 10 to 60 by 10 to 30, and makes the
    // button hot. Being hot is what lets it use the drag and the release at (200, 200).
    EXPECT_NE(GUIHotControlStateInstance().hotControl, 0);
    EXPECT_EQ(Send(kGuiEventMouseDrag, 200, 200, button), kGuiEventUsed);
    EXPECT_EQ(Send(kGuiEventMouseUp, 200, 200, button), kGuiEventUsed);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(GUIHotControlStateInstance().hotControl, 0);
    Send(kGuiEventMouseDown, 20, 20, button);
    EXPECT_EQ(Send(kGuiEventMouseUp, 21, 21, button), kGuiEventUsed);
    EXPECT_TRUE(clicked) << "released inside";
}

TEST_F(GUIControlsTest, SpaceClicksTheControlWithKeyboardFocus)
{
    GUIState& state = GetActiveGUIState();
    int id = 0;
    // This layout event serves to learn the ID the button will get: it asks with the button's own
    // hint, focus type and rectangle under the same owner. Focus is then given to that ID before
    // the key press.
    Send(kGuiEventLayout, 0, 0, [&](GUIState& s) { id = GUIState::GetNextControlID(s, GUI::kButtonHint, kGUIFocusNative, m_Rect); });
    state.keyboardControl = id;
    bool clicked = false;
    EXPECT_EQ(Send(kGuiEventKeyDown, 0, 0, [&](GUIState& s) { clicked = GUI::DoButton(s, m_Rect, GUIContent(), m_Style); }, ' '),
              kGuiEventUsed);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(state.changed, 1);
    bool value = false;
    Send(kGuiEventKeyDown, 0, 0, [&](GUIState& s) { value = GUI::DoToggle(s, m_Rect, id, value, GUIContent(), m_Style); }, ' ');
    EXPECT_TRUE(value);
    // The value is true at this point, so a toggle on any key would turn it false here.
    Send(kGuiEventKeyDown, 0, 0, [&](GUIState& s) { value = GUI::DoToggle(s, m_Rect, id, value, GUIContent(), m_Style); }, 'a');
    EXPECT_TRUE(value) << "another key leaves it";
    state.keyboardControl = 0;
}

TEST_F(GUIControlsTest, ALabelSetsItsTooltipOnlyOnRepaintUnderTheMouseInsideTheClip)
{
    GUIContent content;
    content.tooltip = u"tip";
    const struct
    {
        int type;
        float x, y;
        bool expected;
    } cases[] = {{kGuiEventRepaint, 20, 20, true}, {kGuiEventLayout, 20, 20, false}, {kGuiEventRepaint, 200, 20, false}};
    for (const auto& c : cases)
    {
        // The tooltip is copied inside the callback, while the event and its owner scope are still
        // open.
        std::u16string seen;
        Send(c.type, c.x, c.y, [&](GUIState& state) {
            GUI::DoLabel(state, m_Rect, content, m_Style);
            seen = state.mouseTooltip;
        });
        EXPECT_EQ(seen == u"tip", c.expected) << c.type << " " << c.x;
    }
    // Inside the rect but outside a clip that cuts it.
    std::u16string seen;
    // The clip ends at x = 15 and the rectangle begins at x = 10, so the mouse at x = 20 is over
    // the rectangle but past the clip. The push is popped before the callback returns, because
    // EndEvent expects a balanced stack.
    Send(kGuiEventRepaint, 20, 20, [&](GUIState& state) {
        GUIClipState::Push(state.clip, state.Event(), Rectf(0, 0, 15, 100), 0, 0, Vector2f(0, 0), false);
        GUI::DoLabel(state, m_Rect, content, m_Style);
        seen = state.mouseTooltip;
        GUIClipState::Pop(state.clip, state.Event());
    });
    EXPECT_TRUE(seen.empty());
}

TEST_F(GUIControlsTest, TheClipTextureIsOpaqueInsideATransparentBorder)
{
    GUIClipTexture::Initialize();
    Texture2D* texture = GUIClipTexture::Get();
    ASSERT_NE(texture, nullptr);
    // The width is asserted first because the lookup below uses 16 as the row length, with one
    // byte a texel: (15, 8) is byte 8 * 16 + 15 = 143.
    ASSERT_EQ(texture->ReadDataWidth(), 16);
    const uint8_t* texels = texture->GetRawImageData();
    const struct
    {
        int x, y, alpha;
    } cases[] = {{0, 0, 0}, {8, 8, 255}, {15, 8, 0}, {1, 1, 255}, {14, 14, 255}, {8, 15, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(texels[c.y * 16 + c.x], c.alpha) << c.x << "," << c.y;
    GUIClipTexture::Initialize();
    // The second Initialize must keep the same object, as a new one would leave earlier holders of
    // the pointer with a different texture.
    EXPECT_EQ(GUIClipTexture::Get(), texture) << "made once";
}
