// The quality settings as the first scene load needs them. Empty until the
// quality settings fill it; an empty slot is skipped.
#pragma once

struct QualitySettingsSlots
{
    void (*ApplyCurrentQualityLevel)();
};

QualitySettingsSlots& GetQualitySettingsSlots();
