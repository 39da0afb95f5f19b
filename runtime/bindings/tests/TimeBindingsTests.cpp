// Time's internal calls read the time manager's active time line: the frame's
// delta, the fixed step's delta inside a fixed step, 0 without a time manager.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scene/managers/GlobalManagerTable.h"

#include <cstring>

namespace
{
class TimeBindingsTest : public BindingsTest
{
protected:
    static float DeltaTime()
    {
        // Goes through the binding table as a script's call would. If the row is missing, the -1
        // returned cannot be mistaken for a real delta.
        const InternalCallGroup group = TimeBindingRows();
        for (int i = 0; i < group.count; ++i)
        {
            if (std::strcmp(group.rows[i].name, "QortaEngine.Time::get_deltaTime") == 0)
                return reinterpret_cast<float (*)()>(const_cast<void*>(group.rows[i].function))();
        }
        ADD_FAILURE() << "no row for Time.deltaTime";
        return -1.0f;
    }
};
} // namespace

TEST_F(TimeBindingsTest, DeltaTimeReadsTheActiveTimeLine)
{
    // Static, so that the clock lambda can read it without a capture.
    static double now = 0.0;
    SetTimeManagerClock([] { return now; });
    m_Time->SetFixedDeltaTime(0.02f);
    m_Time->Update();
    // The first Update ran at 0, so this one sees 0.05 seconds pass, enough for a fixed step of
    // 0.02.
    now = 0.05;
    m_Time->Update();
    ASSERT_GT(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(m_Time->GetDynamicTimeLine().m_DeltaTime, DeltaTime()) << "a frame";

    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(0.02f, DeltaTime()) << "inside a fixed step";
    // Uses up the remaining fixed steps. The call that returns false puts the frame's time line
    // back.
    while (m_Time->StepFixedTime())
    {
    }
    EXPECT_EQ(m_Time->GetDynamicTimeLine().m_DeltaTime, DeltaTime()) << "after the fixed steps";

    SetGlobalManagerSlot(kTimeManagerSlot, nullptr);
    EXPECT_EQ(0.0f, DeltaTime()) << "no time manager";
    // Put back because the fixture still works with this manager after the test.
    SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
}
