// The cursor state: entries kept per device texture by hotspot, the default
// cursor, and the player settings' slot filled with it.
#include "runtime/player/CursorState.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <gtest/gtest.h>

namespace
{
// The floats are compared exactly because the hotspot is stored and handed back, not computed.
void ExpectRecord(const CursorRecord& record, int instanceID, float x, float y, const char* what)
{
    EXPECT_EQ(record.reserved, 0) << what;
    EXPECT_EQ(record.textureInstanceID, instanceID) << what;
    EXPECT_EQ(record.hotspotX, x) << what;
    EXPECT_EQ(record.hotspotY, y) << what;
}
} // namespace

TEST(CursorStateTest, AHotspotWithinOneMillionthKeepsTheTexturesEntry)
{
    // Floats near 2 lie about 2.4e-7 apart, so 2.0f + 5e-7f is a different number, two steps up,
    // yet still within one millionth. The call must then keep the stored 2.0f. A move of 0.01 on
    // either axis replaces the hotspot.
    struct Case
    {
        const char* what;
        float secondX, secondY;
        float currentX, currentY; // the current cursor's hotspot after the second call
    };
    const Case cases[] = {
        {"5e-7 apart", 2.0f + 5e-7f, 3.0f, 2.0f, 3.0f},
        {"0.01 apart in x", 2.01f, 3.0f, 2.01f, 3.0f},
        {"0.01 apart in y", 2.0f, 3.01f, 2.0f, 3.01f},
    };
    for (const Case& c : cases)
    {
        CursorState state;
        state.SetCursor(7, 1001, 2.0f, 3.0f);
        // Another texture becomes current in between, so the third call has to find the entry kept
        // for texture 7 and cannot just compare with the current cursor.
        state.SetCursor(8, 1002, 0.0f, 0.0f);
        state.SetCursor(7, 1001, c.secondX, c.secondY);
        ExpectRecord(state.CurrentCursor(), 1001, c.currentX, c.currentY, c.what);
        // A changed hotspot overwrites the texture's entry. Adding a second one would make three.
        EXPECT_EQ(state.TextureEntryCount(), 2u) << c.what;
        // The entry now holds what the current cursor shows.
        state.SetCursor(8, 1002, 0.0f, 0.0f);
        state.SetCursor(7, 1001, c.currentX, c.currentY);
        ExpectRecord(state.CurrentCursor(), 1001, c.currentX, c.currentY, c.what);
    }
}

TEST(CursorStateTest, NullGoesBackToTheDefault)
{
    CursorState state;
    state.SetCursor(7, 1001, 2.0f, 3.0f);
    state.ClearCursor();
    ExpectRecord(state.CurrentCursor(), 0, 0.0f, 0.0f, "null before any default");
    EXPECT_FALSE(state.HasDefaultCursor());

    state.SetDefaultCursor(nullptr, 4.0f, 4.0f);
    EXPECT_FALSE(state.HasDefaultCursor()) << "a null default changes nothing";

    // The cursor was cleared before, so the new default shows at once without another call.
    state.SetDefaultCursor(2002, 1.0f, 0.5f);
    EXPECT_TRUE(state.HasDefaultCursor());
    ExpectRecord(state.CurrentCursor(), 2002, 1.0f, 0.5f, "the default becomes current");
    state.SetCursor(7, 1001, 2.0f, 3.0f);
    // The hotspot passed along with null is ignored: the default's own 1.0 and 0.5 come back, not
    // 9.0.
    state.SetCursor(nullptr, 9.0f, 9.0f);
    ExpectRecord(state.CurrentCursor(), 2002, 1.0f, 0.5f, "null after a default");
}

TEST(CursorStateTest, TheSettingsSlotAndShutDownReachTheSharedState)
{
    // The slots are shared by the whole process. Both are copied before InstallCursorStateSlots
    // fills them, and put back at the end for the tests that follow.
    const CursorSlots savedCursor = Registered<CursorSlots>();
    const CursorManagerSlots savedManager = Registered<CursorManagerSlots>();
    InstallCursorStateSlots();
    ASSERT_NE(Registered<CursorSlots>().SetDefaultCursor, nullptr);
    Registered<CursorSlots>().SetDefaultCursor(nullptr, 1.0f, 1.0f);
    EXPECT_FALSE(CursorStateInstance().HasDefaultCursor());
    // Gives the state an entry to lose, so that the count of zero after Destroy means something.
    CursorStateInstance().SetCursor(3, 33, 0.0f, 0.0f);
    ASSERT_NE(Registered<CursorManagerSlots>().Destroy, nullptr);
    Registered<CursorManagerSlots>().Destroy();
    EXPECT_EQ(CursorStateInstance().TextureEntryCount(), 0u) << "a new state after release";
    // Asking for the instance after Destroy made a new state, which has to be released as well.
    CursorState::Release();
    Registered<CursorSlots>() = savedCursor;
    Registered<CursorManagerSlots>() = savedManager;
}
