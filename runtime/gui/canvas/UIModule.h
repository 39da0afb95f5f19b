// The UI module's class registration, which the player's module table calls.
#pragma once

// CanvasRenderer, CanvasGroup, RectTransform and Canvas, in that order.
void RegisterUIClassCallbacks(void*);
