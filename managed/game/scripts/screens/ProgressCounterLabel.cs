// The stage progress as a text (points, a separator, points needed) and a
// bar, with a sound at every change and another at a new stage.
using System.Globalization;
using QortaEngine;

public class ProgressCounterLabel : MonoBehaviour
{
    public const string Separator = "/";
    public const string ProgressSound = "progress";
    public const string StageSound = "stage";

    public UITextWidget label;
    public ValueBar bar;

    void OnEnable()
    {
        GameDirector.StageChanged += OnStageChanged;
        GameDirector.ProgressChanged += OnProgressChanged;
    }

    void OnDisable()
    {
        GameDirector.StageChanged -= OnStageChanged;
        GameDirector.ProgressChanged -= OnProgressChanged;
    }

    void Start() { SetProgress(SaveDataController.Instance.data.points, GameDirector.Instance.PointsNeeded()); }

    void OnStageChanged(int stage) { ClipLibrary.PlaySound(StageSound); }

    void OnProgressChanged(int points, int needed)
    {
        ClipLibrary.PlaySound(ProgressSound);
        SetProgress(points, needed);
    }

    public void SetProgress(int points, int needed)
    {
        if (label != null)
            label.sourceText = points.ToString(CultureInfo.InvariantCulture) + Separator + needed.ToString(CultureInfo.InvariantCulture);
        SetFill(FillFraction.Of(points, needed));
    }

    public void SetFill(float fraction)
    {
        if (bar != null)
            bar.ValueSetter(fraction);
    }
}
