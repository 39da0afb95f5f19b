// One page layout of the story screen: the text and button labels, the picture
// (a texture widget) and the root shown while a page uses the layout.
using System;
using QortaEngine;

[Serializable]
public class StoryPageSetting
{
    public UITextWidget textLabel;
    public UITextWidget buttonLabel;
    public UITextureWidget picture;
    public GameObject root;
    public int id;
}
