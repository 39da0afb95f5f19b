// Shrinks its object on screens narrower than the reference aspect (2:3 in
// portrait, 3:2 otherwise); it never grows it.
using QortaEngine;

public class AspectScaler : MonoBehaviour
{
    const float kPortraitAspect = 0.6666667f;
    const float kLandscapeAspect = 1.5f;

    public int portrait;

    void Start()
    {
        float s = Fit(portrait != 0, Screen.width, Screen.height);
        transform.localScale = new Vector3(s, s, s);
    }

    // A screen without a size has nothing to fit (and 0 / 0 would give a NaN
    // scale).
    public static float Fit(bool portrait, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return 1f;
        float factor = portrait ? kPortraitAspect : kLandscapeAspect;
        return Mathf.Clamp(factor / ((float)height / width), 0f, 1f);
    }
}
