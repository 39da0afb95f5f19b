// Scripts' requests for camera and microphone access: the system is asked
// through the shell, and the wait is an operation that completes in the
// player loop once every awaited answer came in (answers may arrive on any
// thread). One request waits at a time.
#pragma once

class AsyncOperation;

// Mode bits: 1 camera, 2 microphone.
// 0 something still to ask, 1 everything asked for is authorized, 2 something
// asked for is denied or unavailable.
int QueryUserAuthorizationStatus(int mode);
// A done operation when nothing is left to ask; null (and an error logged)
// while another request waits. The caller owns one reference.
AsyncOperation* RequestUserAuthorization(int mode);
// Any thread: one system answer arrived.
void OnCaptureAccessAnswered();
// Main thread, from the pending script events: completes the waiting request.
void FinishUserAuthorization();
// Whether a request waits for answers; for tests.
bool IsUserAuthorizationPending();

// Fills the engine's slot for finishing requests (a slot already filled stays).
void InstallUserAuthorizationRequests();
