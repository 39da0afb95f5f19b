// The platform's ad banner: placed on the screen by a layout or a position in
// pixels, shown and hidden; the shell reports clicks and loaded ads through
// the static events, on the main thread.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class ADBannerView
    {
        public enum Type
        {
            Banner = 0,
            MediumRect = 1,
        }

        // Vertical position in bits 0-1 (top, bottom, centre), horizontal in
        // bits 2-3 (left, right, centre); a standard banner is always centred
        // across and has no vertical centre.
        public enum Layout
        {
            Top = 0,
            Bottom = 1,
            TopLeft = 0,
            TopRight = 4,
            TopCentre = 8,
            BottomLeft = 1,
            BottomRight = 5,
            BottomCentre = 9,
            CentreLeft = 2,
            CentreRight = 6,
            Centre = 10,
            Manual = -1,
        }

        static AdNotice s_BannerWasClicked;
        static AdNotice s_BannerWasLoaded;

        Layout _layout;
        IntPtr _bannerView;

        public ADBannerView(Type type, Layout layout)
        {
            _bannerView = Native_CreateBanner((int)type, (int)layout);
        }

        ~ADBannerView()
        {
            Native_DestroyBanner(_bannerView);
        }

        public static bool IsAvailable(Type type) { return Native_BannerTypeAvailable((int)type); }

        public bool loaded { get { return Native_BannerAdLoaded(_bannerView); } }

        public bool visible
        {
            get { return Native_BannerAdVisible(_bannerView); }
            set { Native_ShowBanner(_bannerView, value); }
        }

        public Layout layout
        {
            get { return _layout; }
            set
            {
                _layout = value;
                Native_LayoutBanner(_bannerView, (int)value);
            }
        }

        // In screen pixels; the shell works in fractions of its view.
        public Vector2 position
        {
            get
            {
                Vector2 fraction;
                Native_BannerPosition(_bannerView, out fraction);
                return ScaleToScreen(fraction);
            }
            set
            {
                Vector2 fraction = new Vector2(value.x / Screen.width, value.y / Screen.height);
                INTERNAL_CALL_Native_MoveBanner(_bannerView, ref fraction);
            }
        }

        public Vector2 size
        {
            get
            {
                Vector2 fraction;
                Native_BannerSize(_bannerView, out fraction);
                return ScaleToScreen(fraction);
            }
        }

        public static event AdNotice BannerClicked
        {
            add { s_BannerWasClicked = (AdNotice)Delegate.Combine(s_BannerWasClicked, value); }
            remove { s_BannerWasClicked = (AdNotice)Delegate.Remove(s_BannerWasClicked, value); }
        }

        public static event AdNotice BannerLoaded
        {
            add { s_BannerWasLoaded = (AdNotice)Delegate.Combine(s_BannerWasLoaded, value); }
            remove { s_BannerWasLoaded = (AdNotice)Delegate.Remove(s_BannerWasLoaded, value); }
        }

        static Vector2 ScaleToScreen(Vector2 v) { return new Vector2(v.x * Screen.width, v.y * Screen.height); }

        // Called by the engine by name.
        static void FireBannerWasClicked()
        {
            if (s_BannerWasClicked != null)
                s_BannerWasClicked();
        }

        static void FireBannerWasLoaded()
        {
            if (s_BannerWasLoaded != null)
                s_BannerWasLoaded();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern IntPtr Native_CreateBanner(int type, int layout);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_ShowBanner(IntPtr view, bool show);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Native_MoveBanner(IntPtr view, ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_LayoutBanner(IntPtr view, int layout);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Native_BannerTypeAvailable(int type);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_BannerPosition(IntPtr view, out Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_BannerSize(IntPtr view, out Vector2 size);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Native_BannerAdLoaded(IntPtr view);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Native_BannerAdVisible(IntPtr view);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_DestroyBanner(IntPtr view);
    }
}
