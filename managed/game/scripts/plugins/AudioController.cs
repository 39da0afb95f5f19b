// Plays the game's music and sound effects through its two sources (or ones a
// caller passes), keeps the player's music and sound switches in preferences,
// fades looping sources in and out, and turns everything down while an ad
// plays sound. One controller lives for the whole run, made from its prefab
// the first time anything asks for it.
using System;
using System.Collections.Generic;
using QortaEngine;

public class AudioController : MonoBehaviour
{
    public const string MusicPreference = "MusicIsOn";
    public const string SoundPreference = "SoundIsOn";
    public const string MusicTurnedOffEvent = "Music turned off";
    public const string MusicTurnedOnEvent = "Music turned on";
    public const string SoundTurnedOffEvent = "Sound turned off";
    public const string SoundTurnedOnEvent = "Sound turned on";
    public const float FadeStep = 0.05f;
    public const float MusicVolume = 0.5f;
    public const float SoundVolume = 1f;
    const string kDuplicate = "AudioController: a second controller is removed.";
    const string kNoPrefab = "AudioController: there is no controller prefab at ";
    const string kUnknownClip = "AudioController: no clip is named ";
    const string kNoSource = "AudioController: no source to play ";

    public AudioSource musicSource;
    public AudioSource soundSource;
    public List<NamedClip> musicClipList = new List<NamedClip>();
    public List<NamedClip> soundClipList = new List<NamedClip>();

    public static event Action OnMusicToggled;
    public static event Action OnSoundToggled;
    public static bool musicOn = true;
    public static bool soundOn = true;
    public static string prefabPath = "Audio/AudioController";
    public static Dictionary<string, AudioClip> soundClips = new Dictionary<string, AudioClip>();
    public static Dictionary<string, AudioClip> musicClips = new Dictionary<string, AudioClip>();
    public static AudioController instance;
    public static List<AudioSource> fadingIn = new List<AudioSource>();
    public static List<AudioSource> fadingOut = new List<AudioSource>();

    public static AudioController Instance()
    {
        if (instance == null)
        {
            GameObject prefab = Resources.Load(prefabPath, typeof(GameObject)) as GameObject;
            if (prefab == null)
            {
                Debug.LogLevel2(kNoPrefab + prefabPath);
                return null;
            }
            Instantiate(prefab);
        }
        return instance;
    }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        DontDestroyOnLoad(gameObject);
        instance = this;
        musicOn = PlayerPrefs.GetInt(MusicPreference, 1) == 1;
        soundOn = PlayerPrefs.GetInt(SoundPreference, 1) == 1;
        // A prefab made without its sources still plays: it gets two of its own.
        if (musicSource == null)
            musicSource = gameObject.AddComponent<AudioSource>();
        if (soundSource == null)
            soundSource = gameObject.AddComponent<AudioSource>();
        musicClips = new Dictionary<string, AudioClip>();
        soundClips = new Dictionary<string, AudioClip>();
        FillClips(musicClipList, musicClips, true);
        FillClips(soundClipList, soundClips, true);
        ApplyMusicSwitch(musicSource);
    }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    // Registers the list's clips by name in order; the first of a name stays.
    internal static void FillClips(List<NamedClip> list, Dictionary<string, AudioClip> byName, bool warn)
    {
        if (list == null)
            return;
        for (int i = 0; i < list.Count; ++i)
        {
            NamedClip entry = list[i];
            if (entry == null || entry.name == null)
                continue;
            if (byName.ContainsKey(entry.name))
            {
                string message = "Audio: the clip name " + entry.name + " at position " + i + " is already registered; the first stays.";
                if (warn)
                    Debug.LogLevel1(message);
                else
                    Debug.LogMessage(message);
                continue;
            }
            byName.Add(entry.name, entry.clip);
        }
    }

    // The clip of a name, or null with a warning.
    internal static AudioClip FindClip(Dictionary<string, AudioClip> byName, string clipName)
    {
        AudioClip clip;
        if (clipName != null && byName.TryGetValue(clipName, out clip))
            return clip;
        Debug.LogLevel1(kUnknownClip + clipName);
        return null;
    }

    static void ApplyMusicSwitch(AudioSource source) { source.mute = !musicOn; }
    static void ApplySoundSwitch(AudioSource source) { source.mute = !soundOn; }

    // Music.
    public static void RestartMusic()
    {
        AudioController controller = Instance();
        if (controller != null && controller.musicSource != null)
            PlayMusicOn(controller.musicSource.clip, controller.musicSource);
    }

    public static void PlayMusic(AudioClip clip)
    {
        AudioController controller = Instance();
        if (controller != null)
            PlayMusicOn(clip, controller.musicSource);
    }

    public static void PlayMusicOn(AudioClip clip, AudioSource source)
    {
        Instance();
        if (source == null)
            return;
        ApplyMusicSwitch(source);
        source.clip = clip;
        source.PlayNoDelay();
    }

    public static void PlayMusicByName(string clipName)
    {
        AudioController controller = Instance();
        if (controller != null)
            PlayMusicByNameOn(clipName, controller.musicSource);
    }

    public static void PlayMusicByNameOn(string clipName, AudioSource source)
    {
        Instance();
        AudioClip clip = FindClip(musicClips, clipName);
        if (clip == null)
            return;
        if (source == null)
        {
            Debug.LogLevel1(kNoSource + clipName);
            return;
        }
        PlayMusicOn(clip, source);
    }

    public static void StopMusic()
    {
        AudioController controller = Instance();
        if (controller != null)
            StopMusicOn(controller.musicSource);
    }

    public static void StopMusicOn(AudioSource source)
    {
        Instance();
        if (source != null)
            source.Stop();
    }

    // Sounds: one-shots over whatever the source plays.
    public static void PlaySound(AudioClip clip)
    {
        AudioController controller = Instance();
        if (controller != null)
            PlaySoundOn(controller.soundSource, clip);
    }

    public static void PlaySoundOn(AudioSource source, AudioClip clip)
    {
        Instance();
        if (source == null)
            return;
        ApplySoundSwitch(source);
        source.PlayOneShot(clip, 1f);
    }

    public static void PlaySoundByName(string clipName)
    {
        AudioController controller = Instance();
        if (controller != null)
            PlaySoundByNameOn(clipName, controller.soundSource);
    }

    public static void PlaySoundByNameOn(string clipName, AudioSource source)
    {
        Instance();
        AudioClip clip = FindClip(soundClips, clipName);
        if (clip == null)
            return;
        if (source == null)
        {
            Debug.LogLevel1(kNoSource + clipName);
            return;
        }
        PlaySoundOn(source, clip);
    }

    // Fades. A source is in at most one of the two lists.
    public static void FadeIn(AudioSource source, AudioClip clip)
    {
        Instance();
        if (source == null)
            return;
        ApplySoundSwitch(source);
        if (fadingIn.Contains(source))
            return;
        fadingOut.Remove(source);
        fadingIn.Add(source);
        source.clip = clip;
        source.volume = 0f;
        source.loop = true;
        source.PlayNoDelay();
    }

    public static void FadeOut(AudioSource source)
    {
        Instance();
        if (source == null)
            return;
        ApplySoundSwitch(source);
        if (fadingOut.Contains(source))
            return;
        fadingIn.Remove(source);
        fadingOut.Add(source);
    }

    void Update()
    {
        StepFades(fadingIn, 1f);
        StepFades(fadingOut, 0f);
    }

    // A source leaves its list at the first step that finds it at the target;
    // one destroyed with its scene leaves it too.
    static void StepFades(List<AudioSource> sources, float target)
    {
        for (int i = sources.Count - 1; i >= 0; --i)
        {
            AudioSource source = sources[i];
            if (source == null || source.volume == target)
                sources.RemoveAt(i);
            else
                source.volume = Mathf.StepTowards(source.volume, target, FadeStep);
        }
    }

    // Ads with sound.
    public static void SetMusicDucked(bool ducked)
    {
        AudioController controller = Instance();
        if (controller != null && controller.musicSource != null)
            controller.musicSource.volume = ducked ? 0f : MusicVolume;
    }

    public static void SetSoundDucked(bool ducked)
    {
        AudioController controller = Instance();
        if (controller != null && controller.soundSource != null)
            controller.soundSource.volume = ducked ? 0f : SoundVolume;
    }

    // The player's switches.
    public static void ToggleMusic()
    {
        Instance();
        AnalyticsController.LogEvent(musicOn ? MusicTurnedOffEvent : MusicTurnedOnEvent);
        SetMusicOff(musicOn);
        Action toggled = OnMusicToggled;
        if (toggled != null)
            toggled();
    }

    public static void SetMusicOff(bool off)
    {
        AudioController controller = Instance();
        PlayerPrefs.SetIntOrThrow(MusicPreference, off ? 0 : 1);
        musicOn = !off;
        if (controller != null && controller.musicSource != null)
            ApplyMusicSwitch(controller.musicSource);
    }

    // The sources hear of it at their next play.
    public static void ToggleSound()
    {
        Instance();
        AnalyticsController.LogEvent(soundOn ? SoundTurnedOffEvent : SoundTurnedOnEvent);
        PlayerPrefs.SetIntOrThrow(SoundPreference, soundOn ? 0 : 1);
        soundOn = !soundOn;
        Action toggled = OnSoundToggled;
        if (toggled != null)
            toggled();
    }
}
