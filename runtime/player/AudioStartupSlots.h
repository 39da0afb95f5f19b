// The audio interface's part in the player's life cycle. Its owner fills the
// slots while audio exists; an empty slot is skipped.
#pragma once

struct AudioStartupSlots
{
    // true pauses every playing source, false resumes them.
    void (*SetPause)(bool paused);
    void (*Quit)();
    // Before the objects of a replaced scene are destroyed.
    void (*LevelUnload)();
};

AudioStartupSlots& GetAudioStartupSlots();
