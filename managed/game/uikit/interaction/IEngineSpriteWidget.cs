// What a button needs of a widget that draws an engine sprite: the sprite
// shown and the snap to its pixel size. The engine-sprite widget implements
// it.
using QortaEngine;

public interface IEngineSpriteWidget
{
    Sprite engineSprite { get; set; }
    void SnapToPixels();
}
