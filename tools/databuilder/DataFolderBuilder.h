// Writes a Data folder that a player starts from, with the engine's own
// classes and their write pass: "mainData" (the global managers and the first
// scene), the scenes "level0" to "level2", "sharedassets0.assets" (the first
// scene's preload list, and with the game assemblies the game's scripts and
// the save start-up prefab) and "Managed" (the engine and game assemblies).
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Animator;
class Object;
class ParticleSystem;
class Shader;
class Texture2D;
class Transform;
namespace Qorta
{
class GameObject;
class Material;
}

// The user tags the stored tag manager carries, in ID order from the first
// user tag: the game's scripts set them on their objects.
inline constexpr const char* kDataFolderUserTags[] = {"UISettings"};

struct DataFolderOptions
{
    // Copied into "Managed"; empty leaves the folder empty.
    std::string engineAssembly;
    // Global-manager table slots whose manager is left out of "mainData".
    std::vector<int> omittedManagerSlots;
    // The engine version that the build records ("m_Version" of the build settings).
    std::string buildVersion = "4.6.3f1";
    // Stored as "runInBackground" and "defaultScreenOrientation" of the player settings.
    bool runInBackground = false;
    int defaultScreenOrientation = 4;
    // Stored as "targetIOSGraphics": the newest rendering API the player may
    // select (2 OpenGL ES 2.0, 3 OpenGL ES 3.0 and 2.0, -1 any); the command
    // line's --target-ios-graphics sets it.
    int targetIOSGraphics = 2;
    // The first scene's camera's rendering path (-1 follows the player
    // settings, 1 forward, 2 deferred lighting).
    int mainCameraRenderingPath = -1;
    // The shadow type of every light of the first scene (0 none, 1 hard).
    int lightShadowType = 1;
    // Stored as "usesOnMouseEvents" of the build settings: the player loop
    // sends the scripts' mouse messages each frame. The command line's
    // --uses-on-mouse-events 1 sets it.
    bool usesOnMouseEvents = false;
    // With the demo's scripts: the first scene also gets DataFolderMouseTarget.
    bool mouseTarget = false;
    // With the demo's scripts: more of them ("QortaDemo.dll" class names)
    // that "Level Tour" also carries, for player tests: probes that log what
    // they saw ("DemoPrimitiveProbe", "DemoScreenDensity"), and scripts that
    // play "movie.mp4" of "Data/Raw" over the whole screen on their first
    // update ("DemoFullScreenMovie"; the movie is the caller's to put there),
    // fault inside an allocation ("DemoFaultInAllocation") or quit in game
    // frame 4 ("DemoQuitAtFrame").
    std::vector<std::string> probeScripts;
    // With the demo's scripts: the first scene also gets the particle
    // collision probe (DataFolderParticleCollisionProbe), and with breaker its
    // spray also destroys itself on the first collision message it hears.
    bool particleCollisionProbe = false;
    bool particleCollisionBreaker = false;

    // The game's assemblies (Assembly-CSharp.dll first, then the libraries it
    // references), copied into "Managed". When given, "mainData" also lists
    // the scripting manager with the game assembly, the first scene gets a
    // "Save Settings" object with the legacy save defaults, and the shared
    // assets hold the save serializer's start-up prefab, listed among the
    // build's resources as "Tolq_Prefab". With the demo's "QortaDemo.dll"
    // among them, the first scene also gets a "Level Tour" object whose script
    // loads the next scene in its place after 30 frames.
    std::vector<std::string> gameAssemblies;
    // Deployment texts, never built into the game's code: the legacy reader's
    // 16-character password on the scene object, and the values of the
    // prefab's TolqDefaults.
    std::string legacySavePassword = "brwk-legacy-2013";
    struct SaveDefaults
    {
        std::string firstPlatformFolder;
        std::string secondPlatformFolder;
        std::string encryptionPassword;
        std::string webUsername;
        std::string webPassword;
        int streamToFile = 0;
        bool encrypt = false;
        int encryptionType = 0;
        int bufferSize = 4098;
    } saveDefaults;

    // The game's configuration, deployment data never built into its code
    // (all empty by default). With the game assemblies, the shared assets get
    // the keys as the built-in configuration, the text asset
    // "GameConfig/AppConfig" (an AppConfigHolder without configurations of
    // its own takes it), the built-in game data as "GameData/<identifier>"
    // and, when set, the save password (25 characters) as
    // "GameConfig/SavePassword".
    struct AppConfigKeys
    {
        std::string name = "Default";
        std::string identifier;
        std::string version;
        std::string storeAppId;
        std::string ownUrlScheme;
        std::string mediationPublisherId;
        std::string analyticsKey;
        std::string interstitialAppId;
        std::string interstitialAppSignature;
        std::string backendAppId;
        std::string backendApiKey;
        std::string webPageUrl;
        std::string videoAdAppId;
        std::string videoAdVideoZone;
        std::string videoAdRewardedZone;
        std::string saveWebUrl;
        std::string saveWebUsername;
        std::string saveWebPassword;
    } appConfig;
    std::string savePassword;

    // The hardware report's deployment data (runtime/ios/HardwareStatsReport.h),
    // written to the bundle's information file beside the Data folder: the
    // server's base URL (the report goes to its "HWStats.cgi") and the
    // 28-character signing text. Empty by default: the file then holds
    // neither key, and the player sends nothing.
    std::string hardwareStatsServer;
    std::string hardwareStatsText;

    // With the game assemblies: the first scene is the game's start-up scene
    // (DataFolderGameStartup) in place of the demo's, and the build holds
    // DataFolderGameScenePaths(). The command line's --game sets it.
    bool game = false;
    // With the game assemblies (and without game): the plug-in test menu as
    // the first scene and its five test screens as "level0" to "level4", in
    // place of the demo (DataFolderPluginScenePaths()). --plugin-tests sets it.
    bool pluginTests = false;
    // With the demo's assembly (and neither of the two above): one scene
    // holding "Persistence Scene" with DemoPersistenceScene, which builds the
    // scene persistence's objects, in place of the demo and its tour.
    bool persistenceScene = false;
    // The play field of a --game build (DataFolderPlayField): how many
    // creatures the pool holds, whether they roam (the variant's setting), and
    // where they spawn (a corner of the spawn box each; the field by default).
    // With mixedLooks creature n (from 0) takes look n mod kLooks further on
    // than the stage's (a field of several kinds); by default all share it.
    // The catcher roams its own box, starting at its centre (the field by
    // default; a box of one point keeps it standing there).
    struct PlayFieldOptions
    {
        int creatures = 12;
        bool canRoam = true;
        Vector3f spawnMin{-150.0f, -250.0f, 0.0f};
        Vector3f spawnMax{150.0f, 250.0f, 0.0f};
        // With the two-page introduction (DataFolderPlayFieldScreens), which
        // keeps creature taps from counting until it is read.
        bool introduction = true;
        bool mixedLooks = false;
        Vector3f catcherMin{-150.0f, -250.0f, 0.0f};
        Vector3f catcherMax{150.0f, 250.0f, 0.0f};
        // The director's points a pop (the stages need 10, 20 and 30).
        int pointsPerPop = 1;
    } playField;
};

// The bundle information file's text (DeviceBundle::kInfoFileName) for the options.
std::string BundleInfoText(const DataFolderOptions& options);

// The configuration keys by their option names ("identifier", "backendApiKey", ...);
// false for a name that is no key.
bool SetAppConfigKey(DataFolderOptions::AppConfigKeys& keys, const std::string& name, const std::string& value);
const std::size_t kSavePasswordLength = 25;

// The first scene's sound: a listener on "Main Camera" (at the origin) and,
// on "Title" straight ahead of it at this distance, a source looping the tone
// clip (a mono 16-bit WAV sine at this frequency and peak) with the default
// logarithmic rolloff.
struct DataFolderTone
{
    static constexpr float kSourceDistance = 4.0f;
    static constexpr double kFrequency = 441.0;
    static constexpr float kPeak = 0.5f;
    static constexpr int kSampleRate = 44100;
};

// The first scene's "Filtered Chime": a 3D source one unit ahead of the
// listener that plays, once at load, kSeconds of a low and a high sine of
// kPeak each through a low-pass filter at kCutoff, inside "Reverb Zone" (at
// the listener, its own reverb: no early reflections, the tail kTailDelay
// after the sound, so the chime itself is heard dry). The title's tone passes
// the zone by.
struct DataFolderChime
{
    static constexpr float kDistance = 1.0f;
    static constexpr double kLow = 220.0;
    static constexpr double kHigh = 6000.0;
    static constexpr float kPeak = 0.25f;
    static constexpr float kSeconds = 0.25f;
    static constexpr float kCutoff = 1000.0f;
    // The zone's reflections and reverb delays (their largest), in seconds.
    static constexpr float kReflectionsDelay = 0.3f;
    static constexpr float kReverbDelay = 0.1f;
    static constexpr float kTailDelay = kReflectionsDelay + kReverbDelay;
    static constexpr float kDecayTime = 1.0f;
};

// The first scene's button, a child of "Main Camera" (at the origin) with a
// box collider of this size at this position, on the default layer.
struct DataFolderButton
{
    static Vector3f Position() { return Vector3f(0.0f, 0.0f, 3.0f); }
    static Vector3f Size() { return Vector3f(2.0f, 0.5f, 0.2f); }
};

// The first scene's falling cube: a copy of the demo cube (size 1) with a
// rigid body and a box collider, dropped from Start() onto "Floor", a convex
// mesh collider on the demo cube mesh scaled to FloorSize() at FloorPosition(). It comes to rest with its
// centre half its height above the floor's top.
struct DataFolderFallingCube
{
    static Vector3f Start() { return Vector3f(4.0f, 2.0f, 6.0f); }
    static Vector3f FloorPosition() { return Vector3f(4.0f, -1.0f, 6.0f); }
    static Vector3f FloorSize() { return Vector3f(4.0f, 1.0f, 4.0f); }
    static Vector3f RestingCenter()
    {
        return Vector3f(Start().x, FloorPosition().y + FloorSize().y * 0.5f + 0.5f, Start().z);
    }
};

// The first scene's frame: "Main Camera" (at the origin, looking along +z)
// renders with a sky clear; the demo cube stands at CubePosition() with the
// "Diffuse" material (white), lit by the directional light (turned by
// LightRotation(), of this colour and intensity) over the scene's ambient.
// The sky's six faces have flat colours; +z is SkyFront(). A flat box under
// the cube (its top at GroundTop(), right of 30 % of the view) receives the
// hard shadow the light throws (strength 1).
struct DataFolderDemoFrame
{
    static Vector3f CubePosition() { return Vector3f(0.0f, 0.0f, 3.0f); }
    // 40 degrees down about x, then 30 degrees about y: the light travels
    // along (cos 40 sin 30, -sin 40, cos 40 cos 30).
    static Quaternionf LightRotation() { return Quaternionf(0.33036609f, 0.24321035f, -0.08852133f, 0.90767337f); }
    static Vector3f GroundPosition() { return Vector3f(1.4f, -0.51f, 5.0f); }
    static Vector3f GroundScale() { return Vector3f(3.2f, 0.02f, 6.0f); }
    static float GroundTop() { return GroundPosition().y + GroundScale().y * 0.5f; }
    static ColorRGBAf LightColor() { return ColorRGBAf(1.0f, 0.9f, 0.8f, 1.0f); }
    static constexpr float kLightIntensity = 0.6f;
    static constexpr float kAmbient = 0.2f;
    static ColorRGBAf SkyFront() { return ColorRGBAf(0.4f, 0.6f, 0.9f, 1.0f); }
};

// The first scene's "Halo Light": a point light of kRange at Position(),
// far below and behind the cube, where its glow (the render settings' halo
// strength × kRange wide, some 30 pixels round its centre at x 326, y 904 of
// the 640 x 1136 frame) and its flare of two elements over a soft disc of
// kDiscSize texels (some 15 pixels round the centre, the second 16 pixels
// above it) lie on sky between the labels, the canvas quads and the GUI
// window; "Main Camera" sees the flare through its FlareLayer. Its colour
// keeps the glow over the sky below full bytes.
struct DataFolderHaloLight
{
    static Vector3f Position() { return Vector3f(0.04f, -2.05f, 6.0f); }
    static ColorRGBAf Color() { return ColorRGBAf(1.0f, 0.6f, 0.1f, 1.0f); }
    static constexpr float kRange = 0.36f;
    static constexpr int kDiscSize = 32;
    static float ElementPosition(int i) { return i == 0 ? 0.0f : 0.05f; }
    static float ElementSize(int i) { return i == 0 ? 1.5f : 1.0f; }
};

// The tour's second scene ("level0" of the demo): "Main Camera" (at the
// origin looking along +z, 60 degrees vertical field of view) clears to
// Background() and sees "Player", a cube of side 1 at PlayerPosition(),
// standing on "Ground", the same mesh scaled to GroundScale() at
// GroundPosition(), both in the white "Diffuse" material; "Level Light", a
// directional light of the first scene's rotation, colour and intensity
// (the player's shadow falls to its right), and the scene's ambient of
// DataFolderDemoFrame::kAmbient light them.
struct DataFolderLevelView
{
    static ColorRGBAf Background() { return ColorRGBAf(0.12f, 0.14f, 0.22f, 1.0f); }
    static Vector3f PlayerPosition() { return Vector3f(0.0f, -0.45f, 4.0f); }
    static Vector3f GroundPosition() { return Vector3f(0.0f, -1.0f, 6.0f); }
    static Vector3f GroundScale() { return Vector3f(8.0f, 0.1f, 10.0f); }
    static float GroundTop() { return GroundPosition().y + GroundScale().y * 0.5f; }
};

// The second scene's walking character (DemoWalker), in that scene's view at
// about x 20-440, y 870-1120 pixels from the top left: "Walker Floor", an
// invisible triangle-mesh collider (the cube mesh flattened) just above the
// visible ground's near end; "Walker Step", a drawn box the walker climbs on
// the first side of its square; "Walker", a character controller of radius
// kRadius and height kHeight starting at Start() on the floor.
struct DataFolderWalker
{
    static Vector3f FloorPosition() { return Vector3f(-0.25f, -0.955f, 2.1f); }
    static Vector3f FloorScale() { return Vector3f(1.0f, 0.02f, 0.8f); }
    static float FloorTop() { return FloorPosition().y + FloorScale().y * 0.5f; }
    static constexpr float kRadius = 0.05f, kHeight = 0.16f, kStepOffset = 0.08f, kSkinWidth = 0.005f;
    static Vector3f Start() { return Vector3f(-0.45f, FloorTop() + kHeight * 0.5f + kSkinWidth, 1.92f); }
    static Vector3f StepPosition() { return Vector3f(-0.2f, FloorTop() + 0.025f, 1.92f); }
    static Vector3f StepScale() { return Vector3f(0.1f, 0.05f, 0.16f); }
};

// The first scene's bent strip: two quads of kLength x kHeight side by side
// from Position() (its lower left corner, facing the main camera), the second
// turning about the first's right edge with the Animator's "Strip Bone 1".
// At that depth the main camera shows it in x 540-635, y 150-236 of the
// 640 x 1136 frame, whatever its bend.
struct DataFolderBentStrip
{
    static Vector3f Position() { return Vector3f(3.2f, 5.02f, 14.0f); }
    static constexpr float kLength = 0.6f, kHeight = 0.3f;
};

// The second scene's navigation floor, in that scene's view at about x 70-570,
// y 470-545 pixels from the top left (the sky between the firework and the
// ground): "Nav Floor", a slab whose top is the baked mesh of FloorSet() (one
// tile of unit quads over x -2..2, z 8..12 at height kFloorY, its centre 2 x 2
// left out), "Nav Block", a box filling that centre, and the scene's
// NavMeshSettings naming the mesh asset "Nav Floor Mesh". "Nav Agent 0".."2",
// cubes of side kAgentSize in AgentColor(i) with a NavMeshAgent each, stand on
// the mesh at AgentStart(i).
struct DataFolderNavigation
{
    static constexpr float kFloorY = 0.3f;
    static constexpr float kFloorThickness = 0.04f;
    static constexpr float kMinX = -2.0f, kMinZ = 8.0f, kSize = 4.0f;
    static constexpr float kBlockHeight = 0.5f;
    static constexpr float kAgentSize = 0.3f;
    static constexpr int kAgentCount = 3;
    static Vector3f AgentStart(int i)
    {
        static const Vector3f starts[kAgentCount] = {{-1.5f, kFloorY, 8.5f}, {1.5f, kFloorY, 8.5f}, {0.2f, kFloorY, 8.5f}};
        return starts[i];
    }
    static ColorRGBAf AgentColor(int i)
    {
        static const ColorRGBAf colors[kAgentCount] = {{1.0f, 0.25f, 0.2f, 1.0f}, {0.25f, 0.9f, 0.3f, 1.0f}, {0.3f, 0.5f, 1.0f, 1.0f}};
        return colors[i];
    }
    // The stored "MSET" set the mesh asset holds.
    static std::string FloorSet();
    // Where DemoNavigation sends agent i: the far side of the block.
    static Vector3f AgentTarget(int i)
    {
        static const Vector3f targets[kAgentCount] = {{-1.5f, kFloorY, 11.5f}, {1.5f, kFloorY, 11.5f}, {-0.2f, kFloorY, 11.5f}};
        return targets[i];
    }
    // "Nav Obstacle", a yellow cube of the agents' size with a carving
    // NavMeshObstacle, slides at kObstacleSpeed (-x) from the floor's right
    // edge across the right-hand way round the block, towards the block.
    static constexpr float kObstacleSpeed = 2.5f;
    // The agents' speed and acceleration DemoNavigation gives them.
    static constexpr float kAgentSpeed = 8.0f, kAgentAcceleration = 60.0f;
    static Vector3f ObstacleStart() { return {1.85f, kFloorY + kAgentSize * 0.5f, 10.0f}; }
    static Vector3f ObstacleEnd() { return {1.35f, kFloorY + kAgentSize * 0.5f, 10.0f}; }
    static ColorRGBAf ObstacleColor() { return {1.0f, 0.85f, 0.1f, 1.0f}; }
};

// The second scene's flag (beside the walker, at about x 330-420, y 880-965
// pixels from the top left): "Cloth Flag", an interactive cloth of
// kColumns x kRows vertices over Width() x Height() metres in the x-y plane
// (its front, normal -z, to the camera) with its top left corner at
// TopLeft(), drawn by its ClothRenderer in the white "Diffuse" material;
// "Flag Pin Left" and "Flag Pin Right", invisible box colliders of side
// kPinSize on its two top corners, hold it. It sways under kRandomAcceleration.
struct DataFolderFlag
{
    static Vector3f TopLeft() { return Vector3f(0.03f, -0.64f, 2.0f); }
    static constexpr float kWidth = 0.17f, kHeight = 0.16f;
    static constexpr int kColumns = 7, kRows = 6;
    static constexpr float kPinSize = 0.03f, kThickness = 0.004f, kDamping = 0.2f;
    static Vector3f RandomAcceleration() { return Vector3f(1.5f, 0.0f, 3.0f); }
};

// The first scene's second view of the cube: "Cube Camera" (at the origin,
// looking along +z with kFieldOfView, depth -1) draws into the render texture
// "Cube View" (kTextureSize square); "Cube View Quad", a square of side
// kQuadSize facing the main camera at QuadCenter() on layer kQuadLayer (which
// the cube camera leaves out), shows that texture unlit, uv (0, 0) at its
// lower left. It lies in the left quarter and the lower half of the main view.
struct DataFolderCubeView
{
    static Vector3f QuadCenter() { return Vector3f(-0.49f, -0.5f, 2.0f); }
    static constexpr float kQuadSize = 0.3f;
    static constexpr float kFieldOfView = 30.0f;
    static constexpr int kTextureSize = 128;
    static constexpr int kQuadLayer = 8;
};

// The first scene's wall lit by a point and a spot light: "Lit Wall", the
// demo cube's mesh scaled to WallScale() at WallCenter() (its front face,
// normal -z, faces the main camera low in its view, below the ground's near
// end) on layer
// kLayer with the white "Diffuse" material; "Wall Point Light" and "Wall Spot
// Light" (pointing along +z, cone kSpotAngle degrees, no cookie of its own)
// light that layer only, so that nothing else in the scene changes. The
// directional light lights the wall too. Both wall lights cast hard shadows
// (strength 1): "Wall Point Caster" and "Wall Spot Caster", copies of the
// demo cube (side kPointCasterSize, kSpotCasterSize) on kLayer with the same
// material, stand between each light and the wall, their shadows on the wall
// clear of the other light's and of the directional light's.
struct DataFolderLitWall
{
    static Vector3f WallCenter() { return Vector3f(0.0f, -2.8f, 6.0f); }
    static Vector3f WallScale() { return Vector3f(3.6f, 1.0f, 0.02f); }
    static constexpr int kLayer = 9;
    static Vector3f PointPosition() { return Vector3f(-1.0f, -2.8f, 5.2f); }
    static ColorRGBAf PointColor() { return ColorRGBAf(1.0f, 0.5f, 0.2f, 1.0f); }
    static constexpr float kPointIntensity = 1.5f;
    static constexpr float kPointRange = 1.8f;
    static Vector3f SpotPosition() { return Vector3f(0.5f, -2.8f, 4.0f); }
    static ColorRGBAf SpotColor() { return ColorRGBAf(0.3f, 0.6f, 1.0f, 1.0f); }
    static constexpr float kSpotIntensity = 3.0f;
    static constexpr float kSpotRange = 3.5f;
    static constexpr float kSpotAngle = 40.0f;
    static Vector3f PointCasterPosition() { return Vector3f(-1.04f, -2.68f, 5.52f); }
    static constexpr float kPointCasterSize = 0.08f;
    static Vector3f SpotCasterPosition() { return Vector3f(0.65f, -2.725f, 5.0f); }
    static constexpr float kSpotCasterSize = 0.15f;
};

// The default resources' "Soft.psd", the cookie of spot lights without one:
// kSize square, alpha Alpha(r) at r the distance from its centre over half
// its side (the cone's edge at r = 1).
struct DataFolderSpotCookie
{
    static constexpr int kSize = 64;
    static float Alpha(float r) { return r <= 0.5f ? 1.0f : r >= 1.0f ? 0.0f : (1.0f - r) * 2.0f; }
};

// The demo fountain's particle texture: kSize square, white, its alpha falling
// smoothly from 1 at the centre to 0 at the rim; Alpha(r) at r the distance
// from its centre over half its side, stored rounded to a byte.
struct DataFolderParticleGlow
{
    static constexpr int kSize = 32;
    static float Alpha(float r)
    {
        r = r < 1.0f ? r : 1.0f;
        return (1.0f - r) * (1.0f - r) * (1.0f + 2.0f * r);
    }
};

// The first scene's fountain: its emitter at Position(), turned by Rotation()
// so that its z axis points up, over a collision plane at FloorPosition()
// (the "Fountain Floor" object, its up axis the plane's normal).
struct DataFolderFountain
{
    static Vector3f Position() { return Vector3f(0.0f, -1.0f, 5.0f); }
    static Quaternionf Rotation() { return Quaternionf(-0.70710677f, 0.0f, 0.0f, 0.70710677f); }
    static Vector3f FloorPosition() { return Vector3f(0.0f, -1.8f, 5.0f); }
};

// The tour's second scene's firework, far back in that scene's sky (about
// x 40-420, y 340-440 from the top left of 640 x 1136): a launcher at
// Position(), turned up as the first scene's fountain is, whose burst rises
// up its z axis; each rocket spawns six sparks when it dies, which fall in
// world space and bounce on the invisible "Firework Floor" box collider (its
// top at the launcher's height), wide enough that no spark leaves it in its
// life (kSparkSpeed times kSparkLifetime past a rocket's reach).
struct DataFolderFirework
{
    static Vector3f Position() { return Vector3f(-1.0f, 1.8f, 11.0f); }
    static Vector3f FloorCentre() { return Vector3f(-1.0f, 1.7f, 11.0f); }
    static Vector3f FloorSize() { return Vector3f(3.6f, 0.2f, 3.6f); }
    // The rockets: speed kRocketSpeed within a cone of kRocketAngle degrees
    // from a disc of kRocketRadius, living kRocketLifetime under full gravity.
    static constexpr float kRocketSpeed = 3.0f;
    static constexpr float kRocketLifetime = 0.2f;
    static constexpr float kRocketSize = 0.1f;
    static constexpr float kRocketAngle = 15.0f;
    static constexpr float kRocketRadius = 0.05f;
    // Bytes of the rockets' and the sparks' start colours.
    static constexpr uint8_t kRocketColor[3] = { 255, 230, 160 };
    static constexpr uint8_t kSparkColor[3] = { 255, 200, 60 };
    static constexpr float kSparkSpeed = 1.0f;
    static constexpr float kSparkLifetime = 1.5f;
    static constexpr float kSparkSize = 0.06f;
};

// The second scene's legacy smoke puff in the sky's top-left corner (x 20-200,
// y 20-320 on the 640 x 1136 screen, about 164 pixels a metre at depth 6):
// an ellipsoid emitter at Position() puffs particles down onto the box
// collider "Legacy Puff Floor" (top at FloorTop()), where a world particle
// collider bounces them; the animator fades the five keys to transparent.
struct DataFolderLegacyPuff
{
    static Vector3f Position() { return Vector3f(-1.28f, 2.85f, 6.0f); }
    static Vector3f FloorCentre() { return Vector3f(-1.28f, 1.71f, 6.0f); }
    static Vector3f FloorSize() { return Vector3f(0.9f, 0.1f, 0.9f); }
    static float FloorTop() { return FloorCentre().y + FloorSize().y * 0.5f; }
    static constexpr float kEmission = 12.0f;
    static constexpr float kMinEnergy = 1.2f, kMaxEnergy = 1.6f;
    static constexpr float kMinSize = 0.15f, kMaxSize = 0.25f;
    static constexpr float kFallSpeed = 1.5f;
    static constexpr float kGravity = 3.0f;
    static constexpr float kBounce = 0.5f;
};

// The first scene's turning cube: a copy of the demo cube of side kSize at
// Position(), in the sky between the glyph text and the "Qorta" text mesh
// where no other check looks (its shadow falls past the ground's far end),
// whose Animation plays the demo's turning clip (tools/writers/DemoTurningClip.h) on
// loop.
struct DataFolderTurningCube
{
    static Vector3f Position() { return Vector3f(0.3f, 2.55f, 6.0f); }
    static constexpr float kSize = 0.6f;
};

// The first scene's screen-space GUI elements, drawn by the main camera's
// GUILayer: "GUI Texture", a generated 32 x 32 texture with an 8-texel frame
// of FrameColour() around CentreColour(), borders 8, colour white, at the
// pixel inset kTextureRect (pixels, y up, 640 x 1136), and above it "GUI
// Text" with the pixel-correct text kText in the built-in font, its top-left
// corner at kTextOffset (y up).
struct DataFolderGUIElements
{
    static constexpr int kTexels = 32;
    static constexpr int kFrame = 8;
    static constexpr float kTextureRect[4] = {24.0f, 36.0f, 120.0f, 100.0f};
    static constexpr const char* kText = "Qorta";
    static constexpr float kTextOffset[2] = {40.0f, 120.0f};
    static ColorRGBAf FrameColour() { return ColorRGBAf(0.9f, 0.5f, 0.1f, 1.0f); }
    static ColorRGBAf CentreColour() { return ColorRGBAf(0.1f, 0.1f, 0.3f, 1.0f); }
};

// The built-in font "Arial.ttf" of the default resources: DejaVu Sans's bytes
// as a dynamic font with this ascent, which every glyph rectangle's top is
// measured against (no padding).
struct DataFolderBuiltinFont
{
    static constexpr const char* kSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kAscent = 15.0f;
};

// The first scene's scripted quad: "Demo Mesh Quad" at Position() on
// DataFolderCubeView::kQuadLayer (so the cube camera leaves it out) with a mesh
// filter and a mesh renderer whose material "Demo Mesh Quad" uses the
// "Unlit/Tinted Texture" shader (its texture times _Color, opaque, both
// faces); the demo's DemoMeshQuad script gives it its mesh, texture and tint,
// and draws a copy every frame. Both lie right of the demo cube, between the
// line and the ground.
struct DataFolderMeshQuad
{
    static Vector3f Position() { return Vector3f(1.25f, 0.55f, 5.0f); }
};

// The first scene's door (3D physics): "Door", the demo cube's mesh scaled to
// DoorSize() with the white "Diffuse" material, a box collider and a body of
// kDoorMass, stands on its lower edge's middle at Pivot(), leaning kTilt
// degrees to the right (so that it starts to fall at once rather than after a
// balance that a tiny push takes long to upset), on a HingeJoint there to the
// world about -z (its top turns towards +x, to the right on screen), limited
// to 0-90 degrees from that pose. "Door Box", a cube of side kBoxSize and
// kBoxMass, falls from BoxStart() onto the door's top right of the hinge line
// and pushes it open until it rests on its 90 degree limit, reaching right
// from the pivot kTilt degrees below level, where the box stays on it:
// "Door Wall", a collider without a mesh beyond the open door's end, stops the
// box the door flings right, and "Door Catch", another one a little below the
// open door (too little for the box to pass under it), keeps a box that falls
// off in view. Far back in the sky above the turning cube (whose corners
// reach y 67 as it turns): x 300-430, y 10-65 pixels from the top left
// (640 x 1136), door and box within x 343-376, y 11-61.
struct DataFolderDoor
{
    static Vector3f Pivot() { return Vector3f(0.7f, 13.15f, 25.0f); }
    static Vector3f DoorSize() { return Vector3f(0.18f, 0.7f, 0.25f); }
    static constexpr float kDoorMass = 0.5f;
    static constexpr float kLimit = 90.0f;
    static constexpr float kTilt = 8.0f;
    // The unit direction from the pivot along the door at the given turn from
    // upright towards +x, in degrees.
    static Vector3f Along(float degrees)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        return Vector3f(std::sin(a), std::cos(a), 0.0f);
    }
    // kTilt degrees about -z.
    static Quaternionf Rotation()
    {
        const float half = -kTilt * 3.14159265f / 360.0f;
        return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
    }
    static Vector3f DoorCenter() { return Pivot() + Along(kTilt) * (DoorSize().y * 0.5f); }
    static constexpr float kBoxSize = 0.2f;
    static constexpr float kBoxMass = 2.0f;
    static Vector3f BoxStart() { return Pivot() + Along(kTilt) * DoorSize().y + Vector3f(0.06f, 0.04f + kBoxSize * 0.5f, 0.0f); }
    // The catch's top lies 0.05 below the open door's lowest edge: the door
    // rests on its limit, not on the catch, and no box gets under it.
    static Vector3f CatchCenter()
    {
        const float lowest = -Along(kTilt + kLimit).y * DoorSize().y + DoorSize().x * 0.5f;
        return Pivot() + Vector3f(0.3f, -lowest - 0.05f - CatchSize().y * 0.5f, 0.0f);
    }
    static Vector3f CatchSize() { return Vector3f(1.0f, 0.1f, 1.0f); }
    // On the catch, just clear of the door's swing (its far corners reach
    // 0.71 right of the pivot): no box fits between the open door's end and
    // the wall, where it would hold the door up.
    static Vector3f WallCenter()
    {
        return Vector3f(Pivot().x + 0.74f + WallSize().x * 0.5f, CatchCenter().y + CatchSize().y * 0.5f + WallSize().y * 0.5f,
                        Pivot().z);
    }
    static Vector3f WallSize() { return Vector3f(0.1f, 0.6f, 1.0f); }
};

// The first scene's touch cube (with the demo's scripts): "Touch Cube", the
// demo cube's mesh scaled to kSize at Position(), in the upper left of the
// main view, with a box collider and the demo's DemoTouchCube; its material
// "Touch Cube" on "Unlit/Tinted Texture" over a white texel shows _Color,
// white until a press on the cube (OnMouseDown) turns it red.
// The first scene's overlay canvas "Demo Canvas" (with the demo's scripts),
// drawn after every camera at kSortingOrder: its DemoCanvasQuads gives "Red
// Quad", then "Green Quad" over it, and "Blue Quad" under "Faded" (a canvas
// group of kFadedAlpha) one quad each, on the default canvas material and a
// white texture. The quads (left, bottom, width, height) are in canvas pixels
// from the canvas's centre, the screen's centre; the script holds the same
// numbers. They own the frame's x 15-90, y 418-528 pixels from the top left
// (640 x 1136).
struct DataFolderDemoCanvas
{
    static constexpr int16_t kSortingOrder = 10;
    static constexpr float kFadedAlpha = 0.5f;
    struct Quad
    {
        float x, y, width, height;
        uint8_t r, g, b;
    };
    static constexpr Quad kRed = {-150.0f, -350.0f, 30.0f, 30.0f, 220, 30, 40};
    static constexpr Quad kGreen = {-135.0f, -365.0f, 30.0f, 30.0f, 40, 200, 60};
    static constexpr Quad kBlue = {-90.0f, -345.0f, 40.0f, 20.0f, 30, 60, 230};
};

// The tour's second scene's overlay canvas "Masked Panel Canvas" at
// kSortingOrder, with a graphic raycaster, and an "Event System" with the
// touch module: the panel (a DemoMaskGraphic in kPanelColour with a
// StencilMask) and its child (a DemoMaskGraphic in kChildColour) overflowing
// it to the right and below; the mask clips the child to the panel. Boxes
// (left, bottom, width, height) are in canvas pixels from the canvas's
// centre, the screen's centre; the demo's graphic holds the same colours.
// They own the frame's x 450-630, y 870-1090 pixels from the top left
// (640 x 1136), over the scene's ground in the screen's lower half, right of
// the player.
struct DataFolderMaskedPanel
{
    struct Box
    {
        float x, y, width, height;
    };
    static constexpr int16_t kSortingOrder = 20;
    static constexpr const char* kPanelName = "Masked Panel";
    static constexpr const char* kChildName = "Masked Child";
    // x 460-600, y 880-1000 from the top left.
    static constexpr Box kPanel = {140.0f, -432.0f, 140.0f, 120.0f};
    // x 520-620, y 940-1080 from the top left: 20 pixels past the panel's
    // right edge and 80 below its bottom.
    static constexpr Box kChild = {200.0f, -512.0f, 100.0f, 140.0f};
    static constexpr uint8_t kPanelColour[3] = {230, 190, 40};
    static constexpr uint8_t kChildColour[3] = {110, 40, 200};
};

// The tour's second scene's image canvas "UI Images Canvas" (overlay, at
// kSortingOrder), which DemoUiImages on "UI Images" builds at start from
// these: a texture of kTexels x kTexels whose texel (i, j) is (12 i, 12 j,
// 128, 255), point-sampled, 100 texels a unit; a nine-sliced frame of it
// (borders kBorder), a tiled strip of it, a full sweep from the bottom,
// clockwise, kFillFraction of it, and the label kText in the built-in font
// at kFontSize, white with the default drop shadow. Boxes (left, top, width,
// height) are pixels from the frame's top left (640 x 1136); all lie in x
// 300-510, y 20-280, the sky of the scene's upper half.
struct DataFolderUiImages
{
    struct Box
    {
        int left, top, width, height;
    };
    static constexpr int16_t kSortingOrder = 25;
    static constexpr int kTexels = 20;
    static constexpr int kBorder = 5;
    static constexpr int kTexelStep = 12;
    static constexpr uint8_t kTexelBlue = 128;
    static constexpr Box kFrame = {310, 30, 100, 50};
    static constexpr Box kFill = {430, 25, 60, 60};
    static constexpr float kFillFraction = 0.75f;
    static constexpr Box kStrip = {310, 100, 180, 40};
    static constexpr Box kLabel = {310, 160, 190, 100};
    static constexpr const char* kText = "Qorta UI";
    static constexpr int kFontSize = 32;
};

// The tour's second scene's control canvas "UI Controls Canvas" (overlay, at
// kSortingOrder, with its own canvas raycaster), which DemoUiControls on "UI
// Controls" builds at start: a tinted button drawing a sprite of a kTexels x
// kTexels texture of the one texel kTexel, a slider whose fill runs in the
// upper half of its box and whose kKnobWidth knob in the lower half, both
// over the box's whole width, starting at kSliderStart, a row layout over
// kToggleRow of kToggleCount square toggles as high as the row, kToggleSpacing
// apart, whose marks are inset kMarkInset, off at start (the first is kToggle),
// a scroll view (clipped by a stencil mask on its view) whose content,
// kContentHeight tall and hung from the view's top, holds the texture's sprite
// over kImage (top and side from the content's top, square) and the label
// kText, with a vertical scrollbar, and a text entry field over kEntry whose
// empty text shows the hint kHint in the built-in font at kHintFontSize in
// kHintColour from the box's top left. A canvas scale controller scales the
// canvas with the screen from kReference (640 x 1136: scale 2); the builder
// stores every size below halved, in reference points, so the frame shows
// them at these pixels.
// Boxes (left, top, width, height) are pixels from the frame's top left (640
// x 1136) and lie in x 500-635, y 20-285 and x 210-495, y 205-290, clear of
// the image canvas's label box (x 310-500, y 160-260). Colours are 8-bit RGB,
// drawn opaque. The button's tint and the toggle's mark change at once (no
// fade): their fades run on unscaled time, which stands still when the
// player runs on capture time.
struct DataFolderUiControls
{
    struct Box
    {
        int left, top, width, height;
    };
    static constexpr int16_t kSortingOrder = 30;
    static constexpr int kTexels = 4;
    static constexpr uint8_t kTexel[3] = {240, 160, 80};
    static constexpr Box kButton = {220, 215, 80, 64};
    static constexpr Box kSlider = {320, 262, 160, 28};
    static constexpr int kKnobWidth = 20;
    static constexpr float kSliderStart = 0.25f;
    static constexpr int kReference[2] = {320, 568};
    static constexpr int kScale = 2;
    static constexpr Box kToggleRow = {540, 220, 90, 40};
    static constexpr int kToggleCount = 2;
    static constexpr int kToggleSpacing = 10;
    static constexpr Box kToggle = {540, 220, 40, 40};
    static constexpr int kMarkInset = 8;
    static constexpr Box kEntry = {502, 186, 130, 30};
    static constexpr const char* kHint = "Type here";
    static constexpr int kHintFontSize = 16;
    static constexpr uint8_t kHintColour[3] = {220, 230, 255};
    static constexpr Box kView = {510, 30, 100, 150};
    static constexpr Box kBar = {615, 30, 15, 150};
    static constexpr int kContentHeight = 200;
    // Top 100 below the content's top, 60 square, centred across it.
    static constexpr int kImage[2] = {100, 60};
    static constexpr const char* kText = "Scroll";
    static constexpr int kFontSize = 20;
    static constexpr uint8_t kSliderBack[3] = {60, 60, 60};
    static constexpr uint8_t kFill[3] = {40, 200, 90};
    static constexpr uint8_t kKnob[3] = {250, 250, 250};
    static constexpr uint8_t kToggleBack[3] = {90, 90, 90};
    static constexpr uint8_t kMark[3] = {250, 220, 40};
    static constexpr uint8_t kViewBack[3] = {20, 20, 20};
    static constexpr uint8_t kContentBack[3] = {30, 60, 120};
    static constexpr uint8_t kBarTrack[3] = {50, 50, 50};
    static constexpr uint8_t kBarHandle[3] = {200, 200, 200};
    // The default colour block's held tint of the button, per channel.
    static constexpr uint8_t kHeldTint = 200;
};

// The tour's second scene's drag and drop (DemoUiDrag builds it at start,
// under a UI root of its own at RootPosition(), far off the scene's view, in
// root points, one a pixel,
// from the screen's centre, y up): "UI Drag", two grids of kCell cells (one a
// line) that take dropped items, a kItemSize sprite in the first grid's first
// cell, a drop box about the second grid, a kButtonSize button that scales by
// kPushedScale while held, and a hidden hover tip. The sprites are solid
// kItemColour and kButtonColour. They own x 20-170 and x 470-630, y 560-860
// pixels from the top left (640 x 1136), left and right of the player.
struct DataFolderUiDrag
{
    static Vector3f RootPosition() { return Vector3f(5000.0f, 5000.0f, 0.0f); }
    // x 20-80, y 570-630; the second grid's first cell x 480-540.
    static Vector3f FirstGridPosition() { return Vector3f(-270.0f, -32.0f, 0.0f); }
    static Vector3f SecondGridPosition() { return Vector3f(190.0f, -32.0f, 0.0f); }
    static constexpr int kCell = 80;
    static constexpr int kItemSize = 60;
    // Centre x, y about the second grid and width, height: x 475-625, y 565-855.
    static constexpr float kDropBox[4] = {40.0f, -110.0f, 150.0f, 290.0f};
    // x 55-135, y 740-820 at rest.
    static Vector3f ButtonPosition() { return Vector3f(-225.0f, -212.0f, 0.0f); }
    static constexpr int kButtonSize = 80;
    static constexpr float kPushedScale = 1.05f;
    static constexpr uint8_t kItemColour[3] = {230, 60, 40};
    static constexpr uint8_t kButtonColour[3] = {40, 200, 90};
    // The text entry, a label of kEntrySize about EntryPosition(): x 25-165, y 828-856.
    static Vector3f EntryPosition() { return Vector3f(-225.0f, -274.0f, 0.0f); }
    static constexpr int kEntrySize[2] = {140, 28};
};

struct DataFolderTouchCube
{
    static Vector3f Position() { return Vector3f(-1.3f, 2.6f, 6.0f); }
    static constexpr float kSize = 0.5f;
};

// The first scene's sensor objects (with the demo's scripts), each in sky of
// its own (pixels from the top left of 640 x 1136): "WebCam Quad", a flat box
// of QuadSize() at QuadPosition() (about x 531-609, y 295-355, right of the
// "Qorta" text mesh), whose DemoWebCamQuad shows the first camera's
// WebCamTexture (the sensor script's colour bars in scripts/run-demo.sh), and
// "Gyro Cube", a cube of side kGyroCubeSize at GyroCubePosition() (about
// x 205-290, y 10-100 as it turns, between the "Qorta GUI" label and the
// turning cube) that DemoGyroCube turns to the gyroscope's attitude. Both use
// "Unlit/Tinted Texture" over white.
struct DataFolderSensorDemo
{
    static Vector3f QuadPosition() { return Vector3f(1.5126f, 1.482f, 6.0f); }
    static Vector3f QuadSize() { return Vector3f(0.48f, 0.36f, 0.02f); }
    static Vector3f GyroCubePosition() { return Vector3f(-0.4513f, 3.12f, 6.0f); }
    static constexpr float kGyroCubeSize = 0.28f;
};

// The first scene's procedural quad (with the demo's scripts): "Procedural
// Quad", a flat quad on DataFolderCubeView::kQuadLayer facing the main camera
// whose ProceduralMaterial "Procedural Checker" (shader "Unlit/Texture") is
// generated at load from the builder's archive "Procedural Checker Archive":
// one package of the kit's writer, a checker of inputs "colorA" and "colorB"
// with kCells x kCells cells over a 2^kSizeLog2 square ("$outputsize"), one
// RAW RGBA output, point-filtered. Side and place give one texel a pixel: it
// owns x 456-488, y 158-190 pixels from the top left (640 x 1136), in the sky
// between the turning cube, the triangle and the "Qorta" text mesh.
// DemoProceduralQuad sets "colorB" to kSwappedB at the engine's frame
// kSwapFrame and rebuilds at once. Colours are 8-bit, opaque.
struct DataFolderProceduralQuad
{
    static constexpr int kSizeLog2 = 5;
    static constexpr int kSize = 1 << kSizeLog2;
    static constexpr int kCells = 4;
    static constexpr int kLeft = 456, kTop = 158; // pixels from the top left
    static constexpr float kDepth = 6.0f;
    static constexpr uint8_t kColorA[3] = {255, 204, 51};
    static constexpr uint8_t kColorB[3] = {26, 51, 204};
    static constexpr uint8_t kSwappedB[3] = {230, 26, 77};
    static constexpr int kSwapFrame = 15;
    static constexpr uint32_t kOutputUID = 100;
    // World units a pixel at kDepth under the main camera (60 degrees over 1136 rows).
    static float UnitsPerPixel() { return 2.0f * kDepth * 0.57735027f / 1136.0f; }
    static Vector3f Center()
    {
        const float u = UnitsPerPixel();
        return Vector3f((kLeft + kSize * 0.5f - 320.0f) * u, (568.0f - kTop - kSize * 0.5f) * u, kDepth);
    }
    static float Side() { return kSize * UnitsPerPixel(); }
};

// The title scene's primitive sphere (with the demo's scripts): "Sphere
// Ledge", the demo cube's mesh scaled to LedgeScale() at LedgePosition() in
// the white "Diffuse" material, with a triangle mesh collider over it and
// DemoPrimitiveSphere, which at start makes a sphere with
// GameObject.CreatePrimitive (the default diffuse material), scales it to
// kDiameter and lets it fall from kDrop above the ledge's top, where it comes
// to rest. Seen from below, between the touch cube and the turning cube and
// under the gyroscope cube: about x 185-272, y 110-200 from the top left
// (640 x 1136).
struct DataFolderPrimitiveSphere
{
    static Vector3f LedgePosition() { return Vector3f(-0.56f, 2.305f, 6.0f); }
    static Vector3f LedgeScale() { return Vector3f(0.5f, 0.03f, 0.16f); }
    static constexpr float kDiameter = 0.34f; // the script's Diameter
    static constexpr float kDrop = 0.12f;     // the script's Drop
    static float LedgeTop() { return LedgePosition().y + LedgeScale().y * 0.5f; }
    static Vector3f RestingCenter()
    {
        return Vector3f(LedgePosition().x, LedgeTop() + kDiameter * 0.5f, LedgePosition().z);
    }
};

// The first scene's UI (with the game's and the demo's scripts): "UI Root" on
// kLayer at RootPosition(), behind the main camera, which leaves kLayer out.
// Its UIScreenRoot (virtual height the screen's within 320..1536) scales it by
// 2 / screen height, so that below it one unit is one screen pixel seen by
// "UI Camera" (its child at the root's centre, orthographic of size 1, depth 1,
// clearing depth only, drawing kLayer alone, looking along +z): root point
// (x, y) lands on screen pixel (width / 2 + x, height / 2 - y) from the top
// left. The root's DemoUiPanel makes at start the panel at PanelPosition()
// (root space), clipping softly at the centre kClipX, kClipY, kClipWidth x kClipHeight, with
// kFeather on both axes, and in it a nine-slice sprite widget of kSpriteWidth x
// kSpriteHeight, centre pivot, at SpritePosition() (panel space), showing the
// atlas sprite "Frame": kFrameWidth x kFrameHeight texels at kFrameX, kFrameY
// from the atlas's top left, kBorder texels of border on each side. The atlas
// "UI Atlas" is kAtlasWidth x kAtlasHeight texels Texel(i, j) (j from the
// bottom row), sampled nearest, on a material of "Kit/Unlit Colored"; its
// records also hold a plain 2 x 2 "Dot" at the top left. The panel's right
// edge cuts the widget; the UI lies in the sky between the ground and the wall.
struct DataFolderUiPanel
{
    static constexpr int kLayer = 5;
    static Vector3f RootPosition() { return Vector3f(0.0f, 0.0f, -50.0f); }
    static constexpr int kHeightFloor = 320;
    static constexpr int kHeightCeiling = 1536;
    static Vector3f PanelPosition() { return Vector3f(120.0f, -300.0f, 0.0f); }
    static constexpr float kClipX = 0.5f;
    static constexpr float kClipY = 0.0f;
    static constexpr float kClipWidth = 240.0f;
    static constexpr float kClipHeight = 64.0f;
    static constexpr float kFeather = 8.0f;
    static Vector3f SpritePosition() { return Vector3f(90.0f, 0.0f, 0.0f); }
    static constexpr int kSpriteWidth = 84;
    static constexpr int kSpriteHeight = 34;
    static constexpr int kAtlasWidth = 16;
    static constexpr int kAtlasHeight = 8;
    static constexpr int kFrameX = 4;
    static constexpr int kFrameY = 1;
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 7;
    static constexpr int kBorder = 2;
    static void Texel(int i, int j, uint8_t rgba[4])
    {
        rgba[0] = uint8_t(16 + 14 * i);
        rgba[1] = uint8_t(24 + 28 * j);
        rgba[2] = uint8_t(60 + 8 * (i + j));
        rgba[3] = 255;
    }
};

// The first scene's push button below "UI Root" (DemoUiButton builds it at
// start, in root points, one a pixel): a square sprite button whose click
// plays a scale tween from 1 to kGrowTo on the grower, a square sprite
// elsewhere. Their sprites are kSpriteTexels-square cells of the panel's
// atlas (DataFolderUiPanel::Texel), at x and y from the atlas's top.
struct DataFolderUiButton
{
    static Vector3f ButtonPosition() { return Vector3f(255.0f, 308.0f, 0.0f); }
    static constexpr int kButtonSize = 40;
    static Vector3f GrowerPosition() { return Vector3f(-260.0f, 8.0f, 0.0f); }
    static constexpr int kGrowerSize = 24;
    static constexpr float kGrowTo = 2.0f;
    static constexpr float kGrowSeconds = 0.1f;
    static constexpr int kSpriteTexels = 2;
    static constexpr int kIdleX = 0, kIdleY = 0;
    static constexpr int kPushedX = 12, kPushedY = 0;
    static constexpr int kGrowerX = 14, kGrowerY = 4;
};

// The first scene's scrolling panel below "UI Root" (DemoUiScroll builds
// it at start, in root points, one a pixel): "UI Scroll", a soft-clipped view
// of kViewWidth x kViewHeight at ViewPosition() (feather kFeather) whose
// scrollable area (vertical only) holds kRows sprite rows of kRowHeight, the
// first at the view's top; a vertical scroll bar (top to bottom) of
// kBarWidth beside it, as high as the view, whose handle a finger drags; and
// a value bar of kValueSteps steps at kValue (left to right). Every sprite is
// a cell of the panel demo's atlas (DataFolderUiPanel::Texel), x and y from
// the atlas's top: the rows' at (RowTexelX(i), kTexelY), the bar's track and
// handle at kTexelY, the value bar's track and fill at kValueTexelY.
struct DataFolderUiScroll
{
    static Vector3f ViewPosition() { return Vector3f(-265.0f, 108.0f, 0.0f); }
    static constexpr int kViewWidth = 80;
    static constexpr int kViewHeight = 100;
    static constexpr float kFeather = 4.0f;
    static constexpr int kRows = 6;
    static constexpr int kRowHeight = 30;
    static Vector3f BarPosition() { return Vector3f(-210.0f, 108.0f, 0.0f); }
    static constexpr int kBarWidth = 20;
    static Vector3f ValueBarPosition() { return Vector3f(-265.0f, -38.0f, 0.0f); }
    static constexpr int kValueWidth = 80;
    static constexpr int kValueHeight = 12;
    static constexpr int kValueSteps = 5;
    static constexpr float kValue = 0.6f;
    // Sprites of kCell x kCell texels (an odd size would be drawn a texel short).
    static constexpr int kCell = 2;
    static constexpr int kTexelY = 6;
    static constexpr int RowTexelX(int row) { return kCell * row; }
    static constexpr int kTrackTexelX = 12, kHandleTexelX = 14;
    static constexpr int kValueTexelY = 2;
    static constexpr int kValueTrackTexelX = 12, kValueFillTexelX = 14;
};

// The first scene's reveal and tiling widgets below "UI Root" (DemoUiReveal
// builds them at start, in root points, one a pixel, in a panel of their
// own): "UI Reveal", an opaque backdrop of BackdropColour() over
// (kBackdropX0, kBackdropY0)..(kBackdropX1, kBackdropY1); two kSpriteSize
// sprites of the panel demo's atlas cell (kCellX, kCellY from the top,
// kCellTexels a side; DataFolderUiPanel::Texel), one swept open about its
// centre to kSweepAmount (not reversed: from the top centre towards the
// left), one revealed from the left to kStripAmount; a kTileWidth x
// kTileHeight widget repeating a kTileTexels-square texture (TileTexel); and
// a kPictureWidth x kPictureHeight widget of a generated kPictureTexelsWide x
// kPictureTexelsHigh texture (PictureTexel), whose odd size leaves one
// stretched texel off its right and top. Generated textures are sampled
// nearest; texel (i, j) counts j from the bottom row.
struct DataFolderUiReveal
{
    static constexpr int kBackdropX0 = -300, kBackdropY0 = -262, kBackdropX1 = 0, kBackdropY1 = -60;
    static void BackdropColour(uint8_t rgba[4])
    {
        rgba[0] = 30;
        rgba[1] = 34;
        rgba[2] = 38;
        rgba[3] = 255;
    }
    static constexpr int kCellX = 0, kCellY = 0, kCellTexels = 8;
    static constexpr int kSpriteSize = 80;
    static Vector3f SweepPosition() { return Vector3f(-250.0f, -110.0f, 0.0f); }
    static constexpr float kSweepAmount = 0.375f;
    static Vector3f StripPosition() { return Vector3f(-130.0f, -110.0f, 0.0f); }
    static constexpr float kStripAmount = 0.25f;
    static Vector3f TilePosition() { return Vector3f(-250.0f, -210.0f, 0.0f); }
    static constexpr int kTileWidth = 40, kTileHeight = 20, kTileTexels = 4;
    static void TileTexel(int i, int j, uint8_t rgba[4])
    {
        rgba[0] = uint8_t(220 - 40 * i);
        rgba[1] = uint8_t(70 + 45 * j);
        rgba[2] = uint8_t(100 + 25 * (i + j));
        rgba[3] = 255;
    }
    static Vector3f PicturePosition() { return Vector3f(-130.0f, -210.0f, 0.0f); }
    static constexpr int kPictureWidth = 50, kPictureHeight = 30;
    static constexpr int kPictureTexelsWide = 5, kPictureTexelsHigh = 3;
    static void PictureTexel(int i, int j, uint8_t rgba[4])
    {
        rgba[0] = uint8_t(60 + 40 * i);
        rgba[1] = uint8_t(230 - 70 * j);
        rgba[2] = uint8_t(90 + 30 * i + 20 * j);
        rgba[3] = 255;
    }
};

// The first scene's lists below "UI Root" (DemoUiLists builds them at start,
// in root points, one a pixel): "UI Lists", an unclipped panel holding a
// GridLayout at GridPosition() of kGridSprites square sprites of kSpriteSize
// in cells of kGridCell, kPerLine a line, pivot centre; a TableLayout at
// TablePosition() of the labels kLabelTexts in the built-in font at
// kLabelSize, one row, kLabelGap apart; and kToggles radio ToggleControls of
// kToggleSize (group 1, the first on) from TogglePosition(), kToggleSpacing
// apart along x, each with a check mark of kMarkSize that fades in 0.15 s.
// Every sprite is a kCell-texel cell of the panel demo's atlas
// (DataFolderUiPanel::Texel), x and y from the atlas's top: the grid's at
// (GridTexelX(i), kGridTexelY), the toggles' box and mark at their own cells.
// The lists own x 355-516, y 430-670 pixels from the top left (640 x 1136);
// the quads right of them start at x 527.
struct DataFolderUiLists
{
    static Vector3f GridPosition() { return Vector3f(100.0f, 80.0f, 0.0f); }
    static constexpr int kGridSprites = 5;
    static constexpr int kPerLine = 2;
    static constexpr int kGridCell = 40;
    static constexpr int kSpriteSize = 24;
    static Vector3f TablePosition() { return Vector3f(40.0f, -20.0f, 0.0f); }
    static constexpr int kLabelSize = 16;
    static constexpr int kLabelGap = 4;
    static constexpr const char* kLabelTexts[3] = {"A", "Lists", "Tables"};
    static Vector3f TogglePosition() { return Vector3f(60.0f, -80.0f, 0.0f); }
    static constexpr int kToggles = 3;
    static constexpr int kToggleSpacing = 60;
    static constexpr int kToggleSize = 30;
    static constexpr int kMarkSize = 16;
    static constexpr float kMarkSeconds = 0.15f;
    static constexpr int kCell = 2;
    static constexpr int kGridTexelY = 0;
    static constexpr int GridTexelX(int i) { return kCell * i; }
    static constexpr int kBoxTexelX = 0, kBoxTexelY = 6;
    static constexpr int kMarkTexelX = 14, kMarkTexelY = 0;
    // Where the grid's formula puts sprite i: cell (i % kPerLine, i / kPerLine)
    // shifted so that the block's centre sits on the grid's origin.
    static Vector3f CellCentre(int i)
    {
        const int lines = (kGridSprites - 1) / kPerLine;
        const float dx = (kPerLine - 1) * kGridCell * 0.5f, dy = -lines * kGridCell * 0.5f;
        return Vector3f(GridPosition().x + kGridCell * float(i % kPerLine) - dx,
                        GridPosition().y - kGridCell * float(i / kPerLine) - dy, 0.0f);
    }
    static Vector3f ToggleCentre(int i)
    {
        return Vector3f(TogglePosition().x + kToggleSpacing * float(i), TogglePosition().y, 0.0f);
    }
};

// The UI root's labels (with the demo's scripts): "UI Labels", a child of "UI
// Root" at the root's origin, whose DemoUiLabels makes at start an unclipped
// panel on it and two labels, both in root units (one a screen pixel):
// - kBitmapText in the bitmap font "DejaVu Sans Bitmap": the fixture writer's
//   DejaVu Sans at kBitmapSize pixels (its coverage atlas as the alpha of white
//   texels, on a material of "Kit/Unlit Colored", one atlas sprite covering it),
//   top-left pivot at BitmapTopLeft(), growing with its text, in BitmapColour();
// - kDynamicText in the built-in font ("Arial", DejaVu Sans) at kDynamicSize
//   pixels, kDynamicWidth wide with its top-centre pivot at DynamicTop() (so its
//   lines are centred), growing in height, in white; the colour code turns
//   part of its second line into kDynamicCodeColour.
struct DataFolderUiLabels
{
    static constexpr const char* kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBitmapText = "Qorta";
    static constexpr int kBitmapSize = 32;
    static Vector3f BitmapTopLeft() { return Vector3f(-145.0f, -270.0f, 0.0f); }
    static ColorRGBAf BitmapColour() { return ColorRGBAf(1.0f, 96.0f / 255.0f, 32.0f / 255.0f, 1.0f); }
    static constexpr const char* kDynamicText = "Labels wrap in [ffd040]two lines[-]";
    static constexpr int kDynamicSize = 16;
    static constexpr int kDynamicWidth = 150;
    static Vector3f DynamicTop() { return Vector3f(70.0f, -270.0f, 0.0f); }
    static constexpr uint32_t kDynamicCodeColour = 0xffd040;
};

// The first scene's particle collision probe (DataFolderOptions::
// particleCollisionProbe), far below the demo's view: "Collision Spray", a
// particle system at Position() that sprays straight down in world space at
// kSpeed, kRate particles a second, with world collision and collision
// messages on, over "Collision Spray Floor", a box collider of FloorSize()
// whose top lies kDrop below the spray. Both carry DemoParticleCollisionProbe,
// which counts the "OnParticleCollision" messages it hears by their
// argument's name and logs "DemoParticleCollisionProbe <own name> heard <n>
// from <argument's name>" for each at frame kReportFrame. With the breaker
// the spray also carries DemoParticleCollisionBreaker, which destroys the
// spray's game object at once on its first collision message and logs
// "DemoParticleCollisionBreaker destroyed Collision Spray".
struct DataFolderParticleCollisionProbe
{
    static Vector3f Position() { return Vector3f(-500.0f, -500.0f, -500.0f); }
    static Vector3f FloorSize() { return Vector3f(4.0f, 0.2f, 4.0f); }
    static constexpr float kDrop = 0.5f;
    static constexpr float kSpeed = 5.0f;
    static constexpr float kRate = 200.0f;
    static constexpr int kReportFrame = 20;
};

// The first scene's touchable object (DataFolderOptions::mouseTarget): "Mouse
// Target" at Position(), straight ahead of "Main Camera" in the middle of its
// view, with a 2D box collider of side kSize and the demo's DemoMouseTarget,
// which logs "DemoMouseTarget heard <message>" for the press and the releases
// and throws from its release. Nothing draws it.
struct DataFolderMouseTarget
{
    static Vector3f Position() { return Vector3f(0.0f, 0.0f, 4.0f); }
    static constexpr float kSize = 2.0f;
};

// The first scene's "Line": a world-space LineRenderer from Start() to End(),
// kWidth wide at both ends, stored red, drawn with the unlit "Unlit/Vertex
// Color" material "Line" (its vertices' colour as it is). It lies behind the
// demo cube, whose front face hides its middle from "Main Camera".
struct DataFolderDemoLine
{
    static Vector3f Start() { return Vector3f(-1.25f, 0.9f, 5.0f); }
    static Vector3f End() { return Vector3f(1.25f, 0.9f, 5.0f); }
    static constexpr float kWidth = 0.1f;
};

// The game's start-up scene ("mainData", with --game): "Configuration" (the
// configuration holder, active configuration named as the keys' name), "Variants"
// (one variant: the keys' identifier, playing kPlayScene with the creature
// prefix kCreaturePrefix, the default language left to English), "Language"
// (the language selection), "Language Fonts" (kit fonts over the built-in font:
// kLatinFont regular, kCyrillicFont bold), "Fonts" (the font table:
// kFontLanguages[0] in kLatinFont, kFontLanguages[1] in kCyrillicFont), "Remote
// Data", "Ads" and "Saves" (the game's long-lived controllers), "Startup
// Loader" and "Main Camera". The build's second scene is the play field
// (DataFolderPlayField) with "Main Camera" and kPlayFieldRoot.
struct DataFolderGameStartup
{
    static constexpr const char* kPlayScene = "PlayField";
    static constexpr const char* kPlayFieldRoot = "Play Field";
    static constexpr const char* kCreaturePrefix = "meadow";
    static constexpr const char* kLatinFont = "Latin Font";
    static constexpr const char* kCyrillicFont = "Cyrillic Font";
    static constexpr const char* kFontLanguages[2] = {"English", "Russian"};
};

// The game's texts: "GameTexts", a UTF-8 CSV table (with a byte-order mark)
// among the first scene's shared assets, which the variant record names. A
// row a key the game looks up, a column a language (kLanguages).
struct DataFolderGameTexts
{
    static constexpr const char* kAssetName = "GameTexts";
    static constexpr const char* kLanguages[2] = {"English", "Russian"};
    struct Row
    {
        const char* key;
        const char* english;
        const char* russian;
    };
    static const std::vector<Row>& Rows();
    // The text of the key in the language's column (the key itself when the table has none).
    static std::string TextOf(const std::string& key, int language);
    static std::string Csv();
};

// The play field ("level0" of a --game build), in wake-up order: "Field Root"
// (the screen root at a fixed virtual height of kVirtualHeight, so a field
// unit is screen height / kVirtualHeight pixels) with "Field Camera" (its
// camera clears to Background() and probes 2D colliders) and "Field" (the
// panel), whose children are the pooled creatures "Creature 1".. (off
// until spawned, each with its sprite, move tween, tap relay and BoxCollider2D)
// and "Catcher" (role 1, no collider: it is never tapped); then
// "Field Atlas", "Saves", "Director", "Spawner", "Celebration" and "Catching".
// Every creature roams in FieldMin()..FieldMax() (field units, the root's
// origin at the screen's centre) and spawns in DataFolderOptions::playField's
// box; their number, their looks and the catcher's box are the options' too. The atlas (in "sharedassets1.assets")
// holds one flat-coloured sprite of kSpriteSize texels for every look 0..kLooks-1
// of the variant's prefix and every state, named as the creatures ask for them
// (SpriteName), in Colour(look, state); state kStill is the still picture.
struct DataFolderPlayField
{
    static constexpr int kVirtualHeight = 720;
    static constexpr int kLayer = 8;
    static constexpr int kLooks = 4;
    static constexpr int kStates = 5;
    static constexpr int kStill = kStates;
    static constexpr int kSpriteSize = 48;
    // Atlas cells, each filled with its sprite's colour round the sprite.
    static constexpr int kCell = 64;
    static constexpr int kCellsPerRow = 8;
    static constexpr int kAtlasWidth = 512;
    // Each state has kFrames frames, which a flipbook on the creature shows in
    // turn at the state's rate; the still picture has one. A look's cells
    // are its states' frames in order, then its still picture.
    static constexpr int kFrames = 2;
    static constexpr int kCellsPerLook = kStates * kFrames + 1;
    static constexpr int kCreatureCells = kLooks * kCellsPerLook;
    // The creatures' cells fill the upper kCreatureRows * kCell rows; the
    // screens' sprites (DataFolderPlayFieldScreens) sit below them.
    static constexpr int kCreatureRows = (kCreatureCells + kCellsPerRow - 1) / kCellsPerRow;
    static constexpr int kAtlasHeight = 512;
    static constexpr const char* kStateSuffixes[kStates] = {"idle", "walk", "run", "held", "pop"};
    static Vector3f FieldMin() { return Vector3f(-150.0f, -250.0f, 0.0f); }
    static Vector3f FieldMax() { return Vector3f(150.0f, 250.0f, 0.0f); }
    static ColorRGBAf Background() { return ColorRGBAf(0.1f, 0.3f, 0.15f, 1.0f); }
    // The catcher's colours: its silhouette while a stage-up is celebrated,
    // and the lit colour a tween of kRevealSeconds brings back after it.
    static ColorRGBAf LitColour() { return ColorRGBAf(1.0f, 0.9f, 0.6f, 1.0f); }
    static ColorRGBAf ShadowColour() { return ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr float kRevealSeconds = 0.5f;
    // "meadow_2_walk_1" (the first frame), "meadow_2_walk_2"; the still picture "meadow_2_still".
    static std::string SpriteName(int look, int state) { return FrameName(look, state, 0); }
    static std::string FrameName(int look, int state, int frame)
    {
        const std::string stem = std::string(DataFolderGameStartup::kCreaturePrefix) + "_" + std::to_string(look) + "_";
        return state == kStill ? stem + "still" : stem + kStateSuffixes[state] + "_" + std::to_string(frame + 1);
    }
    // The cell's look, state and frame.
    static void CellSprite(int cell, int& look, int& state, int& frame)
    {
        look = cell / kCellsPerLook;
        const int at = cell % kCellsPerLook;
        state = at / kFrames;
        frame = state == kStill ? 0 : at % kFrames;
    }
    static void Colour(int look, int state, uint8_t rgba[4]) { FrameColour(look, state, 0, rgba); }
    // A later frame is kFrameShade a channel lighter.
    static constexpr int kFrameShade = 24;
    static void FrameColour(int look, int state, int frame, uint8_t rgba[4])
    {
        const int shade = kFrameShade * frame;
        rgba[0] = uint8_t(std::min(255, 60 + 60 * look + shade));
        rgba[1] = uint8_t(std::min(255, 30 + 45 * state + shade));
        rgba[2] = uint8_t(std::min(255, 230 - 30 * state - 20 * look + shade));
        rgba[3] = 255;
    }
};

// The play field's screens, below "Field Root" in their own panel "Screens"
// after the field's objects: "Progress Label" (points/needed in the built-in
// font at kLabelSize) over its bar, "Bonus Gauge" (its bar, fill tween,
// pulse, glow, hint and bonus marker), "Ad Notice" (loading and failed
// notices), the menu row ("Menu" and its buttons), "Settings", "Message
// Popup", "Stage Info" (its window and pager buttons), "Cross Promo" (its
// strip of featured cards, the tab template, the one-application and grid
// pages, the toggle and paging buttons) and, unless the options leave it out,
// "Stories": the introduction's two pages kStoryPages (layouts 1 and 2, texts
// kStoryTextKeys), each page's window taking the taps that turn it; then
// "Bonus Mode". Every
// sprite widget of the screens shows its sprite from the field's atlas at the
// place, size and depth Widgets() gives it; the labels store their font,
// size and text and draw in front of the sprites. The panel draws after the
// field's.
struct DataFolderPlayFieldScreens
{
    // A widget's sprite and place: its object, the atlas sprite it shows
    // (stretched to the widget's size, in field units), its local position,
    // its depth in the screens' panel (labels draw at kLabelDepth, in front of
    // every sprite) and its colour's alpha as stored.
    struct Widget
    {
        const char* object;
        const char* sprite;
        float x, y, width, height;
        int depth;
        float alpha;
    };
    static constexpr int kLabelDepth = 10;
    // A promotion card's side; the featured strip and the category tabs lie on
    // grids of cells this size.
    static constexpr float kCardSize = 64.0f;
    // Below the creatures' cells, kSpriteCell texels square each, kSpriteCellsPerRow
    // a row; a sprite is its cell, filled with SpriteColour inside an outline
    // of kOutline texels in OutlineColour.
    static constexpr int kSpriteCell = 32;
    static constexpr int kSpriteCellsPerRow = 16;
    static constexpr int kOutline = 1;
    // Every screen sprite by name, in cell order.
    static const std::vector<std::string>& SpriteNames();
    // The sprite's cell index, or -1.
    static int SpriteIndex(const std::string& sprite);
    static void SpriteColour(int index, uint8_t rgba[4])
    {
        rgba[0] = uint8_t(40 + (index * 67) % 200);
        rgba[1] = uint8_t(40 + (index * 131 + 90) % 200);
        rgba[2] = uint8_t(40 + (index * 29 + 170) % 200);
        rgba[3] = 255;
    }
    static void OutlineColour(uint8_t rgba[4])
    {
        rgba[0] = rgba[1] = rgba[2] = 20;
        rgba[3] = 255;
    }
    // Every widget of the screens that shows a sprite of its own (the
    // promotion cards' faces share "promo_card", their badges "promo_badge").
    static const std::vector<Widget>& Widgets();
    static const Widget& WidgetOf(const std::string& object);

    // The finish handlers the screens' tweens store: the script class of the
    // tween's target and the method a finished tween calls on it by name.
    struct StoredHandler
    {
        const char* script;
        const char* method;
    };
    static constexpr StoredHandler kLoadingFadeFinished = {"AdNoticeOverlay", "OnLoadingTweenFinished"};
    static constexpr StoredHandler kPromoOpenFinished = {"CrossPromoController", "OnOpenFinished"};

    static constexpr const char* kProgressLabel = "Progress Label";
    // The progress label's place, and its value bar's above it (filling left to right).
    static Vector3f ProgressAt() { return Vector3f(-100.0f, -285.0f, 0.0f); }
    static Vector3f ProgressBarAt() { return Vector3f(0.0f, 30.0f, 0.0f); }
    static constexpr int kLabelSize = 32;
    static constexpr const char* kStoryPages[2] = {"Story Page 1", "Story Page 2"};
    static constexpr const char* kStoryTextKeys[2] = {"Intro1", "Intro2"};
    // Each page's picture: a texture of kStoryPictureTexelsWide x
    // kStoryPictureTexelsHigh texels (StoryPictureTexel, sampled nearest) in
    // the resources under "Story/" + kStoryPictures[page], shown by the
    // layout's texture widget of kStoryPictureWidth x kStoryPictureHeight at
    // StoryPictureAt() in the page, below its button's label and inside the
    // window's outline.
    static constexpr const char* kStoryPictures[2] = {"intro_1", "intro_2"};
    static constexpr int kStoryPictureTexelsWide = 8, kStoryPictureTexelsHigh = 6;
    static constexpr int kStoryPictureWidth = 80, kStoryPictureHeight = 48;
    static Vector3f StoryPictureAt() { return Vector3f(0.0f, -90.0f, 0.0f); }
    static void StoryPictureTexel(int page, int i, int j, uint8_t rgba[4])
    {
        rgba[0] = uint8_t(200 - 60 * page);
        rgba[1] = uint8_t(40 + 25 * i);
        rgba[2] = uint8_t(60 + 30 * j + 40 * page);
        rgba[3] = 255;
    }
    // The story's extra reading time on each page, after the text's own.
    static constexpr float kStoryReadSeconds = 0.5f;
};

// The play field's sounds: "Audio" (a root object with the listener and the
// audio controller, which gives itself its two sources) and "Sounds" (the
// clip library), a clip by each name the game's scripts play, stored in
// "sharedassets1.assets" as mono 16-bit WAV: a sine of its frequency at kPeak
// falling linearly to silence over its length.
struct DataFolderPlayFieldSounds
{
    struct Clip
    {
        const char* name;
        double frequency;
        float seconds;
    };
    static constexpr Clip kClips[] = {{"tap", 880.0, 0.12f},
                                      {"progress", 660.0, 0.15f},
                                      {"stage", 523.25, 0.6f},
                                      {"stage_panel", 392.0, 0.2f},
                                      {"stage_page", 587.33, 0.1f}};
    static constexpr float kPeak = 0.5f;
    static constexpr int kSampleRate = 44100;
    // The clip's samples as the builder stores them (before 16-bit rounding).
    static std::vector<float> Samples(const Clip& clip);
};

// The configuration's name in a --game build unless the command line names it.
constexpr const char* kGameConfigName = "demo";
// Its web page (the menu's and the settings' button) unless the command line sets one.
constexpr const char* kGameWebPageUrl = "https://qorta.example/game";

// The scenes of a --game build in build order.
const std::vector<std::string>& DataFolderGameScenePaths();
// The plug-in test build's scenes: the menu, then the five test screens.
const std::vector<std::string>& DataFolderPluginScenePaths();

// Needs the engine's classes registered (RegisterClassesForDataBuilding or
// the player's own start-up). Creates the folder; false with a reason when a
// file cannot be written.
bool WriteDataFolder(const std::string& dataFolder, const DataFolderOptions& options, std::string& error);

// The digest beside an assembly in "Managed" ("<file>.digest"), by which the
// player refuses a damaged one; the builder records one for every assembly it
// copies, and a test that puts another assembly in its place records it anew.
bool WriteAssemblyDigest(const std::string& assemblyPath, std::string& error);

// A shader text with an "!!GLES3" twin beside each "!!GLES" sub-program: the
// same GLSL in the 3.00 dialect, for the OpenGL ES 3.0 device. A sub-program
// text ends at its first quote (texts have no escapes), then its brace.
std::string WithGles3Programs(const std::string& text);

// The built-in shaders that carry hand-written Metal twins ("metal_vs" and
// "metal_fs" sub-programs beside their GLSL), by name, with their texts.
std::vector<std::pair<std::string, std::string>> ShadersWithMetalTwins();

// The particle material the demo fountain draws with: the alpha-blended
// texture-times-vertex-colour shader (its text only: the player parses it
// when it loads), the DataFolderParticleGlow texture and the material naming
// both. Null members when their classes are not registered.
struct DataFolderParticleMaterial
{
    Shader* shader = nullptr;
    Texture2D* texture = nullptr;
    Qorta::Material* material = nullptr;
};
DataFolderParticleMaterial NewDataFolderParticleMaterial();

// Gives system the demo fountain's settings: looping, rate 50, speed 2,
// lifetime 2, size 0.3, gravity x 0.3, a 25-degree cone, yellow to
// transparent red and size 1 to 0.3 over the lifetime, bouncing at half
// speed on the plane of floor.
void SetDemoFountainSettings(ParticleSystem& system, Transform* floor);
// The firework's rocket (a burst of three at the start of every second, each
// dying at the top of its rise) and its sparks (six at every rocket's death,
// world collision on the physics world).
void SetDemoFireworkSettings(ParticleSystem& rockets, ParticleSystem& sparks);

// Gives the demo's bent strip (a GameObject with the children "Strip Bone 0"
// and "Strip Bone 1") its Animator: a generic avatar of the hierarchy, the
// straight and bent clips and the controller of tools/writers/BentStripAnimator.h.
// The new assets are appended to `assets`; null when no Animator could be added.
Animator* AddBentStripAnimator(Qorta::GameObject& strip, std::vector<Object*>& assets);

// Registers the engine's classes in a process that only writes data.
void RegisterClassesForDataBuilding();
// Undoes it, so that a test process can register them again.
void UnregisterClassesForDataBuilding();

// The script fields the builder stores after the own fields of the prefab's
// TolqDefaults and of the first scene's BrenwickOldDefaults, in the engine's
// script-field stored form.
std::string SaveDefaultsStoredFields(const DataFolderOptions::SaveDefaults& defaults);
std::string LegacySaveDefaultsStoredFields(const std::string& password);
// The keys as the game's XML form of AppConfig.
std::string AppConfigXml(const DataFolderOptions::AppConfigKeys& keys);

// The built-in game data the builder writes: version 1, both ad networks
// weighted 1, no timed ads, one promoted application of every placement
// (Featured, Listed, Paged, Spotlight) and a category tab of each layout
// ("games" 0, "apps" 1), as the game's XML form of GameData.
std::string DefaultGameDataXml();

// The scenes in build order as the build settings list them.
const std::vector<std::string>& DataFolderScenePaths();
