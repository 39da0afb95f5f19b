// The internal calls that the managed tests of the scripting runtime call.
#pragma once

void RegisterTestInternalCalls();

// The clock the time manager reads: seconds that only the tests advance.
double TestClockSeconds();

// The calls of the device, bundle and renderer binding tests (DeviceBindingTestCalls.cpp).
void RegisterDeviceBindingTestCalls();
void RegisterSensorBindingTestCalls();
void RegisterWebCamTestCalls(); // stand-in cameras (WebCamTestCalls.cpp)
void RegisterNavigationTestCalls(); // the scene's navigation mesh (NavigationTestCalls.cpp)
void RegisterRenderBindingTestCalls();
// The resource, layer, cursor and quality-level test calls (AssetLayerTestCalls.cpp).
void RegisterAssetLayerTestCalls();
void RegisterGraphicsApiTestCalls();
// The texture binding tests' calls (TextureBindingTestCalls.cpp).
void RegisterTextureBindingTestCalls();
// Checker procedural materials over a package of the tests' own (ProceduralTestCalls.cpp).
void RegisterProceduralTestCalls();
// The render default tests' calls and the recording device the host draws on (RenderDefaultsTestCalls.cpp).
class GfxDevice;
void RegisterRenderDefaultsTestCalls();
GfxDevice* NewRecordingTestDevice();
// The animation clip tests' calls (AnimationClipTestCalls.cpp).
void RegisterAnimationClipTestCalls();
// The demo's bent strip under its Animator (AnimatorTestCalls.cpp).
void RegisterAnimatorTestCalls();
// The UI kit's shaders by name (UiKitTestCalls.cpp), listed for the current
// device or destroyed with it.
void RegisterUiKitTestCalls();
void MapUiKitShaders();
void ForgetUiKitShaders();
// The UI kit's pixel tests' OpenGL ES devices on Mesa (UiKitMesaTestCalls.cpp).
void RegisterUiKitMesaTestCalls();
// The UI kit tools tests' calls: a tone clip and a source's one-shots (UiKitToolsTestCalls.cpp).
void RegisterUiKitToolsTestCalls();
// The UI kit text tests' calls: the writer's bitmap fonts and FreeType's glyphs (UiKitTextTestCalls.cpp).
void RegisterUiKitTextTestCalls();
// The UI kit input tests' calls: touches by finger (UiKitInputTestCalls.cpp).
void RegisterUiKitInputTestCalls();
void RegisterUiKitStoredTestCalls(); // kit objects stored and loaded back (UiKitStoredTestCalls.cpp)
// The notification tests' calls: payloads, registrations and stored values (NotificationTestCalls.cpp).
void RegisterNotificationTestCalls();
// The Game Center tests' calls: the device's game service as a fixture (GameKitTestCalls.cpp).
void RegisterGameKitTestCalls();
// The game start-up tests' calls: the debug-build flag and quit requests (GameStartupTestCalls.cpp).
void RegisterGameStartupTestCalls();
// The player's build settings, made on first use.
class BuildSettings;
BuildSettings& TestBuildSettings();
