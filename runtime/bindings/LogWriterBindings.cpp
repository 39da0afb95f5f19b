// Internal call of the managed console writer: text scripts write to the
// class library's console goes to the engine's console output as it is.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/log/Log.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Printed with "%s" and no line break of its own: the writer passes line
// breaks through as text, and a null text prints nothing.
void QortaLogWriter_CUSTOM_WriteStringToQortaLog(MonoString* text)
{
    if (text == nullptr)
        return;
    EngineString utf8 = ScriptStringToUTF8String(text);
    PrintConsole("%s", utf8.c_str());
}

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.QortaLogWriter::WriteStringToQortaLog", &QortaLogWriter_CUSTOM_WriteStringToQortaLog),
};
} // namespace

InternalCallGroup LogWriterBindingRows() { return MakeInternalCallGroup(kRows); }
