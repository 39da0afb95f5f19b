// The one argument kind that allocates: a managed string made from the text.
#include "runtime/scripting/InvocationArgumentList.h"

#include "runtime/scripting/ScriptingGlue.h"

void InvocationArgumentList::PushString(const char* utf8)
{
    PushReference(kArgumentString, ScriptStringNewUTF8(utf8));
}
