// The player's run state: paused or running, the application focus and
// running in the background.
#include "runtime/player/PlayerStartup.h"

#include "runtime/core/utility/VersionString.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"

namespace
{
// Content built by engines up to this version never received focus messages.
const char kFirstVersionWithoutFocusMessages[] = "2.6.1f3";

// 0 not computed yet, then 1 closed or 2 open; computed once per run.
int gFocusGate = 0;
} // namespace

void ResetPlayerState()
{
    // The quiet setter stores the state without sending the pause message, so a new run starts
    // with no script being told it resumed.
    SetPlayerPauseQuietly(kPlayerRunning);
    gFocusGate = 0;
}

void SetPlayerPause(int state)
{
    // Asking for the current state sends nothing. Without build settings the request is dropped
    // before anything changes, so the same call still works later.
    if (state == GetPlayerPause() || BuildSettingsInstance() == nullptr)
        return;
    if (IAudio* audio = IAudioInstance())
        audio->SetPause(state != kPlayerRunning);
    if (TimeManager* time = TimeManagerInstance())
        time->MarkPauseChanged();
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = ScreenManagerPointer())
        {
            // Pausing gives up the cursor; resuming does not restore these two settings here.
            screen->SetCursorStateFlag(false);
            screen->SetAllowCursorLock(false);
        }
    }
    // Stored before the message goes out, so a handler that reads the pause state already finds
    // the new one.
    SetPlayerPauseQuietly(state == kPlayerPaused ? kPlayerPaused : kPlayerRunning);
    MessageData data;
    data.SetBool(state == kPlayerPaused);
    SendMessageToEveryActiveGameObject(kOnApplicationPause, data);
}

void SetPlayerFocus(bool focus)
{
    BuildSettings* build = BuildSettingsInstance();
    if (build == nullptr)
        return;
    // The comparison is strict: a build packed exactly as 2.6.1f3 gets 1 and hears nothing, a
    // later one gets 2. The answer holds until ResetPlayerState puts back 0.
    if (gFocusGate == 0)
        gFocusGate = build->GetPackedVersion() > PackVersionString(kFirstVersionWithoutFocusMessages) ? 2 : 1;
    if (gFocusGate != 2)
        return;
    MessageData data;
    data.SetBool(focus);
    SendMessageToEveryActiveGameObject(kOnApplicationFocus, data);
}

bool GetRunInBackground()
{
    PlayerSettings* settings = PlayerSettingsPointer();
    return settings != nullptr && settings->m_RunInBackground;
}

void SetRunInBackground(bool run)
{
    PlayerSettings* settings = PlayerSettingsPointer();
    if (settings == nullptr || settings->m_RunInBackground == run)
        return;
    settings->m_RunInBackground = run;
    // Turning this on wakes a paused player, pause message included; turning it off leaves the
    // pause state alone.
    if (run)
        SetPlayerPause(kPlayerRunning);
}
