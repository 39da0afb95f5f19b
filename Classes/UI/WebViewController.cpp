// The web view controller and the system URL opening.
#include "Classes/UI/WebViewController.h"

#include "Classes/DeviceIdentity.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/player/PlayerStartup.h"

namespace
{
const int kRoundedRectButton = 1;
const int kTouchUpInside = 64;
const int kPlayerRunningState = 0;

// A view that is null or not on a window is left alone, so Action and the destructor can both call
// this in any order. The cast holds only while these views sit directly on a DeviceWindow: placed
// inside another kind of view, the superview would be used as the wrong type.
void RemoveFromItsWindow(DeviceView* view)
{
    if (view == nullptr || view->Superview() == nullptr)
        return;
    // Views are only ever added to windows here.
    static_cast<DeviceWindow*>(const_cast<void*>(view->Superview()))->RemoveSubview(view);
}

// Works in one pass over the input and never rescans its output, so the ampersand that begins an
// inserted entity is not escaped again. The five special characters are ASCII, so UTF-8 sequences
// pass through unchanged.
void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
}
} // namespace

std::string WebViewErrorPage(const std::string& description)
{
    std::string page = "<html><center><font size=+5 color='red'>An error occurred:<br>";
    AppendEscaped(page, description);
    page += "</font></center></html>";
    return page;
}

// The two frames meet without a gap on a 320 by 480 window: the web view covers 16 to 448 and the
// button 448 to 480.
WebViewController::WebViewController()
    : m_WebView(std::make_unique<DeviceWebView>(0.0f, 16.0f, 320.0f, 432.0f)),
      m_CloseButton(std::make_unique<DeviceButton>(kRoundedRectButton, 0.0f, 448.0f, 320.0f, 32.0f))
{
    m_WebView->whiteBackground = true;
    m_WebView->scalesPageToFit = true;
    m_WebView->delegate = this;
    m_CloseButton->title = "Close";
    m_CloseButton->clearBackground = true;
    m_CloseButton->actionEvents = kTouchUpInside;
    // The button and the web view hold a plain pointer to this controller, so it must stay at one
    // address while they can still call back.
    m_CloseButton->action = [this] { Action(); };
}

// The window was given plain pointers, so both views come off it before the members free them.
WebViewController::~WebViewController()
{
    RemoveFromItsWindow(m_WebView.get());
    RemoveFromItsWindow(m_CloseButton.get());
}

void WebViewController::Load(const std::string& url)
{
    // Without a key window nothing is attached, but the status bar still appears and the request
    // still starts.
    if (DeviceWindow* window = DeviceWindow::KeyWindow())
    {
        window->AddSubview(m_WebView.get());
        window->AddSubview(m_CloseButton.get());
    }
    DeviceInterface::SetStatusBarHidden(false);
    m_WebView->LoadRequest(url);
}

void WebViewController::Action()
{
    RemoveFromItsWindow(m_WebView.get());
    RemoveFromItsWindow(m_CloseButton.get());
    DeviceInterface::SetStatusBarHidden(true);
    SetPlayerPause(kPlayerRunningState);
}

void WebViewController::WebViewDidFailLoad(DeviceWebView* webView, const std::string& description)
{
    webView->LoadHTMLString(WebViewErrorPage(description), std::string());
}

extern "C" void OpenURLInSystem(const char* url)
{
    // The scheme check and its log lines are the shell's URL opening.
    (void)OpenURL(url);
}
