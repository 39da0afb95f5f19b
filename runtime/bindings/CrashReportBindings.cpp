// Internal calls of the managed CrashReport: the saved crash reports, listed,
// read and removed by their plain file names.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/ios/CrashReports.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
MonoArray* CrashReport_GetReports() { return StringVectorToScriptArray(CrashReportList()); }

// Both out parameters are written only after the report was read, so when no report can be read
// under the name the caller's time and text keep the values they had.
void CrashReport_GetReportData(MonoString* name, double* time, MonoObject** text)
{
    double reportTime = 0.0;
    EngineString reportText;
    if (!CrashReportGetData(ScriptingStringToStdString(name), reportTime, reportText))
        return;
    // The string is built from pointer and length, not up to a terminator. The text slot receives
    // a managed reference and is stored through the helper; the time is a plain double and is
    // assigned directly.
    ScriptingObjectRefSet(text, (MonoObject*)ScriptStringNewLen(reportText.data(), (int)reportText.size()));
    *time = reportTime;
}

bool CrashReport_RemoveReport(MonoString* name) { return CrashReportRemove(ScriptingStringToStdString(name)); }

const InternalCallRow kCrashReportRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.CrashReport::GetReports", &CrashReport_GetReports),
    INTERNAL_CALL_ROW("QortaEngine.CrashReport::GetReportData", &CrashReport_GetReportData),
    INTERNAL_CALL_ROW("QortaEngine.CrashReport::RemoveReport", &CrashReport_RemoveReport),
};
} // namespace

InternalCallGroup CrashReportBindingRows() { return MakeInternalCallGroup(kCrashReportRows); }
