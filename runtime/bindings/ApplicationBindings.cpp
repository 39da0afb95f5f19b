// Internal calls of the managed Application class: quitting, level loads,
// facts about the player and its folders, the page-call text, user
// authorization, and the bridge that hands every log message to the script
// log handler.
#include "runtime/bindings/AsyncOperationBindings.h"
#include "runtime/bindings/BindingsRegistrations.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/VersionString.h"
#include "runtime/device/ApplicationPaths.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/ios/UserAuthorizationRequests.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/ScreenshotCapture.h"
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <mono/metadata/object.h>

namespace
{
// Only the version text getter returns this constant. The two numeric version calls below don't
// read it: one takes its number from the build settings, the other packs whatever text the script
// passes.
const char kEngineVersion[] = "4.6.3f1";
// Handed to scripts as a bare number, so it has to agree with the platform values the managed side
// compares it with.
const int kPlatformCode = 8;

// The length is passed along with the pointer, so the end of the text is set by size() and not by
// the first terminator. The getters below build their strings from engine text through this
// helper.
MonoString* NewString(const EngineString& text) { return ScriptStringNewUTF8Len(text.c_str(), (int)text.size()); }

// Only records the wish to quit in the input manager and returns to the script, so code after the
// call still runs and CancelQuit can take the wish back. Without an input manager the call has no
// effect.
void Application_CUSTOM_Quit()
{
    if (InputManager* input = InputManagerInstance())
        input->SetShouldQuit(true);
}

// Writes false whether or not a quit was asked for, so a script may call it at any time.
void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = InputManagerInstance())
        input->SetShouldQuit(false);
}

// Ends or fails the process in the way the mode picks: 0 exits with status 1, 1 sends a fatal
// message through the log, 2 aborts. Another number does nothing and returns to the script.
void Application_CUSTOM_CommitSuicide(int mode)
{
    switch (mode)
    {
    case 0:
        PrintConsole("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // _Exit need not write out stdio buffers, so text still waiting in stdout is flushed first
        // or it could be lost. _Exit and abort don't return, which is why cases 0 and 2 have no
        // break.
        fflush(stdout);
        _Exit(1);
    // This case needs its break: if the log call returns, control would otherwise run on into
    // abort().
    case 1: EmitLogMessage("Intentionally caused fatal error", 0, "", 0, kLogModeFatal, 0, 0); break;
    case 2: abort();
    default: break;
    }
}

MonoBoolean Application_Get_Custom_PropIsPlaying() { return 1; }
// One function serves three rows of the table: get_isEditor, get_isWebPlayer and
// get_webSecurityEnabled. Changing its answer changes all three, so a property that needs its own
// value needs its own function.
MonoBoolean Application_Get_Custom_PropFalse() { return 0; }
int Application_Get_Custom_PropPlatform() { return kPlatformCode; }
MonoBoolean Application_Get_Custom_PropRunInBackground() { return GetRunInBackground() ? 1 : 0; }
// A MonoBoolean is a byte, so any value but 0 counts as true here. The getters go the other way
// and hand back exactly 0 or 1.
void Application_Set_Custom_PropRunInBackground(MonoBoolean value) { SetRunInBackground(value != 0); }
int Application_Get_Custom_PropTargetFrameRate() { return GetTargetFrameRate(); }
// The number is passed on as the script gave it; no range is checked at this level, so limits
// belong in the setter it calls.
void Application_Set_Custom_PropTargetFrameRate(int value) { SetTargetFrameRate(value); }
// The priority is kept by the preload manager and not here, so this getter and the setter below
// work on the same stored value.
int Application_Get_Custom_PropBackgroundLoadingPriority() { return PreloadManagerInstance().BackgroundLoadingPriority(); }
void Application_Set_Custom_PropBackgroundLoadingPriority(int value) { PreloadManagerInstance().SetBackgroundLoadingPriority(value); }

void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    // A managed object with no native object behind it is passed over quietly; no exception is
    // raised for it here.
    if (Object* object = ScriptingObjectToObject(target))
        KeepObjectOnLoad(*object);
}

int Application_Get_Custom_PropLoadedLevel() { return GetLoadedLevelIndex(); }
MonoString* Application_Get_Custom_PropLoadedLevelName() { return NewString(GetLoadedLevelName()); }
MonoBoolean Application_Get_Custom_PropIsLoadingLevel() { return IsLoadingLevel() ? 1 : 0; }
int Application_Get_Custom_PropLevelCount() { return GetLevelCount(); }
// Constant, in line with the progress calls below, which report a level as either fully there or
// not there at all and never as partly streamed.
int Application_Get_Custom_PropStreamedBytes() { return 0; }

// Turns a name or index into level files, starts a load operation on them and gives the script a
// handle to it. The script gets null instead of a handle when the level can't be resolved, so the
// managed caller has to be ready for that.
MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* name, int index, MonoBoolean additive, MonoBoolean mustCompleteNextFrame)
{
    EngineString levelName = ScriptStringToUTF8String(name);
    EngineString levelPath, sharedAssetsPath;
    // ResolveLevelFiles fills the two paths and this index; they are used only after it has
    // returned true.
    int resolvedIndex = -1;
    if (!ResolveLevelFiles(levelName, index, levelPath, sharedAssetsPath, resolvedIndex))
        return nullptr;
    int loadType = additive ? PreloadLevelOperation::kLoadLevelAdditive : PreloadLevelOperation::kLoadLevel;
    PreloadLevelOperation* operation = PreloadLevelOperation::Create(levelPath.c_str(), sharedAssetsPath.c_str(), resolvedIndex,
                                                                     loadType, mustCompleteNextFrame != 0);
    // The wrapper takes over the operation's reference and drops it itself if no handle can be
    // made, so nothing has to be released here on either outcome.
    return WrapAsyncOperation(operation);
}

// The name isn't looked at, so an unknown level also reports 1. The index form below does check
// its argument.
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*) { return 1.0f; }

float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    // Valid indexes run from 0 to the level count less one: with 3 levels, 0, 1 and 2 give 1.0,
    // while -1 and 3 give 0.0.
    return levelIndex >= 0 && levelIndex < GetLevelCount() ? 1.0f : 0.0f;
}

// Looks in two places: the levels of the build first, then those that came with asset bundles. A
// name found in either one can be loaded.
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* name)
{
    EngineString levelName = ScriptStringToUTF8String(name);
    BuildSettings* build = BuildSettingsInstance();
    // LevelIndexByName answers -1 for an unknown name, so index 0 is a real hit and must not be
    // taken for a miss. Without build settings the search goes straight on to the bundles.
    if (build != nullptr && build->LevelIndexByName(levelName.c_str()) != -1)
        return 1;
    return HasBundleLevel(levelName) ? 1 : 0;
}

// The same range test as the progress call by index, so the two agree on which levels exist.
// Bundle levels are looked up here by name only, in the function above.
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int levelIndex)
{
    return levelIndex >= 0 && levelIndex < GetLevelCount() ? 1 : 0;
}

// This and the next three getters ask for the path and build a managed string at every read;
// nothing is cached at this level, so a script that needs a path often does better to keep it.
MonoString* Application_Get_Custom_PropDataPath() { return NewString(DataPath()); }
MonoString* Application_Get_Custom_PropStreamingAssetsPath() { return NewString(StreamingAssetsPath()); }
MonoString* Application_Get_Custom_PropPersistentDataPath() { return NewString(PersistentDataPath()); }
MonoString* Application_Get_Custom_PropTemporaryCachePath() { return NewString(TemporaryCachePath()); }

MonoString* Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = PlayerSettingsPointer();
    // Without player settings the script gets an empty string and not null, so it can use the
    // result without a null check. The next getter keeps to the same rule.
    return NewString(settings != nullptr ? settings->m_SrcValue : EngineString());
}

MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    PlayerSettings* settings = PlayerSettingsPointer();
    return NewString(settings != nullptr ? settings->m_AbsoluteURL : EngineString());
}

MonoString* Application_Get_Custom_PropQortaVersion() { return ScriptStringNewUTF8(kEngineVersion); }

int Application_CUSTOM_GetBuildQortaVersion()
{
    BuildSettings* build = BuildSettingsInstance();
    // 0 stands for missing build settings, so a script that compares versions should treat it as
    // unknown and not as an old version.
    return build != nullptr ? (int)build->GetPackedVersion() : 0;
}

// Works on the script's own text and needs no build settings, unlike the call above.
int Application_CUSTOM_GetNumericQortaVersion(MonoString* version)
{
    EngineString text = ScriptStringToUTF8String(version);
    return (int)PackVersionString(std::string_view(text.c_str(), text.size()));
}

MonoString* Application_Get_Custom_PropWebSecurityHostUrl() { return ScriptStringNewUTF8(""); }
int Application_Get_Custom_PropSystemLanguage() { return SystemLanguage(); }
int Application_Get_Custom_PropInternetReachability() { return InternetReachability(); }

void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    EngineString text = ScriptStringToUTF8String(script);
    // The script's text goes in as an argument and never as the format. A text such as
    // "load(50%s)" is therefore logged as it is, where using it as the format would make the log
    // call read an argument that isn't there.
    LogStringFormat(kLogModeMessage, 0, "External Call: %s", text.c_str());
}

// The slot is tested before the text is converted, so an unfilled slot costs nothing. The slot's
// true or false stops here: the managed call returns nothing, so a script can't learn from it
// whether the URL was opened.
void Application_CUSTOM_OpenURL(MonoString* url)
{
    if (Registered<ApplicationBindingSlots>().OpenURL == nullptr)
        return;
    EngineString text = ScriptStringToUTF8String(url);
    Registered<ApplicationBindingSlots>().OpenURL(text.c_str());
}

// A NUL inside the script's text would end the file name early: it is kept,
// so that the request is refused as a whole.
EngineString ScreenshotFileName(MonoString* filename)
{
    // Conversion to UTF-8 may stop at a NUL, which would leave a shorter name that looks valid.
    // The check below finds out from the managed characters whether that happened.
    EngineString name = ScriptStringToUTF8String(filename);
    if (filename != nullptr && name.find('\0') == EngineString::npos)
    {
        // The managed string stores its length apart from its UTF-16 characters, so this loop can
        // see past a NUL. For the characters a, NUL, b a conversion that stopped early gives "a";
        // the loop meets 0 at index 1 and the result becomes "a" plus a NUL, size 2.
        const mono_unichar2* chars = mono_string_chars(filename);
        for (int i = 0, length = mono_string_length(filename); i < length; ++i)
            if (chars[i] == 0)
            {
                // One NUL at the end is enough: what counts is that the name contains one, not
                // where it stood. Hence the loop stops at the first.
                name.push_back('\0');
                break;
            }
    }
    return name;
}

void Application_CUSTOM_CaptureScreenshot(MonoString* filename, int superSize)
{
    const EngineString name = ScreenshotFileName(filename);
    // The view carries its size, so a NUL kept by ScreenshotFileName reaches the queue. Passing
    // c_str() alone would cut the name there and undo that work.
    QueueScreenshot(std::string_view(name.data(), name.size()), superSize);
}

int Application_CUSTOM_GetScreenshotState_Internal(MonoString* filename)
{
    // Goes through the same helper as the capture call, so a query is made with exactly the name
    // the capture was queued under.
    const EngineString name = ScreenshotFileName(filename);
    return QueryScreenshotState(std::string_view(name.data(), name.size()));
}

// While another request waits the handle holds no operation: its calls raise
// the null-reference error of a disposed handle.
MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    return WrapAsyncOperation(RequestUserAuthorization(mode));
}

MonoBoolean Application_CUSTOM_HasUserAuthorization(int mode) { return HasUserAuthorization(mode) ? 1 : 0; }

void Application_CUSTOM_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember)
{
    ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal() { return UserAuthorizationRequestMode(); }

// The domain the handler was registered in, where logging threads attach.
std::atomic<MonoDomain*> gLogCallbackDomain{nullptr};

// The engine's side of the script log handler. It runs inside the log
// dispatch, whose re-entry guard would drop anything logged from here: a
// handler's exception is therefore printed to the console, not logged.
void ForwardLogToScripts(const char* message, const char* stackTrace, LogType type)
{
    // Messages can be logged while no script manager exists; they are then not forwarded. The same
    // goes for a managed side that lacks the callback method.
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return;
    const ScriptingMethod& method = manager->GetBuiltins().Method(kBuiltinCallLogCallback);
    if (method.IsNull())
        return;
    // A threaded handler runs on the logging thread, which may be new to the
    // runtime and so has no domain of its own yet: it joins the handler's.
    if (!CurrentThreadIsMainThread() && !ScriptCurrentThreadIsAttachedCached())
    {
        // This acquire load pairs with the release store in SetLogCallbackDefined. Null means that
        // the handler has been removed since this message was dispatched, so there is no domain to
        // join and the message is dropped for scripts.
        MonoDomain* domain = gLogCallbackDomain.load(std::memory_order_acquire);
        if (domain == nullptr)
            return;
        // Has to come before the invocation is built: a thread must be attached to the runtime
        // before it works with managed objects, and the string arguments below are such objects.
        ScriptAttachCurrentThread(domain);
    }
    ScriptingInvocation invocation(method);
    // The order of the pushes is the parameter order of the managed method: message, stack trace,
    // type.
    invocation.arguments.PushString(message);
    invocation.arguments.PushString(stackTrace);
    invocation.arguments.PushInt((int)type);
    invocation.logExceptions = 0;
    MonoObject* exception = nullptr;
    // Passing an address makes the exception come back to this function, where it can be printed,
    // and not escape into the code that logged the message.
    invocation.Call(&exception);
    if (exception != nullptr)
    {
        ScriptExceptionInfo info;
        ExtractScriptExceptionInfo(exception, info);
        PrintConsoleError("%s\n%s\n", info.message.c_str(), info.processedStackTrace.c_str());
    }
}

void Application_CUSTOM_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded)
{
    // The domain is stored before the callback is set, so a thread that gets the new callback
    // finds a domain to attach to. On removal the domain turns null first, and a new thread still
    // on its way through the old callback leaves at the null check.
    gLogCallbackDomain.store(defined ? ScriptCurrentDomain() : nullptr, std::memory_order_release);
    SetScriptLogCallback(defined ? ForwardLogToScripts : nullptr, threaded != 0);
}

// Binds by text: each name must match the class and method declared on the managed side, with
// property accessors written as get_ and set_. The parameters must match as well, since the
// runtime calls the function with the managed signature. These calls are static, so none takes a
// self argument.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Application::Quit", &Application_CUSTOM_Quit),
    INTERNAL_CALL_ROW("QortaEngine.Application::CancelQuit", &Application_CUSTOM_CancelQuit),
    INTERNAL_CALL_ROW("QortaEngine.Application::CommitSuicide", &Application_CUSTOM_CommitSuicide),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_isPlaying", &Application_Get_Custom_PropIsPlaying),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_isEditor", &Application_Get_Custom_PropFalse),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_isWebPlayer", &Application_Get_Custom_PropFalse),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_platform", &Application_Get_Custom_PropPlatform),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_runInBackground", &Application_Get_Custom_PropRunInBackground),
    INTERNAL_CALL_ROW("QortaEngine.Application::set_runInBackground", &Application_Set_Custom_PropRunInBackground),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_targetFrameRate", &Application_Get_Custom_PropTargetFrameRate),
    INTERNAL_CALL_ROW("QortaEngine.Application::set_targetFrameRate", &Application_Set_Custom_PropTargetFrameRate),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_backgroundLoadingPriority", &Application_Get_Custom_PropBackgroundLoadingPriority),
    INTERNAL_CALL_ROW("QortaEngine.Application::set_backgroundLoadingPriority", &Application_Set_Custom_PropBackgroundLoadingPriority),
    INTERNAL_CALL_ROW("QortaEngine.Application::DontDestroyOnLoad", &Application_CUSTOM_DontDestroyOnLoad),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_loadedLevel", &Application_Get_Custom_PropLoadedLevel),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_loadedLevelName", &Application_Get_Custom_PropLoadedLevelName),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_isLoadingLevel", &Application_Get_Custom_PropIsLoadingLevel),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_levelCount", &Application_Get_Custom_PropLevelCount),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_streamedBytes", &Application_Get_Custom_PropStreamedBytes),
    INTERNAL_CALL_ROW("QortaEngine.Application::LoadLevelAsync", &Application_CUSTOM_LoadLevelAsync),
    INTERNAL_CALL_ROW("QortaEngine.Application::GetStreamProgressForLevelByName", &Application_CUSTOM_GetStreamProgressForLevelByName),
    INTERNAL_CALL_ROW("QortaEngine.Application::GetStreamProgressForLevel", &Application_CUSTOM_GetStreamProgressForLevel),
    INTERNAL_CALL_ROW("QortaEngine.Application::CanStreamedLevelBeLoadedByName", &Application_CUSTOM_CanStreamedLevelBeLoadedByName),
    INTERNAL_CALL_ROW("QortaEngine.Application::CanStreamedLevelBeLoaded", &Application_CUSTOM_CanStreamedLevelBeLoaded),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_dataPath", &Application_Get_Custom_PropDataPath),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_streamingAssetsPath", &Application_Get_Custom_PropStreamingAssetsPath),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_persistentDataPath", &Application_Get_Custom_PropPersistentDataPath),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_temporaryCachePath", &Application_Get_Custom_PropTemporaryCachePath),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_srcValue", &Application_Get_Custom_PropSrcValue),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_absoluteURL", &Application_Get_Custom_PropAbsoluteURL),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_qortaVersion", &Application_Get_Custom_PropQortaVersion),
    INTERNAL_CALL_ROW("QortaEngine.Application::GetBuildQortaVersion", &Application_CUSTOM_GetBuildQortaVersion),
    INTERNAL_CALL_ROW("QortaEngine.Application::GetNumericQortaVersion", &Application_CUSTOM_GetNumericQortaVersion),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_webSecurityEnabled", &Application_Get_Custom_PropFalse),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_webSecurityHostUrl", &Application_Get_Custom_PropWebSecurityHostUrl),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_systemLanguage", &Application_Get_Custom_PropSystemLanguage),
    INTERNAL_CALL_ROW("QortaEngine.Application::get_internetReachability", &Application_Get_Custom_PropInternetReachability),
    INTERNAL_CALL_ROW("QortaEngine.Application::Internal_ExternalCall", &Application_CUSTOM_Internal_ExternalCall),
    INTERNAL_CALL_ROW("QortaEngine.Application::OpenURL", &Application_CUSTOM_OpenURL),
    INTERNAL_CALL_ROW("QortaEngine.Application::CaptureScreenshot", &Application_CUSTOM_CaptureScreenshot),
    INTERNAL_CALL_ROW("QortaEngine.Application::GetScreenshotState_Internal", &Application_CUSTOM_GetScreenshotState_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Application::RequestUserAuthorization", &Application_CUSTOM_RequestUserAuthorization),
    INTERNAL_CALL_ROW("QortaEngine.Application::HasUserAuthorization", &Application_CUSTOM_HasUserAuthorization),
    INTERNAL_CALL_ROW("QortaEngine.Application::ReplyToUserAuthorizationRequest", &Application_CUSTOM_ReplyToUserAuthorizationRequest),
    INTERNAL_CALL_ROW("QortaEngine.Application::GetUserAuthorizationRequestMode_Internal", &Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
    INTERNAL_CALL_ROW("QortaEngine.Application::SetLogCallbackDefined", &Application_CUSTOM_SetLogCallbackDefined),
};
} // namespace

// The table has static storage, so a group that refers to its rows stays valid for the life of the
// process.
InternalCallGroup ApplicationBindingRows() { return MakeInternalCallGroup(kRows); }
