// The GUI style record's way into script fields, and the style records
// managed styles own.
#pragma once

// Fills the script fields' style slots, so GUIStyle fields are stored with
// the style's own body; slots already filled stay as they are.
void InstallGUIStyleFieldSlots();

struct GUIStyle;
// The style record at an address from managed code, when it is one a managed
// GUIStyle made (Init, InitCopy) and has not cleaned up; else null.
GUIStyle* LiveStyleRecord(void* address);
