// A web page shown inside the game: a full-window web view with a Close
// button at the bottom and, when loading fails, an error page naming the
// failure. Showing a page does not pause the game; Close always sets the
// player running. The two views stay the controller's between pages. Main
// thread only.
#pragma once

#include "platform/ios/DeviceWebView.h"

#include <memory>
#include <string>

class WebViewController : public DeviceWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    // Puts the web view, then the button, on the key window, shows the status
    // bar and loads the URL.
    void Load(const std::string& url);
    // The Close button's action.
    void Action();

    void WebViewDidStartLoad(DeviceWebView*) override {}
    void WebViewDidFinishLoad(DeviceWebView*) override {}
    void WebViewDidFailLoad(DeviceWebView* webView, const std::string& description) override;

    DeviceWebView* WebView() const { return m_WebView.get(); }
    DeviceButton* CloseButton() const { return m_CloseButton.get(); }

private:
    std::unique_ptr<DeviceWebView> m_WebView;
    std::unique_ptr<DeviceButton> m_CloseButton;
};

// The failure page: the description HTML-escaped, so a failure text cannot
// add markup or script to the page.
std::string WebViewErrorPage(const std::string& description);

extern "C"
{
    // Hands the URL to the system when its scheme is http, https or the
    // store's; others are refused with a log line.
    void OpenURLInSystem(const char* url);
}
