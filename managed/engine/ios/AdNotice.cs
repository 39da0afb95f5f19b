// What a listener of the ad views' static events is: a call with no
// arguments, made on the main thread when the shell reports the event.
namespace QortaEngine
{
    public delegate void AdNotice();
}
