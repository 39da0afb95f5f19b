// GUIContent: what a control shows: text, tooltip and an image (by instance ID).
#pragma once

#include <string>

struct GUIContent
{
    std::u16string text;
    std::u16string tooltip;
    int imageInstanceID = 0;
};
