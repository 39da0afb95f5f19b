// Stand-in for the utility plug-in: system alerts with button events, the
// in-app web page, rating prompts, image sizes, the photo album (a folder),
// the badge number, the can-open-URL test (a table tests fill) and the
// screenshot routine over the engine's capture. Every call is recorded;
// tests press alert buttons.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using QortaEngine;

namespace UtilityKit
{
    public static class UtilityKitBinding
    {
        public static readonly List<string> calls = new List<string>();
        // URL schemes the system can open, with "://" or without.
        public static readonly HashSet<string> openableSchemes = new HashSet<string>();
        public static string albumFolder = Path.Combine(Path.GetTempPath(), "utility-kit-album");
        public static int badgeCount;
        public static string[] alertButtons;
        // When set, the screenshot routine writes these bytes as its file, as
        // a capture on a device would.
        public static byte[] screenshotBytes;

        // The index and text of the button pressed on the last alert.
        public static event Action<int, string> alertButtonPressed;

        public static void Clear()
        {
            calls.Clear();
            openableSchemes.Clear();
            badgeCount = 0;
            alertButtons = null;
            screenshotBytes = null;
        }

        static void Record(string call) { calls.Add(call); }

        public static bool CanOpenURL(string url)
        {
            Record("CanOpenURL " + url);
            int colon = url.IndexOf(':');
            return colon > 0 && openableSchemes.Contains(url.Substring(0, colon));
        }

        public static void ShowAlert(string title, string message, string[] buttons)
        {
            alertButtons = buttons;
            Record("ShowAlert " + title + " | " + message + " | " + string.Join(",", buttons ?? new string[0]));
        }

        // A test's (or the player's) press on the open alert.
        public static void PressAlertButton(int index)
        {
            string[] buttons = alertButtons;
            alertButtons = null;
            if (buttons == null || index < 0 || index >= buttons.Length)
                return;
            if (alertButtonPressed != null)
                alertButtonPressed(index, buttons[index]);
        }

        // The player's log says which page a device would open.
        public static void ShowWebPage(string url, bool showControls)
        {
            Record("ShowWebPage " + url + " " + showControls);
            Debug.LogMessage("Utility stand-in: the web page " + url + " opens");
        }

        public static void AskForReview(int launchCount, float hoursBetween, string title, string message, string storeUrl)
        {
            Record("AskForReview " + launchCount + " " + hoursBetween + " " + title + " | " + storeUrl);
        }

        public static void AskForReviewNow(string title, string message, string storeUrl)
        {
            Record("AskForReviewNow " + title + " | " + storeUrl);
        }

        // The width and height of a PNG file; zero for anything else.
        public static Vector2 GetImageSize(string path)
        {
            Record("GetImageSize " + path);
            try
            {
                byte[] header = new byte[24];
                using (FileStream file = File.OpenRead(path))
                {
                    if (file.Read(header, 0, 24) < 24 || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
                        return Vector2.zero;
                }
                return new Vector2(BigEndian(header, 16), BigEndian(header, 20));
            }
            catch (IOException)
            {
                return Vector2.zero;
            }
        }

        static int BigEndian(byte[] bytes, int at)
        {
            return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
        }

        public static void SaveImageToPhotoAlbum(string path)
        {
            Record("SaveImageToPhotoAlbum " + path);
            Directory.CreateDirectory(albumFolder);
            File.Copy(path, Path.Combine(albumFolder, Path.GetFileName(path)), true);
        }

        public static int GetBadgeCount() { Record("GetBadgeCount"); return badgeCount; }
        public static void SetBadgeCount(int count) { Record("SetBadgeCount " + count); badgeCount = count; }

        // The engine's screenshot states the routine waits through.
        const int kScreenshotWaitingForFrame = 1;
        const int kScreenshotWriting = 2;
        const int kScreenshotWritten = 3;

        // The plug-in's screenshot routine: the engine captures the next
        // presented frame into the documents folder and writes it on its own
        // thread; the routine ends once the engine says the file is written,
        // or warns when it failed or was never captured (a host without a
        // present step captures nothing). A test may give the bytes the
        // capture writes instead.
        public static IEnumerator TakeScreenshot(string fileName)
        {
            Record("TakeScreenshot " + fileName);
            string path = Path.Combine(Application.persistentDataPath, fileName);
            if (screenshotBytes != null)
            {
                yield return null;
                File.WriteAllBytes(path, screenshotBytes);
                yield break;
            }
            Application.CaptureScreenshotDefault(fileName);
            int state;
            while ((state = Application.GetScreenshotState_Internal(fileName)) == kScreenshotWaitingForFrame ||
                   state == kScreenshotWriting)
                yield return null;
            if (state != kScreenshotWritten)
                Debug.LogLevel1("Utility stand-in: no screenshot was written to " + fileName);
        }
    }
}
