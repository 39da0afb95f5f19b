// The text-table keys of one stage on the stage info panel.
using System;

[Serializable]
public class StageTexts
{
    public string extraKey;
    public string descriptionKey;
    public string titleKey;
}
