// Internal calls of the managed ParticleSystem and ParticleSystemRenderer:
// playback, the main settings, emission, the particle array in and out and
// collision events. Every particle system call but the ones that only read
// the readable events waits for the frame's update jobs first, so a script
// never meets a system while a job steps it.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <cstdint>

namespace
{
// The system after the jobs; null (with the null-reference error pending)
// for a null or destroyed one.
ParticleSystem* Waited(MonoObject* self)
{
    // The lookup runs before the wait, so a handle that does not resolve returns null without
    // holding the script up for the jobs.
    ParticleSystem* system = ScriptingObjectToChecked<ParticleSystem>(self, kClassParticleSystem);
    if (system != nullptr)
        ParticleSystem::WaitForUpdateJobs();
    return system;
}

// Runs get on the waited system and returns its value. T has to be named by the caller, since it
// cannot be deduced from the arguments; for a missing system T() gives zero or false, so a script
// reads 0 or false next to the pending error.
template<class T, class Get>
T Read(MonoObject* self, Get get)
{
    ParticleSystem* system = Waited(self);
    return system != nullptr ? get(*system) : T();
}
// The writing twin of Read: set runs at once, inside this call, or not at all when the system is
// missing. Lambdas may therefore hold pointers to the caller's arguments.
template<class Set>
void Write(MonoObject* self, Set set)
{
    if (ParticleSystem* system = Waited(self))
        set(*system);
}

// A time, rate or start value that is not finite would make the system's
// clock or every new particle NaN: it is refused, naming the property, and
// the system keeps what it had.
template<class Set>
void WriteFinite(MonoObject* self, const char* property, float v, Set set)
{
    // The system is resolved before the value is tested, because the refusal needs its instance
    // ID. A NaN sent to a destroyed system thus ends at the lookup and is not reported as a bad
    // value.
    ParticleSystem* system = Waited(self);
    if (system == nullptr)
        return;
    // The test and the lambda see the same number: callers pass v once for this check and capture
    // it once for the write. For example, set_time with NaN fails here, set is not run and
    // state.time keeps its old value.
    if (AcceptFiniteValue(property, v, system->GetInstanceID()))
        set(*system);
}

// Returns a reference into the live system, so an assignment through it changes the simulation
// directly. It must be used after Waited, as the lambdas below do, or it could meet a job that is
// stepping the same data.
ParticleSimulation& Sim(ParticleSystem& s) { return s.GetSimulation(); }

// ID 0 stands for no object and answers null without a lookup. The call takes no particle system,
// so there is nothing to wait for.
MonoObject* ParticleSystem_InstanceIDToCollider(int instanceID)
{
    return instanceID == 0 ? nullptr : InstanceIDToScriptingObject(instanceID);
}

float get_startDelay(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).settings.startDelay; }); }
// The string is the property name reported when the value is refused; keep it in step with the
// managed name in the table.
void set_startDelay(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.startDelay", v, [v](ParticleSystem& s) { Sim(s).settings.startDelay = v; }); }
// The three playback questions are answered from two flags. With playing set, only isPlaying is
// true; with playing clear and stopped set, only isStopped; with both clear, only isPaused. A live
// system therefore answers true to one of them, while a missing one answers false to all three.
bool get_isPlaying(MonoObject* self) { return Read<bool>(self, [](ParticleSystem& s) { return Sim(s).state.playing; }); }
bool get_isStopped(MonoObject* self)
{
    // The playing flag is tested first, so a set stopped flag does not count while the system
    // plays.
    return Read<bool>(self, [](ParticleSystem& s) { return !Sim(s).state.playing && Sim(s).state.stopped; });
}
bool get_isPaused(MonoObject* self)
{
    // Paused has no flag of its own: it is what remains when the system neither plays nor is
    // stopped.
    return Read<bool>(self, [](ParticleSystem& s) { return !Sim(s).state.playing && !Sim(s).state.stopped; });
}
bool get_loop(MonoObject* self) { return Read<bool>(self, [](ParticleSystem& s) { return Sim(s).settings.looping; }); }
// A bool cannot be non-finite, so this goes through Write and needs no property name.
void set_loop(MonoObject* self, bool v) { Write(self, [v](ParticleSystem& s) { Sim(s).settings.looping = v; }); }
bool get_playOnAwake(MonoObject* self) { return Read<bool>(self, [](ParticleSystem& s) { return Sim(s).settings.playOnAwake; }); }
void set_playOnAwake(MonoObject* self, bool v) { Write(self, [v](ParticleSystem& s) { Sim(s).settings.playOnAwake = v; }); }
float get_time(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).state.time; }); }
// Moves only the clock value. No particles are stepped or emitted here; Internal_Simulate is the
// call that advances the system.
void set_time(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.time", v, [v](ParticleSystem& s) { Sim(s).state.time = v; }); }
// The duration is read straight from lengthInSec and has no setter in the table, so scripts can
// read it but not change it.
float get_duration(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).settings.lengthInSec; }); }
float get_playbackSpeed(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).settings.speed; }); }
// Only finiteness is tested at this level; zero and negative speeds are stored as given.
void set_playbackSpeed(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.playbackSpeed", v, [v](ParticleSystem& s) { Sim(s).settings.speed = v; }); }
int get_particleCount(MonoObject* self)
{
    // The count is converted to int because the managed property is one.
    return Read<int>(self, [](ParticleSystem& s) { return int(s.GetParticleCount()); });
}
int get_safeCollisionEventSize(MonoObject* self)
{
    // Uses the plain checked lookup instead of Waited: this is one of the calls that only read the
    // readable events, so it need not wait for the jobs.
    ParticleSystem* system = ScriptingObjectToChecked<ParticleSystem>(self, kClassParticleSystem);
    return system != nullptr ? system->GetSafeCollisionEventSize() : 0;
}
bool get_enableEmission(MonoObject* self) { return Read<bool>(self, [](ParticleSystem& s) { return Sim(s).emission.GetEnabled(); }); }
// The getter reads the emission module, but the write goes through the system's own setter rather
// than the field. Keep that route, so that whatever the system does on a change is not bypassed.
void set_enableEmission(MonoObject* self, bool v) { Write(self, [v](ParticleSystem& s) { s.SetEmissionEnabled(v); }); }
// The rate is kept as an object with a scalar, not as a plain float, so the getter asks for
// GetScalar and the setter leaves the storing to the system. The start speed, size, rotation and
// lifetime follow the same pattern.
float get_emissionRate(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).emission.rate.GetScalar(); }); }
void set_emissionRate(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.emissionRate", v, [v](ParticleSystem& s) { s.SetEmissionRate(v); }); }
float get_startSpeed(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).initial.startSpeed.GetScalar(); }); }
void set_startSpeed(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.startSpeed", v, [v](ParticleSystem& s) { s.SetStartSpeed(v); }); }
float get_startSize(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).initial.startSize.GetScalar(); }); }
void set_startSize(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.startSize", v, [v](ParticleSystem& s) { s.SetStartSize(v); }); }
void get_startColor(MonoObject* self, ColorRGBAf* out)
{
    // The colour returns through a pointer rather than as a return value. For a missing system
    // nothing is written, and the caller's colour keeps what it held.
    if (ParticleSystem* system = Waited(self))
        *out = system->GetStartColor();
}
void set_startColor(MonoObject* self, const ColorRGBAf* value)
{
    // The colour's components are passed on as they are; the finite test of the float properties
    // is not applied to it.
    if (ParticleSystem* system = Waited(self))
        system->SetStartColor(*value);
}
float get_startRotation(MonoObject* self)
{
    return Read<float>(self, [](ParticleSystem& s) { return Sim(s).initial.startRotation.GetScalar(); });
}
void set_startRotation(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.startRotation", v, [v](ParticleSystem& s) { s.SetStartRotation(v); }); }
float get_startLifetime(MonoObject* self)
{
    return Read<float>(self, [](ParticleSystem& s) { return Sim(s).initial.startLifetime.GetScalar(); });
}
void set_startLifetime(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.startLifetime", v, [v](ParticleSystem& s) { s.SetStartLifetime(v); }); }
float get_gravityModifier(MonoObject* self) { return Read<float>(self, [](ParticleSystem& s) { return Sim(s).initial.gravityModifier; }); }
// The getter reads the field directly, while the write passes through the system, as with the
// start values.
void set_gravityModifier(MonoObject* self, float v) { WriteFinite(self, "ParticleSystem.gravityModifier", v, [v](ParticleSystem& s) { s.SetGravityModifier(v); }); }
int get_maxParticles(MonoObject* self) { return Read<int>(self, [](ParticleSystem& s) { return int(Sim(s).initial.maxNumParticles); }); }
// The int is handed over unchanged, negative values included; no range is applied at this level.
void set_maxParticles(MonoObject* self, int v) { Write(self, [v](ParticleSystem& s) { s.SetMaxParticles(v); }); }
int get_simulationSpace(MonoObject* self) { return Read<int>(self, [](ParticleSystem& s) { return s.GetSimulationSpace(); }); }
// The space crosses as a plain int in both directions, so the numbers must agree with the managed
// enumeration.
void set_simulationSpace(MonoObject* self, int v) { Write(self, [v](ParticleSystem& s) { s.SetSimulationSpace(v); }); }
uint32_t get_randomSeed(MonoObject* self) { return Read<uint32_t>(self, [](ParticleSystem& s) { return Sim(s).settings.randomSeed; }); }
// The seed is unsigned on both sides, so all 32 bits survive the trip. It is stored in the
// settings, and nothing is restarted here.
void set_randomSeed(MonoObject* self, uint32_t v) { Write(self, [v](ParticleSystem& s) { Sim(s).settings.randomSeed = v; }); }

// The managed Particle is copied byte for byte as the buffer's 84-byte
// record: its fields, found by name, must sit where the record has them. A
// class that does not match (checked once per class) copies nothing.
bool ParticleLayoutHolds(MonoArray* particles)
{
    // Remembers one class, the last one checked, with its verdict. The starting pair, null and
    // false, also gives a refusal when an array has no element class.
    static MonoClass* s_Checked = nullptr;
    static bool s_Holds = false;
    // Reads the class from the array object itself, so particles must not be null; both callers
    // test that before they call.
    MonoClass* element = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(particles)));
    // A repeated class returns at once, which keeps the field lookups by name out of a script's
    // per-frame calls. Since only the last class is kept, arrays of classes A, B and A in turn are
    // checked three times.
    if (element == s_Checked)
        return s_Holds;
    struct Field
    {
        const char* name;
        size_t offset;
    };
    // The managed names do not follow the native ones: m_AngularVelocity, for one, is
    // rotationalSpeed. The native emitAccumulator is two managed fields, so the second is expected
    // one float, 4 bytes, after the first. A field added to the record needs a row here to be
    // checked.
    static const Field kFields[] = {
        { "m_Position", offsetof(ScriptParticle, position) },
        { "m_Velocity", offsetof(ScriptParticle, velocity) },
        { "m_AnimatedVelocity", offsetof(ScriptParticle, animatedVelocity) },
        { "m_AxisOfRotation", offsetof(ScriptParticle, axisOfRotation) },
        { "m_Rotation", offsetof(ScriptParticle, rotation) },
        { "m_AngularVelocity", offsetof(ScriptParticle, rotationalSpeed) },
        { "m_Size", offsetof(ScriptParticle, size) },
        { "m_Color", offsetof(ScriptParticle, color) },
        { "m_RandomSeed", offsetof(ScriptParticle, randomSeed) },
        { "m_Lifetime", offsetof(ScriptParticle, lifetime) },
        { "m_StartLifetime", offsetof(ScriptParticle, startLifetime) },
        { "m_EmitAccumulator0", offsetof(ScriptParticle, emitAccumulator) },
        { "m_EmitAccumulator1", offsetof(ScriptParticle, emitAccumulator) + sizeof(float) },
    };
    // The size is compared as well as the offsets because it is the array's stride: with a longer
    // managed struct the first element could match while the second would begin at the wrong byte.
    bool holds = element != nullptr && mono_class_value_size(element, nullptr) == int(sizeof(ScriptParticle));
    for (const Field& field : kFields)
    {
        // When the size test has failed, holds is already false, so no lookup is made on a class
        // that may be null, and the loop ends at its first field. Worked offset: where MonoObject
        // is two 4-byte pointers, a field at byte 12 of the record must be reported at 20.
        MonoClassField* found = holds ? mono_class_get_field_from_name(element, field.name) : nullptr;
        // Value-type field offsets count the boxed object's header.
        holds = found != nullptr && size_t(mono_field_get_offset(found)) == field.offset + sizeof(MonoObject);
        // Stops at the first mismatch; otherwise a later field that fits would set holds back to
        // true.
        if (!holds)
            break;
    }
    // Only a fresh check gets this far, so a script that passes the same mismatched class each
    // frame logs the error once, not each time.
    if (!holds)
        LogString(kLogModeError, "The managed particle record does not match the engine's; no particles are copied.");
    // Class and verdict are stored together, for failures too; storing only successes would repeat
    // the check and the message on each call.
    s_Checked = element;
    s_Holds = holds;
    return holds;
}

void SetParticles(MonoObject* self, MonoArray* particles, int size)
{
    ParticleSystem* system = Waited(self);
    // The order matters: the null test has to come before ParticleLayoutHolds, which reads the
    // array's class.
    if (system == nullptr || particles == nullptr || !ParticleLayoutHolds(particles))
        return;
    const int length = ScriptArrayLengthUnchecked(particles);
    // An empty array has no element 0 to take the address of, so records stays null for it. The
    // call below is still made, with a length of 0.
    const auto* records = length > 0 ? reinterpret_cast<const ScriptParticle*>(
                                           mono_array_addr_with_size(particles, int(sizeof(ScriptParticle)), 0))
                                     : nullptr;
    // Both numbers are passed: size is what the script asks for, length is what the array really
    // holds. With size 50 and an array of 20, the system needs the 20 to stay inside the records.
    system->SetParticles(records, size, length);
}
int GetParticles(MonoObject* self, MonoArray* particles)
{
    ParticleSystem* system = Waited(self);
    // Returns 0 for a layout that does not match, so the script sees no particles and its array
    // stays unchanged.
    if (system == nullptr || particles == nullptr || !ParticleLayoutHolds(particles))
        return 0;
    const int length = ScriptArrayLengthUnchecked(particles);
    // An empty array ends the call here, unlike in SetParticles, since there is no room for a
    // record.
    if (length <= 0)
        return 0;
    // The system writes straight into the managed array's memory, with no buffer between. The
    // length goes along as the limit, and the returned count tells the script how many leading
    // elements are fresh.
    auto* records = reinterpret_cast<ScriptParticle*>(mono_array_addr_with_size(particles, int(sizeof(ScriptParticle)), 0));
    return system->GetParticles(records, length);
}
int GetCollisionEvents(MonoObject* self, MonoObject* gameObject, MonoArray* events)
{
    // No wait here either, since the call only copies out the readable events.
    ParticleSystem* system = ScriptingObjectToChecked<ParticleSystem>(self, kClassParticleSystem);
    if (system == nullptr)
        return 0;
    // The second object is looked up only after the system has resolved, so when both handles are
    // dead it is the system's that ends the call.
    Qorta::GameObject* target = ScriptingObjectToGameObjectChecked(gameObject);
    if (target == nullptr || events == nullptr)
        return 0;
    const int length = ScriptArrayLengthUnchecked(events);
    if (length <= 0)
        return 0;
    // The address is taken only for a non-empty array, and the events are written directly into
    // its elements.
    auto* out = reinterpret_cast<ScriptCollisionEvent*>(
        mono_array_addr_with_size(events, int(sizeof(ScriptCollisionEvent)), 0));
    // The events are selected by the game object's instance ID, and length bounds how many are
    // copied.
    return system->GetCollisionEvents(target->GetInstanceID(), out, length);
}
void Internal_Simulate(MonoObject* self, float t, bool restart)
{
    // Borrows the setter's path for a method, so the reported name is the method's. A t that is
    // not finite cancels the whole call, the restart included.
    WriteFinite(self, "ParticleSystem.Simulate", t, [=](ParticleSystem& s) { s.Simulate(t, restart); });
}
// Playback commands go through Write, so they too wait for the jobs: starting, stopping or
// clearing a system while a job steps it would change data in use.
void Internal_Play(MonoObject* self) { Write(self, [](ParticleSystem& s) { s.Play(true); }); }
void Internal_Stop(MonoObject* self) { Write(self, [](ParticleSystem& s) { s.Stop(); }); }
void Internal_Pause(MonoObject* self) { Write(self, [](ParticleSystem& s) { s.Pause(); }); }
void Internal_Clear(MonoObject* self) { Write(self, [](ParticleSystem& s) { s.Clear(); }); }
// A missing system reads as not alive, so a script loop that waits for the end also sees false for
// a destroyed one.
bool Internal_IsAlive(MonoObject* self) { return Read<bool>(self, [](ParticleSystem& s) { return s.IsAlive(); }); }
void INTERNAL_CALL_Emit(MonoObject* self, int count) { Write(self, [count](ParticleSystem& s) { s.Emit(count); }); }
void Internal_Emit(MonoObject* self, const ScriptParticle* particle)
{
    // The lambda holds the caller's pointer, which is fine because Write runs it before returning.
    // The particle is dereferenced only when the system exists.
    Write(self, [particle](ParticleSystem& s) { s.EmitX(*particle); });
}

// Renderer calls start from this lookup and do not wait for the update jobs, unlike those of the
// system.
ParticleSystemRenderer* ParticleRendererSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<ParticleSystemRenderer>(self, kClassParticleSystemRenderer);
}
// The member pointer is a template argument, so each instantiation is an ordinary function whose
// address fits a table row. Renderer_get<float, &ParticleSystemRenderer::m_LengthScale>, for
// example, reads that one field, and gives 0 for a missing renderer.
template<class T, T ParticleSystemRenderer::*Field>
T Renderer_get(MonoObject* self)
{
    ParticleSystemRenderer* renderer = ParticleRendererSelf(self);
    return renderer != nullptr ? renderer->*Field : T();
}
// Stores the value as given, without the finite test of the system's properties and without
// telling the renderer. A field that needs either should get a function of its own, as the mesh
// does.
template<class T, T ParticleSystemRenderer::*Field>
void Renderer_set(MonoObject* self, T value)
{
    if (ParticleSystemRenderer* renderer = ParticleRendererSelf(self))
        renderer->*Field = value;
}
MonoObject* Renderer_get_mesh(MonoObject* self)
{
    ParticleSystemRenderer* renderer = ParticleRendererSelf(self);
    // Scripts see only slot 0 of the mesh array. The stored reference is resolved at each read, so
    // the answer follows the object's present state.
    return renderer != nullptr ? GetOrCreateManagedWrapper(renderer->m_Mesh[0].Resolve()) : nullptr;
}
void Renderer_set_mesh(MonoObject* self, MonoObject* mesh)
{
    // Keeps the mesh by instance ID, not by pointer, so no native mesh is looked up here. The
    // other slots of the array are left as they are.
    if (ParticleSystemRenderer* renderer = ParticleRendererSelf(self))
        renderer->m_Mesh[0] = PPtr<Mesh>(ScriptingObjectToInstanceID(mesh));
}

// One table serves both managed classes. The colour accessors carry an INTERNAL_ prefix in their
// names. The template instances stand in extra parentheses because the preprocessor would
// otherwise split them at the comma between their arguments.
const InternalCallRow kParticleSystemRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::InstanceIDToCollider", &ParticleSystem_InstanceIDToCollider),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_startDelay", &get_startDelay),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_startDelay", &set_startDelay),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_isPlaying", &get_isPlaying),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_isStopped", &get_isStopped),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_isPaused", &get_isPaused),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_loop", &get_loop),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_loop", &set_loop),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_playOnAwake", &get_playOnAwake),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_playOnAwake", &set_playOnAwake),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_time", &get_time),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_time", &set_time),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_duration", &get_duration),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_playbackSpeed", &get_playbackSpeed),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_playbackSpeed", &set_playbackSpeed),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_particleCount", &get_particleCount),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_safeCollisionEventSize", &get_safeCollisionEventSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_enableEmission", &get_enableEmission),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_enableEmission", &set_enableEmission),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_emissionRate", &get_emissionRate),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_emissionRate", &set_emissionRate),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_startSpeed", &get_startSpeed),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_startSpeed", &set_startSpeed),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_startSize", &get_startSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_startSize", &set_startSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::INTERNAL_get_startColor", &get_startColor),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::INTERNAL_set_startColor", &set_startColor),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_startRotation", &get_startRotation),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_startRotation", &set_startRotation),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_startLifetime", &get_startLifetime),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_startLifetime", &set_startLifetime),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_gravityModifier", &get_gravityModifier),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_gravityModifier", &set_gravityModifier),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_maxParticles", &get_maxParticles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_maxParticles", &set_maxParticles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_simulationSpace", &get_simulationSpace),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_simulationSpace", &set_simulationSpace),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::get_randomSeed", &get_randomSeed),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::set_randomSeed", &set_randomSeed),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::SetParticles", &SetParticles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::GetParticles", &GetParticles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::GetCollisionEvents", &GetCollisionEvents),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::Internal_Simulate", &Internal_Simulate),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::Internal_Play", &Internal_Play),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::Internal_Stop", &Internal_Stop),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::Internal_Pause", &Internal_Pause),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::Internal_Clear", &Internal_Clear),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::Internal_IsAlive", &Internal_IsAlive),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::INTERNAL_CALL_Emit", &INTERNAL_CALL_Emit),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystem::Internal_Emit", &Internal_Emit),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::get_renderMode", (&Renderer_get<int32_t, &ParticleSystemRenderer::m_RenderMode>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::set_renderMode", (&Renderer_set<int32_t, &ParticleSystemRenderer::m_RenderMode>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::get_lengthScale", (&Renderer_get<float, &ParticleSystemRenderer::m_LengthScale>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::set_lengthScale", (&Renderer_set<float, &ParticleSystemRenderer::m_LengthScale>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::get_velocityScale", (&Renderer_get<float, &ParticleSystemRenderer::m_VelocityScale>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::set_velocityScale", (&Renderer_set<float, &ParticleSystemRenderer::m_VelocityScale>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::get_cameraVelocityScale", (&Renderer_get<float, &ParticleSystemRenderer::m_CameraVelocityScale>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::set_cameraVelocityScale", (&Renderer_set<float, &ParticleSystemRenderer::m_CameraVelocityScale>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::get_maxParticleSize", (&Renderer_get<float, &ParticleSystemRenderer::m_MaxParticleSize>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::set_maxParticleSize", (&Renderer_set<float, &ParticleSystemRenderer::m_MaxParticleSize>)),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::get_mesh", &Renderer_get_mesh),
    INTERNAL_CALL_ROW("QortaEngine.ParticleSystemRenderer::set_mesh", &Renderer_set_mesh),
};
} // namespace

// The table has static storage, so the group may refer to its rows after this function returns.
InternalCallGroup ParticleSystemBindingRows() { return MakeInternalCallGroup(kParticleSystemRows); }
