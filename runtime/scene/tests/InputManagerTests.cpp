// The input manager: key state within and across frames, axis dynamics,
// dead zones, the queries over named axes, key names both ways, key codes
// from outside the table, and the stored axes.
#include "runtime/scene/tests/FrameManagerTestFixture.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <climits>
#include <cmath>

namespace
{
// A test frame has three parts: state is set, Frame processes it, and EndFrame closes the frame.
// The tests read their results between the last two, because presses, releases and mouse movement
// last for one frame only.
class InputManagerTest : public FrameManagerTest
{
protected:
    // A name that isn't in the table gives code 0, and SetKeyState ignores that code, so a
    // misspelt name here does nothing and reports nothing.
    void Key(const char* name, bool down) { m_Input->SetKeyState(KeyCodeForName(name), down); }
    // One frame of dt seconds: the time update, then the input processing.
    void Frame(float dt)
    {
        // The time moves on by dt from where it stands, which makes dt the step the axes move by.
        // Processing must come second, or it would use the previous frame's step.
        m_Time->SetTime(m_Time->GetCurTime() + dt);
        m_Input->ProcessInput();
    }
    // This ends the down and up states and the mouse movement of the frame. Held keys stay held.
    void EndFrame() { m_Input->NewInputFrame(); }
    // The reference points into the axis vector, so it mustn't be kept across a resize or reset.
    InputAxis& AxisAt(int index) { return m_Input->GetAxes()[(size_t)index]; }
};

// Indices of the default axes.
enum
{
    // These are positions in the default axis list. Two axes named "Horizontal" exist, one for
    // keys and one for the joystick, so a test that needs a certain one has to go by index.
    kKeyHorizontal = 0,
    kMouseX = 6,
    kJoystickHorizontal = 9,
    kJoystickVertical = 10,
};
} // namespace

// The rows build on each other: each starts from the value and keys the previous one left, so
// their order matters. Sensitivity is 3 per second, so 0.1 s adds 0.3, and releasing for 0.05 s
// takes 0.6 down to 0.45. The raw value is only the direction of the keys, 1, 0 or -1, with no
// ramp. In the frame that snaps, the value stops at 0 and starts moving the other way one frame
// later.
TEST_F(InputManagerTest, KeyAxisMovesWithSensitivityGravityAndSnap)
{
    struct Step { const char* key; int down; float dt; float value; float raw; } steps[] = {
        {"right", 1, 0.1f, 0.3f, 1.0f},
        {nullptr, 0, 0.1f, 0.6f, 1.0f},
        {"right", 0, 0.05f, 0.45f, 0.0f}, // gravity 3 per second
        {nullptr, 0, 0.2f, 0.0f, 0.0f},   // never past 0
        {"right", 1, 0.1f, 0.3f, 1.0f},
        {"left", 1, 0.1f, 0.3f, 0.0f},    // both: the value keeps its level
        {"right", 0, 0.1f, 0.0f, -1.0f},  // snap to 0 when the other side is pressed
        {nullptr, 0, 0.1f, -0.3f, -1.0f},
        {nullptr, 0, 0.5f, -1.0f, -1.0f}, // clamped
        {"d", 1, 0.1f, -1.0f, 0.0f},      // alternative positive key: both sides again
        {"left", 0, 0.1f, 0.0f, 1.0f},    // snapped from -1
    };
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        if (s.key != nullptr)
            Key(s.key, s.down != 0);
        Frame(s.dt);
        // The query by name also looks at the joystick axis of the same name. That one is at rest
        // here, so the key axis decides the answer.
        EXPECT_NEAR(m_Input->GetAxis("Horizontal"), s.value, 1e-5);
        EXPECT_NEAR(AxisAt(kKeyHorizontal).GetValueRaw(), s.raw, 1e-6);
        EndFrame();
    }
}

TEST_F(InputManagerTest, WithoutSnapGravityHelpsTheWayBack)
{
    AxisAt(kKeyHorizontal).m_Snap = false;
    AxisAt(kKeyHorizontal).m_Value = -1.0f;
    Key("right", true);
    Frame(0.1f);
    EXPECT_NEAR(AxisAt(kKeyHorizontal).GetValue(), -0.4f, 1e-5) << "sensitivity and gravity both";
    Frame(0.1f);
    EXPECT_NEAR(AxisAt(kKeyHorizontal).GetValue(), 0.2f, 1e-5);
    Frame(0.1f);
    EXPECT_NEAR(AxisAt(kKeyHorizontal).GetValue(), 0.5f, 1e-5) << "no gravity once positive";
}

// Beyond the dead zone of 0.19 the rest of the range is stretched to reach 1: (0.595 - 0.19) /
// 0.81 = 0.5. So the value starts from 0 at the edge of the zone instead of jumping. Clamping
// happens to the result only; the axis's own raw value keeps the position as set, even -3.
// GetAxisRaw by name differs from it and returns the processed value.
TEST_F(InputManagerTest, JoystickAxesHaveADeadZoneAndAreClamped)
{
    struct Case { float position; float horizontal; } cases[] = {
        {0.0f, 0.0f}, {0.1f, 0.0f}, {0.19f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f}, {1.2f, 1.0f}, {-3.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        m_Input->SetJoystickPosition(1, 0, c.position);
        m_Input->SetJoystickPosition(1, 1, c.position);
        Frame(0.02f);
        EXPECT_NEAR(AxisAt(kJoystickHorizontal).GetValue(), c.horizontal, 1e-5);
        EXPECT_NEAR(AxisAt(kJoystickHorizontal).GetValueRaw(), c.position, 1e-6);
        EXPECT_NEAR(AxisAt(kJoystickVertical).GetValue(), -c.horizontal, 1e-5) << "the default vertical axis is inverted";
        EXPECT_NEAR(AxisAt(kJoystickVertical).GetValueRaw(), -c.position, 1e-6);
        EXPECT_NEAR(m_Input->GetAxis("Vertical"), -c.horizontal, 1e-5);
        EXPECT_NEAR(m_Input->GetAxisRaw("Vertical"), -c.horizontal, 1e-5) << "joystick axes answer their value";
    }
}

// Slot 0 stands for any joystick and is rebuilt in each Frame from the other slots by largest
// magnitude. Slots 5 and 7 tie at 0.6, so the lower slot wins and the sign is kept. A value
// written to slot 0 directly doesn't survive the merge.
TEST_F(InputManagerTest, AnyJoystickIsTheStrongestSlotFirstWinningTies)
{
    m_Input->SetJoystickPosition(2, 0, 0.3f);
    m_Input->SetJoystickPosition(5, 0, -0.6f);
    m_Input->SetJoystickPosition(7, 0, 0.6f);
    m_Input->SetJoystickPosition(0, 0, 0.9f); // overwritten by the merge
    Frame(0.02f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 0), -0.6f);
    EXPECT_NEAR(AxisAt(kJoystickHorizontal).GetValue(), -(0.6f - 0.19f) / 0.81f, 1e-6);

    // Slot 12 and axis 20 are refused, as are negative numbers. Writes to such a position are
    // dropped and reads answer 0, so callers needn't check the range.
    struct Case { int slot; int axis; } outside[] = {{-1, 0}, {12, 0}, {0, -1}, {0, 20}, {INT_MIN, INT_MAX}};
    for (const Case& c : outside)
    {
        SCOPED_TRACE(testing::Message() << c.slot << " " << c.axis);
        m_Input->SetJoystickPosition(c.slot, c.axis, 1.0f);
        EXPECT_EQ(m_Input->GetJoystickPosition(c.slot, c.axis), 0.0f);
    }
}

// The values are written into the axes directly and no frame is run, because the queries only read
// what the last processing stored. Strength means magnitude: -0.8 beats 0.3. For the raw query a
// key axis gives its raw value and a joystick axis its processed one, so the first row compares
// 1.0 with -0.8 and the last 0.0 with 0.1.
TEST_F(InputManagerTest, NamedAxisQueriesTakeTheStrongestValue)
{
    struct Case { float key; float keyRaw; float joystick; float axis; float raw; } cases[] = {
        {0.3f, 1.0f, -0.8f, -0.8f, 1.0f},
        {0.3f, 1.0f, -0.3f, 0.3f, 1.0f}, // a tie goes to the first axis
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-0.2f, 0.0f, 0.1f, -0.2f, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.joystick);
        AxisAt(kKeyHorizontal).m_Value = c.key;
        AxisAt(kKeyHorizontal).m_RawValue = c.keyRaw;
        AxisAt(kJoystickHorizontal).m_Value = c.joystick;
        EXPECT_EQ(m_Input->GetAxis("Horizontal"), c.axis);
        EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), c.raw);
    }
    // Names must match exactly, including case and trailing spaces. An unknown name isn't an
    // error: it reads as an axis at rest and a button that is up.
    for (const char* unknown : {"horizontal", "Horizontal ", "", "Nothing"})
    {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(m_Input->GetAxis(unknown), 0.0f);
        EXPECT_EQ(m_Input->GetAxisRaw(unknown), 0.0f);
        EXPECT_FALSE(m_Input->GetButton(unknown));
        EXPECT_FALSE(m_Input->GetButtonDown(unknown));
        EXPECT_FALSE(m_Input->GetButtonUp(unknown));
    }
}

TEST_F(InputManagerTest, ButtonsSeePressHoldAndReleaseAcrossAndWithinFrames)
{
    const int mouse0 = kFirstMouseButtonKeyCode;
    // The fifth row presses and releases within one frame. Down, held and up are then all true at
    // once, so a tap shorter than a frame isn't lost, and the row after it shows that nothing
    // stays held.
    struct Step { int press; int release; bool down; bool held; bool up; } steps[] = {
        {1, 0, true, true, false},  {0, 0, false, true, false}, {0, 1, false, false, true},
        {0, 0, false, false, false}, {1, 1, true, true, true},  {0, 0, false, false, false},
    };
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        if (s.press)
            m_Input->SetKeyState(mouse0, true);
        if (s.release)
            m_Input->SetKeyState(mouse0, false);
        Frame(0.02f);
        EXPECT_EQ(m_Input->GetButtonDown("Fire1"), s.down);
        EXPECT_EQ(m_Input->GetButton("Fire1"), s.held);
        EXPECT_EQ(m_Input->GetButtonUp("Fire1"), s.up);
        EXPECT_EQ(m_Input->GetKeyDown(mouse0), s.down);
        EXPECT_EQ(m_Input->GetKey(mouse0), s.held);
        EXPECT_EQ(m_Input->GetKeyUp(mouse0), s.up);
        EXPECT_EQ(m_Input->GetAnyKeyDown(), s.down);
        EXPECT_EQ(m_Input->GetAnyKey(), s.held);
        EXPECT_FALSE(m_Input->GetButton("Fire2"));
        EndFrame();
    }
    // No Frame is run here, so buttons are read from the key state directly and don't depend on
    // ProcessInput. One key answers for both names because several axes may use it.
    m_Input->SetKeyState(KeyCodeForName("joystick button 0"), true);
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1")) << "the joystick Fire1 axis";
    EXPECT_TRUE(m_Input->GetButtonDown("Submit"));
}

// Each axis multiplies its movement by a sensitivity of 0.1: 12 becomes 1.2. The frame time plays
// no part, since the movement already is the amount for this frame. The wheel axis reads the
// second component, 2, and ignores the 3. The axis's own raw value is the unscaled 12, while the
// raw query by name returns the scaled value.
TEST_F(InputManagerTest, MouseAxesScaleTheFramesMovement)
{
    m_Input->SetMouseDelta(Vector2f(12.0f, -5.0f));
    m_Input->SetScrollDelta(Vector2f(3.0f, 2.0f));
    Frame(0.02f);
    struct Case { const char* name; float value; } cases[] = {{"Mouse X", 1.2f}, {"Mouse Y", -0.5f}, {"Mouse ScrollWheel", 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(m_Input->GetAxis(c.name), c.value, 1e-6);
        EXPECT_NEAR(m_Input->GetAxisRaw(c.name), c.value, 1e-6);
    }
    EXPECT_EQ(AxisAt(kMouseX).GetValueRaw(), 12.0f);
    EndFrame();
    Frame(0.02f);
    EXPECT_EQ(m_Input->GetAxis("Mouse X"), 0.0f) << "movement belongs to one frame";
}

TEST_F(InputManagerTest, KeyNamesBothWays)
{
    // The rows sit mainly at the edges of the named ranges. Numbered joysticks have 20 codes each,
    // starting at 350, so joystick 11 button 19 is 350 + 10 * 20 + 19 = 569, the last code.
    struct Case { int code; const char* name; } cases[] = {
        {8, "backspace"},     {13, "return"},       {32, "space"},   {33, "!"},       {34, "\""},
        {36, "$"},            {38, "&"},            {64, "@"},       {91, "["},       {92, "\\"},
        {96, "`"},            {97, "a"},            {122, "z"},      {127, "delete"}, {160, "world 0"},
        {255, "world 95"},    {256, "[0]"},         {270, "[+]"},    {271, "enter"},  {281, "page down"},
        {282, "f1"},          {296, "f15"},         {306, "left ctrl"}, {322, "undo"}, {323, "mouse 0"},
        {329, "mouse 6"},     {330, "joystick button 0"}, {349, "joystick button 19"},
        {351, "joystick 1 button 1"}, {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(NameForKeyCode(c.code), c.name);
        EXPECT_EQ(KeyCodeForName(c.name), c.code);
    }
    int named = 0;
    // The loop starts below 0 and goes on past 569, so a name given to a code outside the table
    // would raise the count. Mapping each name back to its own code also proves that no two codes
    // share a name.
    for (int code = -5; code < 600; ++code)
    {
        const char* name = NameForKeyCode(code);
        if (*name == '\0')
            continue;
        ++named;
        EXPECT_EQ(KeyCodeForName(name), code) << name;
    }
    EXPECT_EQ(named, 478) << "every code from 1 to 569 but the 91 unnamed ones";
}

// Neither lookup fails loudly. A code without a name gives an empty string and never null, so the
// result can be used as text unchecked; a name not found gives 0, the code for no key. Names are
// case sensitive: letters are named in lower case from 97 on, so 65 and "A" both find nothing.
TEST_F(InputManagerTest, CodesWithoutNamesAndUnknownNames)
{
    for (int code : {0, 1, 7, 10, 37, 65, 90, 123, 128, 159, 297, 299, 570, -1, INT_MIN, INT_MAX})
        EXPECT_STREQ(NameForKeyCode(code), "") << code;
    for (const char* name : {"", "A", "Space", "f16", "mouse 7", "joystick 12 button 0", "joystick button 20", "world 96", " space"})
        EXPECT_EQ(KeyCodeForName(name), 0) << name;
}

// An axis marks an unused key slot with code 0. If code 0 could be pressed, each button with a
// free slot would read as held, so the setter has to refuse it along with codes past 569. The
// queries take the same codes and must check them too, or INT_MIN would index far outside the
// table.
TEST_F(InputManagerTest, KeyCodesOutsideTheTableAreIgnored)
{
    for (int code : {0, -1, 570, 571, 100000, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(code);
        m_Input->SetKeyState(code, true);
        Frame(0.02f);
        EXPECT_FALSE(m_Input->GetAnyKey());
        EXPECT_FALSE(m_Input->GetKey(code));
        EXPECT_FALSE(m_Input->GetKeyDown(code));
        EXPECT_FALSE(m_Input->GetButton("Jump")) << "unused key slots hold code 0, which stays up";
        m_Input->SetKeyState(code, false);
        EXPECT_FALSE(m_Input->GetKeyUp(code));
        EndFrame();
    }
    m_Input->SetKeyState(569, true);
    EXPECT_TRUE(m_Input->GetKey(569)) << "the last code of the table";
}

TEST_F(InputManagerTest, ResetsClearStateAndDefaultsComeBack)
{
    Key("right", true);
    m_Input->SetJoystickPosition(3, 4, 0.5f);
    m_Input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    Frame(0.1f);
    // Despite its name this call clears the input state: keys, axis values, joystick positions and
    // mouse movement. The axis definitions are a separate matter and come back through
    // ResetToDefaults below.
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetAnyKey());
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(3, 4), 0.0f);
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f());

    // The list is cut to two axes and the composition string filled so that the reset has
    // something to undo: it must restore all 18 axes with their keys, not merely the values.
    m_Input->GetAxes().resize(2);
    m_Input->GetCompositionString() = "composing";
    m_Input->ResetToDefaults();
    EXPECT_EQ(m_Input->GetAxes().size(), 18u);
    EXPECT_TRUE(m_Input->GetCompositionString().empty());
    EXPECT_EQ(AxisAt(17).GetName(), "Cancel");
    EXPECT_EQ(AxisAt(17).m_AltPositiveKey, KeyCodeForName("joystick button 1"));
}

// A set flag decides alone, even when the GUI reports no modal window, as the last row shows. With
// the flag clear the answer is the query's, and false when no query is installed.
TEST_F(InputManagerTest, EatKeyPressAsksTheGUIOnlyWhenItsFlagIsClear)
{
    // Static because the query is a plain function pointer: its lambda can't capture, yet it has
    // to see the value of each row.
    static bool modalShown = false;
    ModalGUIWindowQuery query = [] { return modalShown; };
    struct Case { bool flag; bool hasGUI; bool modal; bool eats; } cases[] = {
        {true, false, false, true}, {false, false, false, false}, {false, true, false, false},
        {false, true, true, true},  {true, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.flag << c.hasGUI << c.modal);
        modalShown = c.modal;
        SetModalGUIWindowQuery(c.hasGUI ? query : nullptr);
        m_Input->SetEatKeyPressOnTextFieldFocus(c.flag);
        EXPECT_EQ(m_Input->EatKeyPressOnTextFieldFocus(), c.eats);
    }
    // The query is global, so it is removed before other tests can reach it.
    SetModalGUIWindowQuery(nullptr);
}

// Keys are stored as names and turned back into codes on loading, so equal codes show that both
// directions agree. The first axis gets a description and a joystick number of its own, so at
// least these can't match by default values alone. The loaded list is cut to one axis first, to
// show that reading brings it to the stored size.
TEST_F(InputManagerTest, StoredAxesRoundTripByKeyName)
{
    AxisAt(0).m_DescriptiveName = "Left and right";
    AxisAt(0).m_JoyNum = 3;
    std::string stored = WriteWithBody(*m_Input);
    InputManager* loaded = NewTestObject<InputManager>(kClassInputManager);
    loaded->GetAxes().resize(1);
    EXPECT_EQ(ReadWithBody(*loaded, stored), stored.size());
    ASSERT_EQ(loaded->GetAxes().size(), 18u);
    for (size_t i = 0; i < 18; ++i)
    {
        SCOPED_TRACE(i);
        const InputAxis& a = m_Input->GetAxes()[i];
        const InputAxis& b = loaded->GetAxes()[i];
        EXPECT_EQ(a.m_Name, b.m_Name);
        EXPECT_EQ(a.m_DescriptiveName, b.m_DescriptiveName);
        EXPECT_EQ(a.m_PositiveKey, b.m_PositiveKey);
        EXPECT_EQ(a.m_NegativeKey, b.m_NegativeKey);
        EXPECT_EQ(a.m_AltPositiveKey, b.m_AltPositiveKey);
        EXPECT_EQ(a.m_AltNegativeKey, b.m_AltNegativeKey);
        EXPECT_EQ(a.m_Gravity, b.m_Gravity);
        EXPECT_EQ(a.m_Dead, b.m_Dead);
        EXPECT_EQ(a.m_Sensitivity, b.m_Sensitivity);
        EXPECT_EQ(a.m_Snap, b.m_Snap);
        EXPECT_EQ(a.m_Invert, b.m_Invert);
        EXPECT_EQ(a.m_Type, b.m_Type);
        EXPECT_EQ(a.m_Axis, b.m_Axis);
        EXPECT_EQ(a.m_JoyNum, b.m_JoyNum);
    }
}

TEST_F(InputManagerTest, AStoredKeyNameNotInTheTableLoadsAsNoKey)
{
    // With one axis left, the first "right" in the bytes is that axis's positive key.
    m_Input->GetAxes().resize(1);
    std::string stored = WriteWithBody(*m_Input);
    size_t at = stored.find("right");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same length, 5, so the stored string length and the position of the
    // fields behind it stay valid.
    stored.replace(at, 5, "rihgt");
    InputManager* loaded = NewTestObject<InputManager>(kClassInputManager);
    ReadWithBody(*loaded, stored);
    ASSERT_EQ(loaded->GetAxes().size(), 1u);
    EXPECT_EQ(loaded->GetAxes()[0].m_PositiveKey, 0);
    EXPECT_EQ(loaded->GetAxes()[0].m_NegativeKey, KeyCodeForName("left"));
    // Code 0 can't be pressed, so the axis whose key name was lost doesn't turn into a button that
    // is held for ever. Its negative key, "left", loaded normally.
    loaded->SetKeyState(0, true);
    EXPECT_FALSE(loaded->GetButton("Horizontal"));
}

TEST_F(InputManagerTest, LayoutOfTheStoredAxes)
{
    TypeTree layout;
    BuildObjectLayout(*m_Input, layout, 0);
    EXPECT_EQ(layout.m_Type, "InputManager");
    EXPECT_EQ(layout.m_Version, 2);
    const TypeTree* axes = TypeTree::FindByPath(layout, "m_Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_Type, "vector");
    EXPECT_EQ(axes->m_MetaFlag & kMetaFlag800, (uint32_t)kMetaFlag800);
    const TypeTree* element = TypeTree::FindByPath(layout, "m_Axes.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "InputAxis");
    EXPECT_EQ(element->m_Version, 3);

    // An axis on its own, so that each field shows its own meta flags.
    InputAxis standalone;
    TypeTree axis;
    LayoutTransfer transfer(axis, 0, &standalone, sizeof(standalone));
    transfer.Transfer(standalone, "data");
    // The order of the rows is the order of the fields in the stream, so moving a field in the
    // transfer code breaks this test and data already stored. Note that only some names carry the
    // m_ prefix; they must stay as they are here.
    struct Field { const char* name; const char* type; uint32_t flags; } fields[] = {
        {"m_Name", "string", 0}, {"descriptiveName", "string", 0}, {"descriptiveNegativeName", "string", 0},
        {"negativeButton", "string", 0x800}, {"positiveButton", "string", 0x800}, {"altNegativeButton", "string", 0x800},
        {"altPositiveButton", "string", 0x800}, {"gravity", "float", 0}, {"dead", "float", 0},
        {"sensitivity", "float", 0x800}, {"snap", "bool", 0}, {"invert", "bool", 0}, {"type", "int", 0x800},
        {"axis", "int", 0}, {"joyNum", "int", 0},
    };
    // This has to stop the test on a mismatch, since the loop below steps through the expected
    // fields without checking for their end.
    ASSERT_EQ(axis.m_Children.size(), sizeof(fields) / sizeof(fields[0]));
    const Field* expected = fields;
    for (const TypeTree& field : axis.m_Children)
    {
        SCOPED_TRACE(expected->name);
        EXPECT_EQ(field.m_Name, expected->name);
        EXPECT_EQ(field.m_Type, expected->type);
        // Only the one bit is compared, so other meta flags, such as the alignment after "invert",
        // don't disturb the check.
        EXPECT_EQ(field.m_MetaFlag & 0x800u, expected->flags);
        ++expected;
    }
    // The two flags take one byte each, so without the alignment the integer "type" would start 2
    // bytes off a 4-byte boundary.
    const TypeTree* invert = TypeTree::FindByPath(axis, "invert");
    ASSERT_NE(invert, nullptr);
    EXPECT_NE(invert->m_MetaFlag & kAlignAfterFieldMeta, 0u) << "the stream is aligned after the two flags";
}
