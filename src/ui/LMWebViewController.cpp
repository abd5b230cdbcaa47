// The in-app page screen: shows one static page of the web-page host under its opener's title.
// It opens no other screen; links load in the same view.
#include "ui/LMWebViewController.h"

#include <QResizeEvent>

#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/WebView.h"
#include "services/LMTool.h"

namespace {

void setNetworkActivity(bool visible)
{
    platform::Application::shared().setNetworkActivityIndicatorVisible(visible);
}

} // namespace

LMWebViewController* LMWebViewController::initWithAddress(const QString& address)
{
    // Strict parsing: a text that is no valid address gives no URL, and the screen loads nothing.
    const QUrl url(address, QUrl::StrictMode);
    return initWithURL(url.isValid() ? url : QUrl());
}

LMWebViewController* LMWebViewController::initWithURL(const QUrl& url)
{
    return new LMWebViewController(url);
}

LMWebViewController::LMWebViewController(const QUrl& url, QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_URL(url)
{}

LMWebViewController::~LMWebViewController()
{
    if (!m_webView)
        return;
    // No answer or callback may reach this screen once it goes. The indicator is turned off only for
    // a load of this screen: a screen that goes later must not stop it for the next screen's load.
    disconnect(m_webView, nullptr, this, nullptr);
    if (m_webView->isLoading())
        setNetworkActivity(false);
    m_webView->stopLoading();
}

platform::WebView* LMWebViewController::webView()
{
    if (m_webView)
        return m_webView;
    m_webView = new platform::WebView(this);
    m_webView->setGeometry(rect());
    QPalette palette = m_webView->palette();
    palette.setColor(QPalette::Base, Qt::white);
    m_webView->setPalette(palette);
    connect(m_webView, &platform::WebView::loadStarted, this, [] { setNetworkActivity(true); });
    connect(m_webView, &platform::WebView::loadFinished, this, [] { setNetworkActivity(false); });
    connect(m_webView, &platform::WebView::loadFailed, this, [] { setNetworkActivity(false); });
    return m_webView;
}

void LMWebViewController::loadURL(const QUrl& url)
{
    webView()->loadRequest(url);
}

void LMWebViewController::loadView()
{
    webView()->setVisible(true);
    loadURL(m_URL);
}

void LMWebViewController::viewDidLoad()
{
    setShowNaviBar(false);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, true);
    // The screen's background is the page's background until the page paints its own.
    const QColor background = LMTool::sharedServer().colorWithHexString(QStringLiteral("ececec"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    palette = webView()->palette();
    palette.setColor(QPalette::Base, background);
    webView()->setPalette(palette);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(m_webtitle);
}

void LMWebViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController()) {
        nav->setNavigationBarHidden(false, true);
        nav->setToolbarHidden(true, animated);
    }
}

void LMWebViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setToolbarHidden(true, animated);
}

void LMWebViewController::viewDidDisappear(bool animated)
{
    LMNaviBaseViewController::viewDidDisappear(animated);
    setNetworkActivity(false);
}

void LMWebViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    if (m_webView)
        m_webView->setGeometry(rect());
}
