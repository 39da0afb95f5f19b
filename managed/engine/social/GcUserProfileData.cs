// A player record as the Game Center service fills it.
using System.Runtime.InteropServices;
using QortaEngine.SocialPlatforms.Impl;

namespace QortaEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;

        public UserProfile ToUserProfile() { return new UserProfile(userName, userID, isFriend == 1, UserState.Offline, image); }

        public void AddToArray(ref UserProfile[] array, int number)
        {
            if (array != null && number >= 0 && number < array.Length)
                array[number] = ToUserProfile();
            else
                Debug.LogMessage("Failed to add user profile: index " + number + " out of range");
        }
    }
}
