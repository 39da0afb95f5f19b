// Script setters whose value must be a (finite) number: one that is not is
// refused with an error naming the property, and the setter keeps what it had.
#pragma once

// True when value is finite; otherwise logs "<property>: <value> is not a
// finite number and is refused" (against instanceID) and gives false.
bool AcceptFiniteValue(const char* property, double value, int instanceID = 0);

// For setters that clamp, where an endless value takes its bound: true unless
// value is NaN, which has no bound and is refused as above.
bool AcceptNumber(const char* property, double value, int instanceID = 0);
