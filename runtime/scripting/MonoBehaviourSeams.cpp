// The installed records of the script behaviours' neighbours.
#include "runtime/scripting/MonoBehaviourSeams.h"

// Generates a setter and a getter for each record type, so ScriptGUISlots gets SetScriptGUISlots
// and GetScriptGUISlots. The pointer starts at an empty record and returns to it on null, so a
// getter can always dereference it. The setter keeps the address, so an installed record must
// outlive its use.
#define QORTA_SEAM(Record)                                                              \
    namespace                                                                           \
    {                                                                                   \
    const Record kEmpty##Record = {};                                                   \
    const Record* g##Record = &kEmpty##Record;                                          \
    }                                                                                   \
    void Set##Record(const Record* slots) { g##Record = slots != nullptr ? slots : &kEmpty##Record; } \
    const Record& Get##Record() { return *g##Record; }

QORTA_SEAM(ScriptGUISlots)
QORTA_SEAM(ScriptCameraSlots)
QORTA_SEAM(ScriptAudioSlots)
QORTA_SEAM(ScriptPhysicsSlots)
QORTA_SEAM(ScriptFieldTransferSlots)
QORTA_SEAM(ScriptPropertyBindingSlots)
QORTA_SEAM(ScriptCoroutineSlots)

#undef QORTA_SEAM
