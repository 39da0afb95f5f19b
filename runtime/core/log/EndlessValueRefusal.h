// Script setters whose value must be a (finite) number: one that is not is
// refused with an error naming the property, and the setter keeps what it had.
// A script that hands the same setter a bad value every frame is told once:
// the refusal is said again only after that setter of that object took a value.
#pragma once

// True when value is finite; otherwise logs "<property>: <value> is not a
// finite number and is refused" (against instanceID) and gives false.
// A setter of something that is no object (instanceID 0) names it by its
// address as subject, so that each is told once on its own; such a subject
// forgets its refusals as it goes (ForgetRefusalsOf), so a new one at its
// address is told afresh.
bool AcceptFiniteValue(const char* property, double value, int instanceID = 0, const void* subject = nullptr);

// For setters that clamp, where an endless value takes its bound: true unless
// value is NaN, which has no bound and is refused as above.
bool AcceptNumber(const char* property, double value, int instanceID = 0, const void* subject = nullptr);

// For refusals with messages of their own. RefusalIsNew: whether the refusal
// of property on the object should be logged (false while it was said and no
// value was taken since). RefusalOver: the setter took a value.
bool RefusalIsNew(const char* property, int instanceID, const void* subject = nullptr);
void RefusalOver(const char* property, int instanceID, const void* subject = nullptr);
// Every refusal said of the subject is forgotten: it is going.
void ForgetRefusalsOf(const void* subject);
