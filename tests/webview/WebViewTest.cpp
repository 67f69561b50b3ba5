// The web view against pages served from 127.0.0.1: a server redirect to the
// login callback address reaches the delegate once and from the main frame only,
// load starts and navigations are reported, new-window links go to the
// desktop only when they are web addresses, and the delegate may answer nothing.
#include "WebView/ZVWebView.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using testsupport::waitFor;

namespace {

const QByteArray kBlock = "position:absolute;display:block;left:0;width:300px;height:100px;";

struct Recorder : ZVWebViewDelegate
{
    void webViewDidReceiveServerRedirect(ZVWebView *, const QUrl &target) override { redirects.append(target); }
    void webViewDidStartProvisionalLoad(ZVWebView *, const QUrl &url) override { starts.append(url); }
    void webViewDecidePolicyForNavigation(ZVWebView *, const QUrl &url) override { policies.append(url); }
    QList<QUrl> redirects, starts, policies;
};

struct Server
{
    Server()
    {
        http.route(QStringLiteral("/login"), [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", "/callback?code=main-frame");
            return response;
        });
        http.route(QStringLiteral("/callback"),
                   [] { return QHttpServerResponse("text/html", "<html>signed in</html>"); });
        http.route(QStringLiteral("/frame-login"), [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", "/callback?code=sub-frame");
            return response;
        });
        http.route(QStringLiteral("/framed"), [] {
            return QHttpServerResponse("text/html", "<html><body><iframe src=\"/frame-login\"></iframe></body></html>");
        });
        http.route(QStringLiteral("/popup"), [this] {
            return QHttpServerResponse(
                "text/html",
                QByteArray("<html><body style=\"margin:0\"><a target=_blank href=\"file:///etc/passwd\" style=\"") +
                    kBlock + "top:0\">file</a><a target=_blank href=\"" + base().toUtf8() + "/framed\" style=\"" +
                    kBlock + "top:150px\">web</a></body></html>");
        });
        port = http.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    QUrl url(const QString &path) const { return QUrl(base() + path); }
    QHttpServer http;
    quint16 port = 0;
};

struct Fixture
{
    Fixture()
    {
        view.setDelegate(&recorder);
        view.webContentView()->resize(400, 300);
        view.webContentView()->show();
    }
    bool loaded(const QUrl &url)
    {
        // The connection lives only as long as this call: a later load must
        // not write to the flag of one that has returned.
        QObject call;
        bool finished = false;
        QObject::connect(view.webContentView(), &QWebEngineView::loadFinished, &call, [&](bool) { finished = true; });
        view.loadRequest(url);
        return waitFor([&] { return finished; }, 30000);
    }
    Server server;
    ZVWebView view;
    Recorder recorder;
};

} // namespace

TEST(WebView, RedirectToTheCallbackReachesTheDelegateOnceFromTheMainFrame)
{
    Fixture f;
    ASSERT_NE(f.server.port, 0);
    // The page finishes loading only after its frame has followed its redirect.
    ASSERT_TRUE(f.loaded(f.server.url(QStringLiteral("/framed"))));
    EXPECT_TRUE(f.recorder.redirects.isEmpty()) << "a sub-frame's redirect is not reported";

    ASSERT_TRUE(f.loaded(f.server.url(QStringLiteral("/login"))));
    ASSERT_EQ(f.recorder.redirects.size(), 1);
    EXPECT_EQ(f.recorder.redirects.first(), f.server.url(QStringLiteral("/callback?code=main-frame")));
    EXPECT_EQ(f.view.URL(), f.server.url(QStringLiteral("/callback?code=main-frame")));
    EXPECT_EQ(f.view.request(), f.server.url(QStringLiteral("/login")));
    EXPECT_TRUE(f.recorder.starts.contains(f.server.url(QStringLiteral("/login"))));
    EXPECT_TRUE(f.recorder.policies.contains(f.server.url(QStringLiteral("/login"))));
    EXPECT_FALSE(f.recorder.policies.contains(f.server.url(QStringLiteral("/frame-login"))));
}

TEST(WebView, NewWindowLinksGoToTheDesktopOnlyWhenTheyAreWebAddresses)
{
    Fixture f;
    QList<QUrl> opened;
    ZVWebView::setExternalOpener([&](const QUrl &url) { opened.append(url); });
    ASSERT_TRUE(f.loaded(f.server.url(QStringLiteral("/popup"))));
    const QUrl page = f.view.URL();
    // Real clicks, so no pop-up blocker steps in. The file link goes first; by
    // the time the web link arrives it has been turned away.
    ASSERT_TRUE(waitFor([&] { return f.view.webContentView()->focusProxy() != nullptr; }));
    QWidget *surface = f.view.webContentView()->focusProxy();
    // On a loaded machine the engine may take clicks before it has laid the
    // page out; click again until a link has gone out.
    for (int round = 0; round < 6 && opened.isEmpty(); ++round) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 200));
        waitFor([&] { return !opened.isEmpty(); }, 5000);
    }
    ASSERT_FALSE(opened.isEmpty());
    ZVWebView::setExternalOpener(nullptr);
    // Only the web link ever reaches the desktop (a late click may repeat it).
    for (const QUrl &url : std::as_const(opened))
        EXPECT_EQ(url, f.server.url(QStringLiteral("/framed")));
    EXPECT_EQ(f.view.URL(), page) << "the page itself stays";
}

TEST(WebView, OpensOnlyWebAddressesAndLogsNoQuery)
{
    QList<QUrl> opened;
    ZVWebView::setExternalOpener([&](const QUrl &url) { opened.append(url); });
    struct Case
    {
        const char *url;
        bool opens;
    };
    const Case cases[] = {{"https://example.com/a", true},
                          {"HTTP://example.com/b", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"tandemo-login://done?code=1", false}};
    for (const Case &c : cases)
        EXPECT_EQ(ZVWebView::openExternally(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
    ZVWebView::setExternalOpener(nullptr);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(ZVWebView::loggable(QUrl(QStringLiteral("https://u:p@example.com/cb?token=secret#frag"))),
              QStringLiteral("https://example.com/cb"));
}

TEST(WebView, ADelegateGoneOrSilentDoesNotStopLoading)
{
    Fixture f;
    f.view.setDelegate(nullptr);
    EXPECT_TRUE(f.loaded(f.server.url(QStringLiteral("/framed"))));
    ZVWebViewDelegate silent;
    f.view.setDelegate(&silent);
    EXPECT_TRUE(f.loaded(f.server.url(QStringLiteral("/popup"))));
    EXPECT_EQ(f.view.URL(), f.server.url(QStringLiteral("/popup")));
}
