// Acceleration events, device motion, controllers, the location service and
// the compass as scripts read them, over the engine's sensor records and a
// stand-in for the shell's sensor services.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class SensorTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetSensors();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseSensorShell(int joysticks);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void PushAcceleration(float x, float y, float z, double timestamp);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void NextInputFrame();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetDeviceMotion(float rate, float gravity, float attitudeZ, float attitudeW);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetLocationStatus(int status);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void LastLocationRequest(out float accuracy, out float distance, out int starts);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StoreTestLocation(double timestamp, float latitude, float longitude);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StoreTestHeading(float magnetic, float trueHeading, double timestamp);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseShellKeyboardAndMovies();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DropShellKeyboardAndMovies();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastKeyboardRequest();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FinishKeyboard();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastMovieRequest();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseShellAds();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DropShellAds();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastBannerRequest();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseAdEvents(bool clicked, bool bannerLoaded, bool interstitialLoaded);
    }

    public class SensorApiTests
    {
        [SetUp]
        public void Fresh() { SensorTestCalls.ResetSensors(); }

        [TearDown]
        public void Clear() { SensorTestCalls.ResetSensors(); }

        static string Raised(Action call)
        {
            try { call(); return "none"; }
            catch (QortaException e) { return e.Message; }
        }

        [Test]
        public void AccelerationEventsOfTheFrameReachBothForms()
        {
            SensorTestCalls.PushAcceleration(0.5f, 0.25f, -1f, 3.0);
            SensorTestCalls.PushAcceleration(1f, 2f, 3f, 3.5);
            Assert.AreEqual(2, Input.accelerationEventCount);
            AccelerationEvent[] events = Input.accelerationEvents;
            Assert.AreEqual(new Vector3(0.5f, 0.25f, -1f), events[0].acceleration);
            Assert.AreEqual(0f, events[0].deltaTime);
            Assert.AreEqual(0.5f, events[1].deltaTime);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), Input.acceleration);
            iPhoneAccelerationEvent old = iPhoneInput.GetAccelerationEvent(1);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), old.acceleration);
            Assert.AreEqual(0.5f, old.timeDelta);
            Assert.AreEqual(2, iPhoneInput.accelerationEvents.Length);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), iPhoneInput.acceleration);
        }

        [Test]
        public void AnEventIndexOutsideTheFrameIsAnErrorAndAZeroRecord()
        {
            SensorTestCalls.PushAcceleration(1f, 1f, 1f, 1.0);
            foreach (int index in new[] { -1, 1, int.MaxValue })
            {
                Assert.AreEqual("Index out of bounds.", Raised(() => Input.GetAccelerationEvent(index)), "index " + index);
                Assert.AreEqual("Index out of bounds.", Raised(() => iPhoneInput.GetAccelerationEvent(index)), "index " + index);
            }
            SensorTestCalls.NextInputFrame();
            Assert.AreEqual(1, Input.accelerationEventCount, "kept until the next frame's first sample");
            SensorTestCalls.PushAcceleration(2f, 2f, 2f, 1.25);
            Assert.AreEqual(1, Input.accelerationEventCount);
            Assert.AreEqual(0.25f, Input.GetAccelerationEvent(0).deltaTime);
        }

        [Test]
        public void TheGyroscopeReadsTheStoredDeviceMotion()
        {
            Gyroscope gyro = Input.gyroscope;
            Assert.AreSame(gyro, Input.gyroscope);
            Assert.AreEqual(new Quaternion(0f, 0f, 0f, 1f), gyro.attitude, "program-start attitude");
            SensorTestCalls.SetDeviceMotion(2f, -1f, 0.6f, 0.8f);
            Assert.AreEqual(new Vector3(2f, 0f, 0f), gyro.rotationRate);
            Assert.AreEqual(new Vector3(0f, 2f, 0f), gyro.rotationRateUnbiased);
            Assert.AreEqual(new Vector3(0f, -1f, 0f), gyro.gravity);
            Assert.AreEqual(new Vector3(0f, 0f, 2f), gyro.userAcceleration);
            Assert.AreEqual(new Quaternion(0f, 0f, 0.6f, 0.8f), gyro.attitude);
            Assert.IsFalse(gyro.enabled, "no shell gyroscope");
            Assert.IsFalse(Input.isGyroAvailable);
            Assert.AreEqual(0f, gyro.updateInterval);
        }

        [Test]
        public void ControllersAndCompensationComeFromTheShell()
        {
            Assert.AreEqual(0, Input.GetJoystickNames().Length, "no shell: no controllers");
            Assert.IsFalse(Input.compensateSensors);
            SensorTestCalls.UseSensorShell(2);
            CollectionAssert.AreEqual(new[] { "[basic,wired] joystick 1 by Test", "[basic,wired] joystick 2 by Test" },
                                      Input.GetJoystickNames());
            Assert.IsTrue(Input.compensateSensors);
            Input.compensateSensors = false;
            Assert.IsFalse(Input.compensateSensors);
        }

        [Test]
        public void TheLocationServiceStartsWithItsDefaultsAndReadsTheLastRecord()
        {
            SensorTestCalls.UseSensorShell(0);
            LocationService location = Input.location;
            Assert.AreSame(location, Input.location);
            Assert.AreEqual(LocationServiceStatus.Stopped, location.status);
            Assert.AreEqual(0f, location.lastData.latitude, "before any location (after a console line)");
            location.StartDefault();
            float accuracy, distance;
            int starts;
            SensorTestCalls.LastLocationRequest(out accuracy, out distance, out starts);
            Assert.AreEqual(new[] { 10f, 10f, 1f }, new[] { accuracy, distance, (float)starts });
            location.StartWithAccuracy(5f);
            SensorTestCalls.LastLocationRequest(out accuracy, out distance, out starts);
            Assert.AreEqual(new[] { 5f, 10f, 2f }, new[] { accuracy, distance, (float)starts });
            Assert.AreEqual(LocationServiceStatus.Initializing, location.status);

            SensorTestCalls.StoreTestLocation(1.5e9, 52.5f, 13.25f);
            SensorTestCalls.SetLocationStatus(2);
            LocationInfo info = location.lastData;
            Assert.AreEqual(1.5e9, info.timestamp);
            Assert.AreEqual(52.5f, info.latitude);
            Assert.AreEqual(13.25f, info.longitude);
            Assert.AreEqual(30f, info.altitude);
            Assert.AreEqual(5f, info.horizontalAccuracy);
            Assert.AreEqual(8f, info.verticalAccuracy);
            Assert.AreEqual(52.5f, iPhoneInput.lastLocation.latitude);
            Assert.AreEqual(2, iPhoneSettings.locationServiceStatus);
            Assert.IsTrue(iPhoneSettings.locationServiceEnabledByUser);
            iPhoneSettings.StopLocationServiceUpdates();
            Assert.AreEqual(LocationServiceStatus.Stopped, location.status);
            iPhoneSettings.StartLocationServiceUpdates(7f);
            SensorTestCalls.LastLocationRequest(out accuracy, out distance, out starts);
            Assert.AreEqual(new[] { 7f, 10f, 3f }, new[] { accuracy, distance, (float)starts });
        }

        [Test]
        public void TheCompassReadsTheLastHeading()
        {
            SensorTestCalls.UseSensorShell(0);
            Compass compass = Input.compass;
            Assert.AreSame(compass, Input.compass);
            compass.enabled = true;
            Assert.IsTrue(compass.enabled);
            SensorTestCalls.StoreTestHeading(100f, 101f, 42.5);
            Assert.AreEqual(100f, compass.magneticHeading);
            Assert.AreEqual(101f, compass.trueHeading);
            Assert.AreEqual(0f, compass.headingAccuracy);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), compass.rawVector);
            Assert.AreEqual(42.5, compass.timestamp);
        }
    }

    // The keyboard classes and the movie requests over stand-ins for the
    // shell's keyboard and movie player.
    public class KeyboardMovieApiTests
    {
        [SetUp]
        public void UseShell() { SensorTestCalls.UseShellKeyboardAndMovies(); }

        [TearDown]
        public void DropShell() { SensorTestCalls.DropShellKeyboardAndMovies(); }

        [Test]
        public void TheShortFormsOpenWithTheirDefaults()
        {
            TouchScreenKeyboard.Open("abc");
            Assert.AreEqual("0 1000 [] 1", SensorTestCalls.LastKeyboardRequest());
            TouchScreenKeyboard.Open("abc", KeyboardLayoutKind.URL, false, true, true);
            Assert.AreEqual("3 0110 [] 2", SensorTestCalls.LastKeyboardRequest());
            iPhoneKeyboard.Open("abc", KeyboardLayoutKind.NumberPad, true, false, false, true, "pin");
            Assert.AreEqual("4 1001 [pin] 3", SensorTestCalls.LastKeyboardRequest());
            iPhoneKeyboard.Open("abc");
            Assert.AreEqual("0 1000 [] 4", SensorTestCalls.LastKeyboardRequest());
            Assert.IsTrue(TouchScreenKeyboard.isSupported);
        }

        [Test]
        public void AKeyboardReportsTheShellsStateUntilItIsDestroyed()
        {
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("hello", KeyboardLayoutKind.Default, true, false, false, false, "name");
            Assert.AreEqual("hello", keyboard.text);
            Assert.IsTrue(keyboard.active);
            keyboard.text = "world";
            Assert.AreEqual("world", keyboard.text);
            SensorTestCalls.FinishKeyboard();
            Assert.IsTrue(keyboard.done);
            Assert.IsFalse(keyboard.wasCanceled);
            keyboard.active = true;
            Assert.AreEqual("0 1000 [name] 2", SensorTestCalls.LastKeyboardRequest(), "shown again with its options");
            TouchScreenKeyboard.hideInput = true;
            Assert.IsTrue(TouchScreenKeyboard.hideInput);

            iPhoneKeyboard old = iPhoneKeyboard.Open("x");
            Assert.IsTrue(old.active);
            old.active = false;
            Assert.IsFalse(old.active);
            Assert.IsTrue(old.done);
        }

        [Test]
        public void MovieColoursBecomeBytesAndEveryRequestAnswersTrue()
        {
            Assert.IsTrue(Handheld.PlayFullScreenMovie("intro.mp4", new Color(2f, -1f, 0.5f, 1f), MovieControls.CancelOnInput, MovieScaling.Fill));
            Assert.AreEqual("intro.mp4 255 0 128 255 2 3", SensorTestCalls.LastMovieRequest());
            Assert.IsTrue(Handheld.PlayFullScreenMovie("intro.mp4"));
            Assert.AreEqual("intro.mp4 0 0 0 255 0 1", SensorTestCalls.LastMovieRequest());
            iPhoneUtils.PlayMovieURL("http://example.com/a.mp4", new Color(float.NaN, 1f, 0.25f, 1f), 1);
            Assert.AreEqual("http://example.com/a.mp4 0 255 64 255 1 1", SensorTestCalls.LastMovieRequest());
            iPhoneUtils.PlayMovie("b.mp4", new Color(0f, 0f, 0f, 1f));
            Assert.AreEqual("b.mp4 0 0 0 255 0 1", SensorTestCalls.LastMovieRequest());
            SensorTestCalls.DropShellKeyboardAndMovies();
            Assert.IsTrue(Handheld.PlayFullScreenMovie("c.mp4"), "no shell: still true");
        }
    }
}
