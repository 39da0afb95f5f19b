// Invoke and InvokeRepeating: a script's own method called by name later, once
// or at a fixed interval. Each request is one delayed call of the behaviour
// holding a private copy of the name; there is no list of our own.
#pragma once

class MonoBehaviour;

// Delay in seconds (0: the next matching pass); rate 0 calls once, a rate
// above 0.00001 repeats. Any other rate schedules nothing and answers false
// (the binding raises the script's exception).
bool InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float time, float repeatRate);
void CancelInvokeByName(MonoBehaviour& behaviour, const char* methodName);
void CancelAllInvokes(MonoBehaviour& behaviour);
bool IsInvokingAny(MonoBehaviour& behaviour);
bool IsInvokingName(MonoBehaviour& behaviour, const char* methodName);
