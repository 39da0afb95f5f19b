// Whether the player runs or is paused. The player changes it (with its
// messages, runtime/player/PlayerStartup.h); the subsystems below the player
// read it here.
#pragma once

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPaused = 2,
};
int GetPlayerPause();
// Sets the state without any message or side effect (the quit sequence).
void SetPlayerPauseQuietly(int state);
