// Sets how long the tweens below this object take by a value bar's value:
// two seconds at 0, half a second at 1.
using QortaEngine;

public class UiValueTweenSpeed : MonoBehaviour
{
    public void OnValueChanged()
    {
        ValueBar bar = ValueBar.current;
        if (bar == null)
            return;
        float d = Mathf.Lerp(2f, 0.5f, bar.value);
        foreach (UITweenBase t in CollectComponentsBelowTypedFlagged<UITweenBase>(true))
            t.durationSeconds = d;
    }
}
