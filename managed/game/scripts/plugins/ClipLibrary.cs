// The clips one scene needs, by name, and its two pieces of music; play
// requests go on to the audio controller. The library of the newest scene
// answers the class-level calls.
using System.Collections.Generic;
using QortaEngine;

public class ClipLibrary : MonoBehaviour
{
    const string kNoLibrary = "ClipLibrary: there is no clip library in the scene.";

    public List<NamedClip> clips = new List<NamedClip>();
    public AudioClip firstMusic;
    public AudioClip secondMusic;
    public Dictionary<string, AudioClip> clipsByName = new Dictionary<string, AudioClip>();

    public static ClipLibrary instance;

    void Start()
    {
        AudioController.FillClips(clips, clipsByName, false);
        instance = this;
        // The scene's own music starts with it.
        if (firstMusic != null)
            PlayDefault();
    }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    static ClipLibrary Library()
    {
        if (instance == null)
            Debug.LogLevel1(kNoLibrary);
        return instance;
    }

    // An unregistered name warns and plays nothing.
    static AudioClip Named(string clipName)
    {
        ClipLibrary library = Library();
        return library != null ? AudioController.FindClip(library.clipsByName, clipName) : null;
    }

    public static void PlaySound(string clipName)
    {
        AudioClip clip = Named(clipName);
        if (clip != null)
            AudioController.PlaySound(clip);
    }

    public static void FadeInByName(AudioSource source, string clipName)
    {
        AudioClip clip = Named(clipName);
        if (clip != null)
            AudioController.FadeIn(source, clip);
    }

    public static void FadeOut(AudioSource source) { AudioController.FadeOut(source); }

    public static void PlayFirstMusic()
    {
        ClipLibrary library = Library();
        if (library != null)
            AudioController.PlayMusic(library.firstMusic);
    }

    public static void PlaySecondMusic()
    {
        ClipLibrary library = Library();
        if (library != null)
            AudioController.PlayMusic(library.secondMusic);
    }

    public static void PlayDefault() { PlayFirstMusic(); }

    public static void MuteForAd()
    {
        AudioController.SetMusicDucked(true);
        AudioController.SetSoundDucked(true);
    }

    public static void UnmuteAfterAd()
    {
        AudioController.SetMusicDucked(false);
        AudioController.SetSoundDucked(false);
    }
}
