// What one build variant plays: its scene, its creature art and options, and
// the language its texts fall back to. Filled in the start-up scene, one
// record per variant, keyed by the identifier of the variant's configuration.
using System;
using QortaEngine;

[Serializable]
public class VariantSettings
{
    public string identifier = "";
    // Empty: the scene is named after creaturePrefix.
    public string sceneName = "";
    public string creaturePrefix = "";
    public string altCreaturePrefix = "";
    // Empty: English.
    public string defaultLanguage = "";
    public bool canRoam = true;
    // A flag kept as a number, as the scenes store it.
    public int artFacesRight;
    // The game's texts, a column a language; none: the text table reads a
    // key=value resource named after the language.
    public TextAsset textTable;
}
