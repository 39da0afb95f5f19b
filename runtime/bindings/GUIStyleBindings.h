// The GUI style record's way into script fields, and the style records
// managed styles own.
#pragma once

// Fills the script fields' style slots, so GUIStyle fields are stored with
// the style's own body, and the windows' style lookup, so a window is framed
// only with a live style; slots already filled stay as they are.
void InstallGUIStyleFieldSlots();

struct GUIStyle;
// The style record at an address from managed code, when it is one a managed
// GUIStyle made (Init, InitCopy) and has not cleaned up; else null.
GUIStyle* LiveStyleRecord(void* address);

struct RectOffset;
// Makes a record that a managed RectOffset will own one of the live set, so
// that its rows take it and its Cleanup frees it; returns the record.
RectOffset* AdoptOwnedRectOffset(RectOffset* record);
// The offset record at an address from managed code, when it is live (one a
// managed RectOffset owns, or one inside a live style); else null.
const RectOffset* LiveRectOffsetRecord(const void* address);
