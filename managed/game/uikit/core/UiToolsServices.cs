// The tool class's services that do not deal with widgets: the kit's global
// sound volume and its one-shot interface sounds, an inclusive random
// integer, small files under the persistent data path, premultiplied colours,
// the clipboard and a short label for a method.
using System;
using System.IO;
using QortaEngine;

public static partial class UiTools
{
    // The listener that interface sounds play through, found or made on demand.
    static AudioListener cachedListener;
    static bool volumeRead;
    static float volumeCache = 1f;

    // Interface sounds this quiet are not worth a channel.
    const float InaudibleVolume = 0.01f;

    // Read from the player preferences once; a set stores at once.
    public static float volume
    {
        get
        {
            if (!volumeRead)
            {
                volumeRead = true;
                volumeCache = PlayerPrefs.GetFloat(UiLiterals.SoundVolumeKey, 1f);
            }
            return volumeCache;
        }
        set
        {
            if (value == volumeCache)
                return;
            volumeRead = true;
            volumeCache = value;
            PlayerPrefs.SetFloatOrThrow(UiLiterals.SoundVolumeKey, value);
        }
    }

    public static bool CanUseFiles()
    {
        int platform = Application.platform;
        return platform != 5 && platform != 3;
    }

    public static AudioSource PlaySound(AudioClip clip) { return PlaySound(clip, 1f, 1f); }
    public static AudioSource PlaySound(AudioClip clip, float volume) { return PlaySound(clip, volume, 1f); }

    // Never fails loudly: no clip, a quiet sound or no usable listener give null.
    // Only a volume above the limit plays, so NaN does not.
    public static AudioSource PlaySound(AudioClip clip, float volume, float pitch)
    {
        volume *= UiTools.volume;
        if (clip == null || !(volume > InaudibleVolume))
            return null;
        if (!BehaviourIsActive(cachedListener))
        {
            AudioListener[] listeners = FindAllOfType<AudioListener>();
            AudioListener active = null;
            if (listeners != null)
                foreach (AudioListener listener in listeners)
                    if (BehaviourIsActive(listener))
                    {
                        active = listener;
                        break;
                    }
            if (active != null)
                cachedListener = active;
            else if (cachedListener == null)
            {
                // A live but inactive listener is kept: the sound is dropped
                // rather than a second ear added to the scene.
                Camera cam = Camera.main;
                if (cam == null)
                    cam = QortaEngine.Object.FindFirstOfType(typeof(Camera)) as Camera;
                if (cam != null)
                    cachedListener = cam.gameObject.AddComponent<AudioListener>();
            }
        }
        if (cachedListener != null && cachedListener.enabled && cachedListener.gameObject.activeInHierarchy)
        {
            GameObject ear = cachedListener.gameObject;
            AudioSource source = ear.GetComponent<AudioSource>();
            if (source == null)
                source = ear.AddComponent<AudioSource>();
            source.pitch = pitch;
            source.PlayOneShot(clip, volume);
            return source;
        }
        return null;
    }

    // Both ends included.
    public static int RandomInclusive(int min, int max)
    {
        if (min == max)
            return min;
        return QortaEngine.Random.IntInRange(min, max + 1);
    }

    // A caller's name must stay a plain name inside the persistent data path:
    // a separator or a dot name would reach other folders, NUL cuts it short.
    static bool IsPlainFileName(string fileName)
    {
        if (string.IsNullOrEmpty(fileName) || fileName == "." || fileName == "..")
            return false;
        return fileName.IndexOfAny(new[] { '/', '\\', '\0' }) < 0;
    }

    static string PersistentPath(string fileName)
    {
        return Application.persistentDataPath + UiLiterals.FileSeparator + fileName;
    }

    // Null bytes delete the file. The bytes go to a temporary file beside it
    // that then replaces it, so an interrupted write never leaves a cut file.
    // Whatever is already at the temporary name (a file left by an earlier
    // interrupted write, or a link) is removed and the temporary file is made
    // only where nothing is, so no write goes through a link to another file.
    // Input/output errors reach the caller.
    public static bool WriteFile(string fileName, byte[] bytes)
    {
        if (!CanUseFiles())
            return false;
        if (!IsPlainFileName(fileName))
        {
            Debug.LogLevel1(UiLiterals.RefusedFileName);
            return false;
        }
        string path = PersistentPath(fileName);
        if (bytes == null)
        {
            if (File.Exists(path))
                File.Delete(path);
            return true;
        }
        string temporary = path + UiLiterals.TemporaryFileSuffix;
        try
        {
            File.Delete(temporary);
            using (var stream = new FileStream(temporary, FileMode.CreateNew, FileAccess.Write))
                stream.Write(bytes, 0, bytes.Length);
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
        }
        catch (Exception)
        {
            if (File.Exists(temporary))
                File.Delete(temporary);
            throw;
        }
        return true;
    }

    public static byte[] ReadFile(string fileName)
    {
        if (!CanUseFiles())
            return null;
        if (!IsPlainFileName(fileName))
        {
            Debug.LogLevel1(UiLiterals.RefusedFileName);
            return null;
        }
        string path = PersistentPath(fileName);
        return File.Exists(path) ? File.ReadAllBytes(path) : null;
    }

    public static Color Premultiply(Color c)
    {
        if (c.a == 1f)
            return c;
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
        return c;
    }

    // Through a fresh text editor, as a GUI text field would: an empty value
    // selects nothing, so the clipboard keeps its text.
    public static string clipboard
    {
        get
        {
            var editor = new TextEditor();
            editor.PasteClipboard();
            return editor.content;
        }
        set
        {
            var editor = new TextEditor();
            editor.content = value;
            editor.SelectAll();
            editor.CopySelection();
        }
    }

    public static string MethodLabel(object obj, string method)
    {
        if (obj == null)
            return UiLiterals.NullLabel;
        string name = obj.GetType().FullName;
        int slash = name.LastIndexOf('/');
        if (slash > 0)
            name = name.Substring(slash + 1);
        return string.IsNullOrEmpty(method) ? name : name + UiLiterals.FileSeparator + method;
    }
}
