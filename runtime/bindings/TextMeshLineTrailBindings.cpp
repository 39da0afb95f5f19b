// Internal calls of the managed TextMesh, LineRenderer and TrailRenderer and
// of the older particle classes: accessors of the components; float colours
// from scripts become bytes the way every engine colour does (above 1 gives
// 255, negatives and NaN give 0); particle arrays are copied within their length.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/text/Font.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextGenerator.h"
#include "runtime/text/TextMesh.h"
#include "runtime/text/TrailRenderer.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// The three lookups check a managed object against the class its binding expects. Callers treat
// null as nothing to do: value getters then return null, zero or false, and setters leave without
// a change.
TextMesh* TextMeshSelf(MonoObject* self) { return ScriptingObjectToChecked<TextMesh>(self, kClassTextMesh); }
LineRenderer* LineSelf(MonoObject* self) { return ScriptingObjectToChecked<LineRenderer>(self, kClassLineRenderer); }
// The class ID comes from TrailRenderer itself; the other two lookups use shared constants.
TrailRenderer* TrailSelf(MonoObject* self) { return ScriptingObjectToChecked<TrailRenderer>(self, TrailRenderer::kClassID); }

MonoString* TextMesh_get_text(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    if (text == nullptr)
        return nullptr;
    // The length goes along with the pointer, so the string's own size decides where the text
    // ends, not the first zero byte as in TextAsset's text.
    return ScriptStringNewLen(text->GetText().c_str(), (int)text->GetText().size());
}

void TextMesh_set_text(MonoObject* self, MonoString* value)
{
    // The managed string is converted only once the component is found, so a failed lookup costs
    // no conversion.
    if (TextMesh* text = TextMeshSelf(self))
        text->SetText(ScriptingStringToStdString(value));
}

MonoObject* TextMesh_get_font(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    // Scripts hold wrappers, not native objects, so the font is handed out as its managed wrapper,
    // which is made here if it doesn't exist yet.
    return text != nullptr ? GetOrCreateManagedWrapper(text->GetFont()) : nullptr;
}

void TextMesh_set_font(MonoObject* self, MonoObject* font)
{
    // Only the font's instance ID goes into the component, by way of a PPtr; the managed wrapper
    // itself is not kept here.
    if (TextMesh* text = TextMeshSelf(self))
        text->SetFont(PPtr<Font>(ScriptingObjectToInstanceID(font)));
}

// Makes a getter and setter pair for a plain value. Name is pasted into both function names, so
// fontSize gives TextMesh_get_fontSize and TextMesh_set_fontSize, which the row table at the end
// refers to. The getter casts the component's result to Type, the type the managed side expects,
// and gives Type(), that is zero, when the component isn't found.
#define TEXT_MESH_VALUE(Name, Type, Getter, Setter)                                                                    \
    Type TextMesh_get_##Name(MonoObject* self)                                                                         \
    {                                                                                                                  \
        TextMesh* text = TextMeshSelf(self);                                                                           \
        return text != nullptr ? (Type)text->Getter() : Type();                                                        \
    }                                                                                                                  \
    void TextMesh_set_##Name(MonoObject* self, Type value)                                                             \
    {                                                                                                                  \
        if (TextMesh* text = TextMeshSelf(self))                                                                       \
            text->Setter(value);                                                                                       \
    }

// A name changed here no longer matches its row in the table and stops the build. A new line here
// still needs two rows, since scripts can reach a function only through the table.
TEXT_MESH_VALUE(fontSize, int, GetFontSize, SetFontSize)
TEXT_MESH_VALUE(fontStyle, int, GetFontStyle, SetFontStyle)
TEXT_MESH_VALUE(offsetZ, float, GetOffsetZ, SetOffsetZ)
TEXT_MESH_VALUE(characterSize, float, GetCharacterSize, SetCharacterSize)
TEXT_MESH_VALUE(lineSpacing, float, GetLineSpacing, SetLineSpacing)
TEXT_MESH_VALUE(tabSize, float, GetTabSize, SetTabSize)
#undef TEXT_MESH_VALUE

// Alignment and anchor are stored in 16 bits: the enumeration is cut to them.
int TextMesh_get_alignment(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    // The stored value is widened back to int, so a negative 16-bit value comes back negative.
    return text != nullptr ? text->GetAlignment() : 0;
}
void TextMesh_set_alignment(MonoObject* self, int value)
{
    // Only the low 16 bits survive: 65537 is stored as 1 and 40000 as -25536. Values from -32768
    // to 32767 pass unchanged.
    if (TextMesh* text = TextMeshSelf(self))
        text->SetAlignment((int16_t)value);
}
int TextMesh_get_anchor(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    return text != nullptr ? text->GetAnchor() : 0;
}
void TextMesh_set_anchor(MonoObject* self, int value)
{
    // The same cut as for the alignment, so an anchor outside the 16-bit range doesn't read back
    // as it was set.
    if (TextMesh* text = TextMeshSelf(self))
        text->SetAnchor((int16_t)value);
}

bool TextMesh_get_richText(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    // False stands both for rich text switched off and for a component that wasn't found.
    return text != nullptr && text->GetRichText();
}
void TextMesh_set_richText(MonoObject* self, bool value)
{
    if (TextMesh* text = TextMeshSelf(self))
        text->SetRichText(value);
}

// Colours cross by pointer instead of as a return value. When the component isn't found, the
// caller's struct is not written and keeps what it held.
void TextMesh_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    if (TextMesh* text = TextMeshSelf(self))
    {
        // The component stores bytes, so each channel is divided by 255: 255 gives 1, 0 gives 0
        // and 128 gives about 0.502. A script that sets 0.5 therefore doesn't read back exactly
        // 0.5, as no byte divided by 255 gives it.
        const ColorRGBA32 c = text->GetColor();
        *value = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}
void TextMesh_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    // The conversion to bytes happens here, before the component sees the colour, so anything
    // above 1 is lost for good: a red of 2 reads back as 1.
    if (TextMesh* text = TextMeshSelf(self))
        text->SetColor(TextColorToColor32(*value));
}

// The line's properties other than useWorldSpace have setters only in this table; a script can't
// read back width, colours, vertex count or positions through it.
void LineRenderer_INTERNAL_CALL_SetWidth(MonoObject* self, float start, float end)
{
    if (LineRenderer* line = LineSelf(self))
        line->SetWidth(start, end);
}
void LineRenderer_INTERNAL_CALL_SetColors(MonoObject* self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    // Both colours are dereferenced only after the component was found. Unlike TextMesh's colour,
    // they are passed on without a conversion call at this point.
    if (LineRenderer* line = LineSelf(self))
        line->SetColors(*start, *end);
}
void LineRenderer_INTERNAL_CALL_SetVertexCount(MonoObject* self, int count)
{
    // The count is passed on as the script gave it; no range is applied at this level.
    if (LineRenderer* line = LineSelf(self))
        line->SetVertexCount(count);
}
void LineRenderer_INTERNAL_CALL_SetPosition(MonoObject* self, int index, const Vector3f* position)
{
    // The index also goes through unchanged. The position arrives by reference and is read here,
    // within the call.
    if (LineRenderer* line = LineSelf(self))
        line->SetPosition(index, *position);
}
bool LineRenderer_get_useWorldSpace(MonoObject* self)
{
    LineRenderer* line = LineSelf(self);
    return line != nullptr && line->GetUseWorldSpace();
}
void LineRenderer_set_useWorldSpace(MonoObject* self, bool value)
{
    if (LineRenderer* line = LineSelf(self))
        line->SetUseWorldSpace(value);
}

// The same pattern as TEXT_MESH_VALUE, fixed to float: one line gives TrailRenderer_get_ and
// TrailRenderer_set_ functions for Name. An unresolved component reads as 0.0f, and its setter
// does nothing.
#define TRAIL_FLOAT(Name, Getter, Setter)                                                                              \
    float TrailRenderer_get_##Name(MonoObject* self)                                                                   \
    {                                                                                                                  \
        TrailRenderer* trail = TrailSelf(self);                                                                        \
        return trail != nullptr ? trail->Getter() : 0.0f;                                                              \
    }                                                                                                                  \
    void TrailRenderer_set_##Name(MonoObject* self, float value)                                                       \
    {                                                                                                                  \
        if (TrailRenderer* trail = TrailSelf(self))                                                                    \
            trail->Setter(value);                                                                                      \
    }

// Values reach the component through its own setters and are not clamped here, unlike most of the
// emitter's floats further down.
TRAIL_FLOAT(time, GetTime, SetTime)
TRAIL_FLOAT(startWidth, GetStartWidth, SetStartWidth)
TRAIL_FLOAT(endWidth, GetEndWidth, SetEndWidth)
#undef TRAIL_FLOAT

bool TrailRenderer_get_autodestruct(MonoObject* self)
{
    TrailRenderer* trail = TrailSelf(self);
    // Autodestruct is a bool and so can't use the float macro; it is written out by hand with
    // false as the fallback.
    return trail != nullptr && trail->GetAutodestruct();
}
void TrailRenderer_set_autodestruct(MonoObject* self, bool value)
{
    if (TrailRenderer* trail = TrailSelf(self))
        trail->SetAutodestruct(value);
}

// --- the older particle classes

ParticleEmitter* EmitterSelf(MonoObject* self) { return ScriptingObjectToChecked<ParticleEmitter>(self, kClassParticleEmitter); }
// The particle lookups work like the text and line ones. The emitter is then used through Core()
// or its methods, the animator and the renderer through their public settings or their methods.
ParticleAnimator* AnimatorSelf(MonoObject* self) { return ScriptingObjectToChecked<ParticleAnimator>(self, kClassParticleAnimator); }
ParticleRenderer* ParticleRendererSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<ParticleRenderer>(self, kClassParticleRenderer);
}

// Finds an engine class by name in the image, that is the assembly, which holds the object's own
// class, so no image has to be passed in. It reads the object's class and therefore needs a
// non-null self: the callers use it only after their own lookup has succeeded.
MonoClass* EngineClassNear(MonoObject* self, const char* name)
{
    return mono_class_from_name(mono_class_get_image(mono_object_get_class(self)), "QortaEngine", name);
}

// A managed array whose elements are not the engine's record copies nothing.
bool ElementsAre(MonoArray* array, size_t size)
{
    // The array's class gives the element class, whose unboxed size is compared with the native
    // record. Only the size is compared, not the name or the fields. The array must not be null,
    // so the setters test for that first.
    MonoClass* element = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    return element != nullptr && mono_class_value_size(element, nullptr) == int(size);
}

// Works on a member of the emitter's Core() directly. With Clamp true the setter stores at least
// 0: -2 becomes 0 and 3 stays 3. The order of the arguments matters for NaN: std::max returns its
// first argument when the comparison is false, so NaN is stored as 0 too. With Clamp false the
// value is stored as given.
#define EMITTER_FLOAT(Name, Field, Clamp)                                                                              \
    float ParticleEmitter_get_##Name(MonoObject* self)                                                                \
    {                                                                                                                  \
        ParticleEmitter* e = EmitterSelf(self);                                                                        \
        return e != nullptr ? e->Core().Field : 0.0f;                                                                  \
    }                                                                                                                  \
    void ParticleEmitter_set_##Name(MonoObject* self, float value)                                                    \
    {                                                                                                                  \
        if (ParticleEmitter* e = EmitterSelf(self))                                                                    \
            e->Core().Field = Clamp ? std::max(0.0f, value) : value;                                                   \
    }
// Sizes, energies, emission rates and the random angular velocity can't be set below 0, while the
// velocity scale and the angular velocity keep their sign. Each value is clamped alone: setting a
// minimum doesn't look at the matching maximum, nor the other way round.
EMITTER_FLOAT(minSize, minSize, true)
EMITTER_FLOAT(maxSize, maxSize, true)
EMITTER_FLOAT(minEnergy, minEnergy, true)
EMITTER_FLOAT(maxEnergy, maxEnergy, true)
EMITTER_FLOAT(minEmission, minEmission, true)
EMITTER_FLOAT(maxEmission, maxEmission, true)
EMITTER_FLOAT(emitterVelocityScale, emitterVelocityScale, false)
EMITTER_FLOAT(angularVelocity, angularVelocity, false)
EMITTER_FLOAT(rndAngularVelocity, rndAngularVelocity, true)
#undef EMITTER_FLOAT

#define EMITTER_BOOL(Name, Field)                                                                                      \
    bool ParticleEmitter_get_##Name(MonoObject* self)                                                                 \
    {                                                                                                                  \
        ParticleEmitter* e = EmitterSelf(self);                                                                        \
        return e != nullptr && e->Core().Field;                                                                        \
    }                                                                                                                  \
    void ParticleEmitter_set_##Name(MonoObject* self, bool value)                                                     \
    {                                                                                                                  \
        if (ParticleEmitter* e = EmitterSelf(self))                                                                    \
            e->Core().Field = value;                                                                                   \
    }
EMITTER_BOOL(useWorldSpace, useWorldSpace)
EMITTER_BOOL(rndRotation, rndRotation)
#undef EMITTER_BOOL

#define EMITTER_VECTOR(Name, Field)                                                                                    \
    void ParticleEmitter_INTERNAL_get_##Name(MonoObject* self, Vector3f* value)                                       \
    {                                                                                                                  \
        if (ParticleEmitter* e = EmitterSelf(self))                                                                    \
            *value = e->Core().Field;                                                                                  \
    }                                                                                                                  \
    void ParticleEmitter_INTERNAL_set_##Name(MonoObject* self, const Vector3f* value)                                 \
    {                                                                                                                  \
        if (ParticleEmitter* e = EmitterSelf(self))                                                                    \
            e->Core().Field = *value;                                                                                  \
    }
EMITTER_VECTOR(worldVelocity, worldVelocity)
EMITTER_VECTOR(localVelocity, localVelocity)
EMITTER_VECTOR(rndVelocity, rndVelocity)
#undef EMITTER_VECTOR

bool ParticleEmitter_get_emit(MonoObject* self)
{
    ParticleEmitter* e = EmitterSelf(self);
    // Emit and enabled go through the emitter's methods instead of a Core() member, so they don't
    // use EMITTER_BOOL.
    return e != nullptr && e->GetEmit();
}
void ParticleEmitter_set_emit(MonoObject* self, bool value)
{
    if (ParticleEmitter* e = EmitterSelf(self))
        e->SetEmit(value);
}
bool ParticleEmitter_get_enabled(MonoObject* self)
{
    ParticleEmitter* e = EmitterSelf(self);
    return e != nullptr && e->GetEnabled();
}
void ParticleEmitter_set_enabled(MonoObject* self, bool value)
{
    // Enabled is kept apart from emit: each has its own pair of calls, and neither binding sets
    // the other.
    if (ParticleEmitter* e = EmitterSelf(self))
        e->SetEnabled(value);
}
int ParticleEmitter_get_particleCount(MonoObject* self)
{
    ParticleEmitter* e = EmitterSelf(self);
    // This is the same count that sizes the array in ParticleEmitter_get_particles; 0 also stands
    // for an emitter that wasn't found.
    return e != nullptr ? e->GetParticleCount() : 0;
}

MonoArray* ParticleEmitter_get_particles(MonoObject* self)
{
    ParticleEmitter* e = EmitterSelf(self);
    if (e == nullptr)
        return nullptr;
    // Read once and used both for the array's length and for the copy, so the two can't disagree.
    const int count = e->GetParticleCount();
    // The Particle class is looked up beside the emitter's own class. Each call makes a new array,
    // so a script that changes elements must assign the array back for the emitter to see it.
    MonoArray* array = mono_array_new(mono_domain_get(), EngineClassNear(self, "Particle"), uintptr_t(count));
    // The emitter writes its records straight into the managed array's memory, which is right only
    // if an element has exactly the size of ScriptLegacyParticle. If it doesn't, the script gets
    // an array of the right length with zeroed elements; with no particles it gets an empty array,
    // not null.
    if (count > 0 && ElementsAre(array, sizeof(ScriptLegacyParticle)))
        e->GetParticles(reinterpret_cast<ScriptLegacyParticle*>(mono_array_addr_with_size(array, int(sizeof(ScriptLegacyParticle)), 0)),
                        0, count);
    return array;
}

void ParticleEmitter_set_particles(MonoObject* self, MonoArray* particles)
{
    ParticleEmitter* e = EmitterSelf(self);
    if (e == nullptr)
        return;
    // Tested before ElementsAre, which reads the array's class and can't take null. This case
    // raises an exception, while a wrong element type below is passed over without one.
    if (particles == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    // An array with elements of another size leaves the current particles as they are.
    if (!ElementsAre(particles, sizeof(ScriptLegacyParticle)))
        return;
    // The length comes from the managed array itself, so the emitter is never told of more records
    // than the array holds.
    const int length = ScriptArrayLengthUnchecked(particles);
    // An empty array has no first element to point at, so it is passed as a null pointer with
    // length 0. The call below is still made: an empty array is a valid assignment and not
    // ignored.
    const auto* records = length > 0 ? reinterpret_cast<const ScriptLegacyParticle*>(
                                           mono_array_addr_with_size(particles, int(sizeof(ScriptLegacyParticle)), 0))
                                     : nullptr;
    e->SetParticles(records, length);
}

void ParticleEmitter_INTERNAL_CALL_ClearParticles(MonoObject* self)
{
    // Clearing is a call of its own, separate from assigning an empty array to the particles.
    if (ParticleEmitter* e = EmitterSelf(self))
        e->ClearParticles();
}

void ParticleEmitter_Emit2(MonoObject* self, int count)
{
    // Asks for a number of particles whose properties the emitter chooses; Emit3 instead gives
    // every property of a single one.
    if (ParticleEmitter* e = EmitterSelf(self))
        e->EmitFromScript(count);
}

// The managed emit record, by reference.
struct ScriptEmitArguments
{
    // The members follow the managed struct in order and type. Since the record is read in place
    // through a pointer, moving or inserting one on either side shifts all that follow it.
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    // Four floats, 16 bytes, as scripts hold colours. It stays in floats here so that the layouts
    // match and becomes bytes only in ParticleEmitter_Emit3.
    ColorRGBAf color;
    float rotation;
    float angularVelocity;
};
// Two vectors of 12 bytes, two floats, a colour of 16 and two more floats: 24 + 8 + 16 + 8 = 56,
// with no padding. The build stops if a change to a math type alters the total; a swap of two
// floats would go unnoticed.
static_assert(sizeof(ScriptEmitArguments) == 56);

void ParticleEmitter_Emit3(MonoObject* self, const ScriptEmitArguments* args)
{
    // The record is only read during the call, and not at all when the emitter isn't found. The
    // colour is turned into bytes on the way.
    if (ParticleEmitter* e = EmitterSelf(self))
        e->EmitOne(args->position, args->velocity, args->size, args->energy, LegacyColor32(args->color), args->rotation,
                   args->angularVelocity);
}

void ParticleEmitter_Simulate(MonoObject* self, float deltaTime)
{
    // Lets a script advance the emitter by a time step of its own choice; deltaTime is passed on
    // unchanged.
    if (ParticleEmitter* e = EmitterSelf(self))
        e->Simulate(deltaTime);
}

// Reads and writes a member of the animator's settings directly, with no setter in between, so
// nothing is clamped or notified. Type() gives false or 0 when the animator isn't found.
#define ANIMATOR_VALUE(Name, Type, Field)                                                                              \
    Type ParticleAnimator_get_##Name(MonoObject* self)                                                                \
    {                                                                                                                  \
        ParticleAnimator* a = AnimatorSelf(self);                                                                      \
        return a != nullptr ? a->settings.Field : Type();                                                              \
    }                                                                                                                  \
    void ParticleAnimator_set_##Name(MonoObject* self, Type value)                                                    \
    {                                                                                                                  \
        if (ParticleAnimator* a = AnimatorSelf(self))                                                                  \
            a->settings.Field = value;                                                                                 \
    }
// The first argument forms the function names and the last names the settings member. They are the
// same here but could differ; ANIMATOR_VECTOR below uses one name for both.
ANIMATOR_VALUE(doesAnimateColor, bool, doesAnimateColor)
ANIMATOR_VALUE(sizeGrow, float, sizeGrow)
ANIMATOR_VALUE(damping, float, damping)
#undef ANIMATOR_VALUE

#define ANIMATOR_VECTOR(Name)                                                                                          \
    void ParticleAnimator_INTERNAL_get_##Name(MonoObject* self, Vector3f* value)                                      \
    {                                                                                                                  \
        if (ParticleAnimator* a = AnimatorSelf(self))                                                                  \
            *value = a->settings.Name;                                                                                 \
    }                                                                                                                  \
    void ParticleAnimator_INTERNAL_set_##Name(MonoObject* self, const Vector3f* value)                                \
    {                                                                                                                  \
        if (ParticleAnimator* a = AnimatorSelf(self))                                                                  \
            a->settings.Name = *value;                                                                                 \
    }
ANIMATOR_VECTOR(worldRotationAxis)
ANIMATOR_VECTOR(localRotationAxis)
ANIMATOR_VECTOR(rndForce)
ANIMATOR_VECTOR(force)
#undef ANIMATOR_VECTOR

bool ParticleAnimator_get_autodestruct(MonoObject* self)
{
    ParticleAnimator* a = AnimatorSelf(self);
    // Autodestruct goes through the animator's methods and not its settings, so it is written out
    // instead of using ANIMATOR_VALUE.
    return a != nullptr && a->GetAutodestruct();
}
void ParticleAnimator_set_autodestruct(MonoObject* self, bool value)
{
    if (ParticleAnimator* a = AnimatorSelf(self))
        a->SetAutodestruct(value);
}

MonoArray* ParticleAnimator_get_colorAnimation(MonoObject* self)
{
    ParticleAnimator* a = AnimatorSelf(self);
    if (a == nullptr)
        return nullptr;
    // The animation always has five keys: this buffer, the array made below and the setter's
    // length test all use that number and must change together.
    ColorRGBAf keys[5];
    // The keys are fetched as floats into a local buffer first and then copied in one go into the
    // managed array.
    a->GetColorAnimation(keys);
    // Colour keys go out as an array of the managed Color struct, again a new one for each call:
    // changing an element does nothing until the array is assigned back.
    MonoArray* array = mono_array_new(mono_domain_get(), EngineClassNear(self, "Color"), 5);
    std::memcpy(mono_array_addr_with_size(array, int(sizeof(ColorRGBAf)), 0), keys, sizeof(keys));
    return array;
}

void ParticleAnimator_set_colorAnimation(MonoObject* self, MonoArray* colors)
{
    ParticleAnimator* a = AnimatorSelf(self);
    if (a == nullptr)
        return;
    // Null is tested first because both checks below read the array.
    if (colors == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    // One message covers both refusals, a length other than 5 and elements that aren't the size of
    // a colour. The setter raises here, unlike the particle and tile setters, which skip a wrong
    // element type quietly. Four or six colours are refused whole; nothing is padded or cut.
    if (ScriptArrayLengthUnchecked(colors) != 5 || !ElementsAre(colors, sizeof(ColorRGBAf)))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException(" Array needs to contain exactly 5 Colors for colorAnimation."));
    ColorRGBAf keys[5];
    // The tests above make this copy fit: five elements of sizeof(ColorRGBAf) are exactly the 80
    // bytes of keys. The animator is then given the local copy and not a pointer into the managed
    // array.
    std::memcpy(keys, mono_array_addr_with_size(colors, int(sizeof(ColorRGBAf)), 0), sizeof(keys));
    a->SetColorAnimation(keys);
}

// The same direct access as ANIMATOR_VALUE, for float members of the particle renderer's settings;
// negative values are stored as they come.
#define PARTICLE_RENDERER_FLOAT(Name, Field)                                                                           \
    float ParticleRenderer_get_##Name(MonoObject* self)                                                               \
    {                                                                                                                  \
        ParticleRenderer* r = ParticleRendererSelf(self);                                                              \
        return r != nullptr ? r->settings.Field : 0.0f;                                                                \
    }                                                                                                                  \
    void ParticleRenderer_set_##Name(MonoObject* self, float value)                                                   \
    {                                                                                                                  \
        if (ParticleRenderer* r = ParticleRendererSelf(self))                                                          \
            r->settings.Field = value;                                                                                 \
    }
// Only plain settings belong here. The tile counts and the cycles have setter methods on the
// renderer and are bound separately below.
PARTICLE_RENDERER_FLOAT(lengthScale, lengthScale)
PARTICLE_RENDERER_FLOAT(velocityScale, velocityScale)
PARTICLE_RENDERER_FLOAT(cameraVelocityScale, cameraVelocityScale)
PARTICLE_RENDERER_FLOAT(maxParticleSize, maxParticleSize)
#undef PARTICLE_RENDERER_FLOAT

int ParticleRenderer_get_particleRenderMode(MonoObject* self)
{
    ParticleRenderer* r = ParticleRendererSelf(self);
    // The mode crosses as a plain int, and 0 is also what an unresolved renderer gives.
    return r != nullptr ? r->settings.renderMode : 0;
}
void ParticleRenderer_set_particleRenderMode(MonoObject* self, int value)
{
    // Stored straight into the settings without a range test, so the number reads back just as the
    // script set it.
    if (ParticleRenderer* r = ParticleRendererSelf(self))
        r->settings.renderMode = value;
}
int ParticleRenderer_get_uvAnimationXTile(MonoObject* self)
{
    ParticleRenderer* r = ParticleRendererSelf(self);
    return r != nullptr ? r->GetXTile() : 0;
}
void ParticleRenderer_set_uvAnimationXTile(MonoObject* self, int value)
{
    // Set through the renderer's method and not by writing a member, so whatever the renderer ties
    // to the tile count stays in its hands. Keep the call if this is ever folded into a macro; the
    // same goes for the Y count.
    if (ParticleRenderer* r = ParticleRendererSelf(self))
        r->SetUVAnimationXTile(value);
}
int ParticleRenderer_get_uvAnimationYTile(MonoObject* self)
{
    ParticleRenderer* r = ParticleRendererSelf(self);
    return r != nullptr ? r->GetYTile() : 0;
}
void ParticleRenderer_set_uvAnimationYTile(MonoObject* self, int value)
{
    if (ParticleRenderer* r = ParticleRendererSelf(self))
        r->SetUVAnimationYTile(value);
}
float ParticleRenderer_get_uvAnimationCycles(MonoObject* self)
{
    ParticleRenderer* r = ParticleRendererSelf(self);
    // Read directly from the settings although the setter goes through a method, which is why this
    // pair doesn't fit PARTICLE_RENDERER_FLOAT.
    return r != nullptr ? r->settings.cycles : 0.0f;
}
void ParticleRenderer_set_uvAnimationCycles(MonoObject* self, float value)
{
    if (ParticleRenderer* r = ParticleRendererSelf(self))
        r->SetUVAnimationCycles(value);
}
MonoArray* ParticleRenderer_get_uvTiles(MonoObject* self)
{
    ParticleRenderer* r = ParticleRendererSelf(self);
    if (r == nullptr)
        return nullptr;
    // Bound by reference, so the same list gives the length of the array and the bytes to copy.
    const std::vector<Rectf>& tiles = r->GetUvTiles();
    MonoArray* array = mono_array_new(mono_domain_get(), EngineClassNear(self, "Rect"), uintptr_t(tiles.size()));
    // Copied bitwise, so the managed Rect must have the size of Rectf; otherwise the elements stay
    // zeroed. With no tiles the copy is skipped and the script gets an empty array.
    if (!tiles.empty() && ElementsAre(array, sizeof(Rectf)))
        std::memcpy(mono_array_addr_with_size(array, int(sizeof(Rectf)), 0), tiles.data(), tiles.size() * sizeof(Rectf));
    return array;
}
void ParticleRenderer_set_uvTiles(MonoObject* self, MonoArray* tiles)
{
    ParticleRenderer* r = ParticleRendererSelf(self);
    if (r == nullptr)
        return;
    // The same order as in ParticleEmitter_set_particles: the renderer first, then null with an
    // exception, then the element size without one.
    if (tiles == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    // Leaves the renderer's present tiles alone when the elements aren't rectangles of the native
    // size.
    if (!ElementsAre(tiles, sizeof(Rectf)))
        return;
    const int length = ScriptArrayLengthUnchecked(tiles);
    // The renderer gets a pointer into the managed array together with its length in elements, not
    // bytes. An empty array becomes null and 0, and the call is still made so that tiles can be
    // removed.
    r->SetUvTiles(length > 0 ? reinterpret_cast<const Rectf*>(mono_array_addr_with_size(tiles, int(sizeof(Rectf)), 0)) : nullptr,
                  length);
}

// Ties each managed method to its function by full name. Many of the functions come from the
// macros above, so a search for their full names finds only these rows. A getter and its setter
// are separate rows, and a method left out here has no native code behind it from this table. The
// order of the rows follows the classes and has no meaning in this code.
const InternalCallRow kTextLineTrailRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_text", &TextMesh_get_text),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_text", &TextMesh_set_text),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_font", &TextMesh_get_font),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_font", &TextMesh_set_font),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_fontSize", &TextMesh_get_fontSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_fontSize", &TextMesh_set_fontSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_fontStyle", &TextMesh_get_fontStyle),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_fontStyle", &TextMesh_set_fontStyle),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_offsetZ", &TextMesh_get_offsetZ),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_offsetZ", &TextMesh_set_offsetZ),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_alignment", &TextMesh_get_alignment),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_alignment", &TextMesh_set_alignment),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_anchor", &TextMesh_get_anchor),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_anchor", &TextMesh_set_anchor),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_characterSize", &TextMesh_get_characterSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_characterSize", &TextMesh_set_characterSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_lineSpacing", &TextMesh_get_lineSpacing),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_lineSpacing", &TextMesh_set_lineSpacing),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_tabSize", &TextMesh_get_tabSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_tabSize", &TextMesh_set_tabSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_richText", &TextMesh_get_richText),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_richText", &TextMesh_set_richText),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::INTERNAL_get_color", &TextMesh_INTERNAL_get_color),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::INTERNAL_set_color", &TextMesh_INTERNAL_set_color),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetWidth", &LineRenderer_INTERNAL_CALL_SetWidth),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetColors", &LineRenderer_INTERNAL_CALL_SetColors),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", &LineRenderer_INTERNAL_CALL_SetVertexCount),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetPosition", &LineRenderer_INTERNAL_CALL_SetPosition),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::get_useWorldSpace", &LineRenderer_get_useWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::set_useWorldSpace", &LineRenderer_set_useWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_time", &TrailRenderer_get_time),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_time", &TrailRenderer_set_time),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_startWidth", &TrailRenderer_get_startWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_startWidth", &TrailRenderer_set_startWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_endWidth", &TrailRenderer_get_endWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_endWidth", &TrailRenderer_set_endWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_autodestruct", &TrailRenderer_get_autodestruct),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_autodestruct", &TrailRenderer_set_autodestruct),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_minSize", &ParticleEmitter_get_minSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_minSize", &ParticleEmitter_set_minSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_maxSize", &ParticleEmitter_get_maxSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_maxSize", &ParticleEmitter_set_maxSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_minEnergy", &ParticleEmitter_get_minEnergy),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_minEnergy", &ParticleEmitter_set_minEnergy),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_maxEnergy", &ParticleEmitter_get_maxEnergy),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_maxEnergy", &ParticleEmitter_set_maxEnergy),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_minEmission", &ParticleEmitter_get_minEmission),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_minEmission", &ParticleEmitter_set_minEmission),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_maxEmission", &ParticleEmitter_get_maxEmission),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_maxEmission", &ParticleEmitter_set_maxEmission),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_emitterVelocityScale", &ParticleEmitter_get_emitterVelocityScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_emitterVelocityScale", &ParticleEmitter_set_emitterVelocityScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_angularVelocity", &ParticleEmitter_get_angularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_angularVelocity", &ParticleEmitter_set_angularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_rndAngularVelocity", &ParticleEmitter_get_rndAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_rndAngularVelocity", &ParticleEmitter_set_rndAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_useWorldSpace", &ParticleEmitter_get_useWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_useWorldSpace", &ParticleEmitter_set_useWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_rndRotation", &ParticleEmitter_get_rndRotation),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_rndRotation", &ParticleEmitter_set_rndRotation),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_emit", &ParticleEmitter_get_emit),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_emit", &ParticleEmitter_set_emit),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_enabled", &ParticleEmitter_get_enabled),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_enabled", &ParticleEmitter_set_enabled),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_particles", &ParticleEmitter_get_particles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::set_particles", &ParticleEmitter_set_particles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::INTERNAL_get_worldVelocity", &ParticleEmitter_INTERNAL_get_worldVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::INTERNAL_set_worldVelocity", &ParticleEmitter_INTERNAL_set_worldVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::INTERNAL_get_localVelocity", &ParticleEmitter_INTERNAL_get_localVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::INTERNAL_set_localVelocity", &ParticleEmitter_INTERNAL_set_localVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::INTERNAL_get_rndVelocity", &ParticleEmitter_INTERNAL_get_rndVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::INTERNAL_set_rndVelocity", &ParticleEmitter_INTERNAL_set_rndVelocity),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::get_particleCount", &ParticleEmitter_get_particleCount),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles", &ParticleEmitter_INTERNAL_CALL_ClearParticles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::Emit2", &ParticleEmitter_Emit2),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::Emit3", &ParticleEmitter_Emit3),
    INTERNAL_CALL_ROW("QortaEngine.ParticleEmitter::Simulate", &ParticleEmitter_Simulate),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::get_doesAnimateColor", &ParticleAnimator_get_doesAnimateColor),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::set_doesAnimateColor", &ParticleAnimator_set_doesAnimateColor),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::get_sizeGrow", &ParticleAnimator_get_sizeGrow),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::set_sizeGrow", &ParticleAnimator_set_sizeGrow),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::get_damping", &ParticleAnimator_get_damping),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::set_damping", &ParticleAnimator_set_damping),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::get_autodestruct", &ParticleAnimator_get_autodestruct),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::set_autodestruct", &ParticleAnimator_set_autodestruct),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::get_colorAnimation", &ParticleAnimator_get_colorAnimation),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::set_colorAnimation", &ParticleAnimator_set_colorAnimation),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_get_worldRotationAxis", &ParticleAnimator_INTERNAL_get_worldRotationAxis),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_set_worldRotationAxis", &ParticleAnimator_INTERNAL_set_worldRotationAxis),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_get_localRotationAxis", &ParticleAnimator_INTERNAL_get_localRotationAxis),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_set_localRotationAxis", &ParticleAnimator_INTERNAL_set_localRotationAxis),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_get_rndForce", &ParticleAnimator_INTERNAL_get_rndForce),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_set_rndForce", &ParticleAnimator_INTERNAL_set_rndForce),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_get_force", &ParticleAnimator_INTERNAL_get_force),
    INTERNAL_CALL_ROW("QortaEngine.ParticleAnimator::INTERNAL_set_force", &ParticleAnimator_INTERNAL_set_force),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_particleRenderMode", &ParticleRenderer_get_particleRenderMode),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_particleRenderMode", &ParticleRenderer_set_particleRenderMode),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_lengthScale", &ParticleRenderer_get_lengthScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_lengthScale", &ParticleRenderer_set_lengthScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_velocityScale", &ParticleRenderer_get_velocityScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_velocityScale", &ParticleRenderer_set_velocityScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_cameraVelocityScale", &ParticleRenderer_get_cameraVelocityScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_cameraVelocityScale", &ParticleRenderer_set_cameraVelocityScale),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_maxParticleSize", &ParticleRenderer_get_maxParticleSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_maxParticleSize", &ParticleRenderer_set_maxParticleSize),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_uvAnimationXTile", &ParticleRenderer_get_uvAnimationXTile),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_uvAnimationXTile", &ParticleRenderer_set_uvAnimationXTile),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_uvAnimationYTile", &ParticleRenderer_get_uvAnimationYTile),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_uvAnimationYTile", &ParticleRenderer_set_uvAnimationYTile),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_uvAnimationCycles", &ParticleRenderer_get_uvAnimationCycles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_uvAnimationCycles", &ParticleRenderer_set_uvAnimationCycles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::get_uvTiles", &ParticleRenderer_get_uvTiles),
    INTERNAL_CALL_ROW("QortaEngine.ParticleRenderer::set_uvTiles", &ParticleRenderer_set_uvTiles),
};
} // namespace

// The one function other code can link to; everything above is in the unnamed namespace. The table
// has static storage, so it outlives the returned group.
InternalCallGroup TextMeshLineTrailBindingRows() { return MakeInternalCallGroup(kTextLineTrailRows); }
