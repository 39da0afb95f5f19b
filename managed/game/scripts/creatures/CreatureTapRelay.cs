// Sits on the tappable part of a creature and turns the kit's tap into the
// creature's tapped event. The catcher is never tapped into a catch.
using QortaEngine;

public class CreatureTapRelay : MonoBehaviour
{
    public CreaturesResponseController creature;

    // The kit's tap on the creature.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        if (creature == null || creature.role != 0)
            return;
        CreaturesResponseController.RaiseTapped(creature);
    }
}
