// Plays a free pop effect wherever a creature collection finishes; with none
// free, a pop shows nothing.
using System.Collections.Generic;
using QortaEngine;

public class PopEffectPool : MonoBehaviour
{
    const string kDuplicate = "PopEffectPool: a second effect pool in the scene is removed.";

    public Component container;
    public List<PopEffect> available = new List<PopEffect>();
    public Vector3 startOffset;
    public Vector3 endOffset;

    static PopEffectPool s_Instance;
    public static PopEffectPool Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        CreaturesResponseController.PoppedAt += OnPopped;
    }

    void OnDestroy() { CreaturesResponseController.PoppedAt -= OnPopped; }

    public void OnPopped(Vector3 position) { PlayAt(position); }

    public void PlayAt(Vector3 position)
    {
        if (available.Count == 0)
            return;
        PopEffect effect = available[0];
        available.RemoveAt(0);
        if (effect != null)
            effect.Play(position + startOffset, position + endOffset);
    }

    public void Return(PopEffect effect) { available.Add(effect); }

    public void CollectEffects()
    {
        available = new List<PopEffect>();
        if (container != null)
            available.AddRange(container.CollectComponentsBelowTypedFlagged<PopEffect>(true));
    }
}
