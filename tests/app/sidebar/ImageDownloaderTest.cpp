// The picture downloader against real HTTP(S) servers on 127.0.0.1: what
// reaches the caller for each kind of answer, refused arguments and schemes,
// cancelling, identifiers used twice, the limit of requests at once and the
// end of a downloader.

#include "app/sidebar/ImageTestServer.h"
#include "sidebar/ZVImageDownloader.h"

#include "platform/AppInfo.h"
#include "platform/SystemInfo.h"
#include "support/CaseName.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using sidebartest::ImageTestServer;

namespace {

// What the callbacks of one download received.
class Recorder
{
public:
    // One callback invocation, copied into the recorder so that it can be examined after the
    // downloader has dropped its own arguments.
    struct Call
    {
        QUrl url;
        QString uuid;
        QByteArray data;
        // True when the callback ran on the thread that owns the application object, which is how
        // the tests tell an immediate refusal from an answer off the network.
        bool onMainThread = false;
    };

    // The returned function holds a bare pointer to this recorder, so the recorder has to outlive
    // the last possible call. The tests see to that by waiting for the call, or by proving that a
    // cancelled download can no longer make one.
    ZVImageDownloader::Callback callback()
    {
        return [this](const QUrl &url, const QString &uuid, const QByteArray &data) {
            // Network answers are recorded from the downloader's thread while the test thread
            // polls count(), so both sides take the mutex.
            QMutexLocker lock(&m_mutex);
            m_calls.append({url, uuid, data, QThread::currentThread() == qApp->thread()});
        };
    }
    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_calls.size());
    }
    // With no call recorded this gives a default Call, whose data is null just like that of a
    // failed download. Check waitForCall() or count() first to tell the two apart.
    Call first() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls.value(0);
    }
    // The test servers answer from the event loop of this same thread. The wait must therefore let
    // events run; blocking the thread here would leave the request unanswered.
    bool waitForCall() const
    {
        return testsupport::waitFor([this] { return count() > 0; }, 15000);
    }

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

// Port 0 lets the system choose a free port. The number is read before close(), because a
// QTcpServer that no longer listens reports port 0.
QUrl closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/gone.png").arg(port));
}

// Nearly all tests share this one instance, so a download left behind by one test would upset the
// operationCount() checks of the next.
ZVImageDownloader &downloader()
{
    return ZVImageDownloader::sharedInstance();
}

// ---------------------------------------------------------------------------
// What the caller gets for each kind of answer.

struct AnswerCase
{
    const char *name;
    // The word "closed" is a marker for closedPortUrl() and not a path. A path ending in .jpg
    // makes the test expect the JPEG bytes; other delivered cases expect the PNG.
    const char *path;
    bool delivered; // the caller gets exactly the served picture
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the bytes of the struct.
void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each case gets a fresh server carrying all the answers and then asks for a single path. Paths
// missing from SetUp() are answered by ImageTestServer itself: /cut-short, /huge-unannounced, and
// the 404 for /nothing-here.png.
class ImageDownloaderAnswerTest : public ::testing::TestWithParam<AnswerCase>
{
protected:
    void SetUp() override
    {
        server.serve(QStringLiteral("/phone.png"), sidebartest::pngBytes());
        server.serve(QStringLiteral("/phone.jpg"), sidebartest::jpegBytes(), "image/jpeg");
        // The same kind of HTML body is served with status 500 here and 200 below, so the two
        // cases together show that the refusal does not hang on the status.
        server.serve(QStringLiteral("/error-page.png"), "<html><body>Server Error</body></html>", "text/html", 500);
        server.serve(QStringLiteral("/ok-page.png"), "<html><body>Hello</body></html>", "text/html", 200);
        server.serve(QStringLiteral("/empty.png"), QByteArray(), "image/png", 200);
        // Kept in a variable because its size enters the padding of /huge.png: the picture plus
        // (cap + 1024 - picture size) zero bytes comes to exactly 1024 bytes above the cap.
        const QByteArray png = sidebartest::pngBytes();
        // The announced length matches the half that is sent, so the transfer itself succeeds and
        // the picture can be rejected only by decoding it. The /cut-short answer is the opposite
        // case, where the transfer breaks.
        server.serve(QStringLiteral("/half.png"), png.left(png.size() / 2));
        // A real picture followed by padding that makes the answer too big to keep.
        server.serve(QStringLiteral("/huge.png"),
                     png + QByteArray(ZVImageDownloadOperation::kMaximumBodyBytes + 1024 - png.size(), '\0'));
        // A relative target, resolved by the client against the same server.
        server.redirect(QStringLiteral("/moved.png"), QStringLiteral("/phone.png"));
        server.redirect(QStringLiteral("/to-file.png"), QStringLiteral("file:///etc/hostname"));
        // The path points to itself, so the download ends only when the client gives up following.
        server.redirect(QStringLiteral("/loop.png"), QStringLiteral("/loop.png"));
    }

    ImageTestServer server;
};

TEST_P(ImageDownloaderAnswerTest, CallerGetsThePictureOnlyWhenItDecodes)
{
    const AnswerCase c = GetParam();
    const QUrl url = QString::fromLatin1(c.path) == QStringLiteral("closed") ? closedPortUrl()
                                                                             : server.url(QString::fromLatin1(c.path));
    const QString uuid = QStringLiteral("uuid-%1").arg(QString::fromLatin1(c.name));
    Recorder recorder;

    downloader().downloadImageWithUUIDCallback(url, uuid, recorder.callback());

    ASSERT_TRUE(recorder.waitForCall());
    const Recorder::Call call = recorder.first();
    // The caller gets back the URL it asked for, even after a redirect: for /moved.png this is
    // still /moved.png and not /phone.png.
    EXPECT_EQ(call.url, url);
    EXPECT_EQ(call.uuid, uuid);
    EXPECT_FALSE(call.onMainThread);
    if (c.delivered) {
        // Compared byte for byte: the caller receives the encoded file as served, not a picture
        // that was decoded and encoded again.
        EXPECT_EQ(call.data, QString::fromLatin1(c.path).endsWith(QStringLiteral(".jpg")) ? sidebartest::jpegBytes()
                                                                                          : sidebartest::pngBytes());
    } else {
        // Null is stricter than empty. In the EmptyBody case the server does send a valid answer
        // of zero bytes, and the caller must still see null.
        EXPECT_TRUE(call.data.isNull());
    }
    // Finished downloads leave the table, and each calls back once.
    EXPECT_FALSE(downloader().hasOperationWithUUID(uuid));
    // Read without polling, so the entry has to be gone from the table by the time the callback
    // can be observed. Removing it after the callback would make this check fail now and then.
    EXPECT_EQ(downloader().operationCount(), 0);
    EXPECT_EQ(recorder.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ImageDownloaderAnswerTest,
                         ::testing::Values(AnswerCase{"Png", "/phone.png", true},
                                           AnswerCase{"Jpeg", "/phone.jpg", true},
                                           AnswerCase{"RedirectToPicture", "/moved.png", true},
                                           AnswerCase{"HtmlErrorPage", "/error-page.png", false},
                                           AnswerCase{"HtmlPageWithOkStatus", "/ok-page.png", false},
                                           AnswerCase{"MissingPath", "/nothing-here.png", false},
                                           AnswerCase{"EmptyBody", "/empty.png", false},
                                           AnswerCase{"TruncatedPng", "/half.png", false},
                                           AnswerCase{"ConnectionCutMidBody", "/cut-short", false},
                                           AnswerCase{"BodyAboveTheCap", "/huge.png", false},
                                           AnswerCase{"UnannouncedBodyAboveTheCap", "/huge-unannounced", false},
                                           AnswerCase{"RedirectToFileScheme", "/to-file.png", false},
                                           AnswerCase{"EndlessRedirects", "/loop.png", false},
                                           AnswerCase{"NothingListening", "closed", false}),
                         testsupport::CaseName());

// ---------------------------------------------------------------------------
// Arguments refused before any request.

struct RefusedCase
{
    const char *name;
    // The downloader takes a QVariant, which lets a case pass nothing at all or a value of the
    // wrong type.
    QVariant object;
    // Selects the entry point: downloadSecureImageWithUUIDCallback() when true,
    // downloadImageWithUUIDCallback() otherwise.
    bool secureOnly;
    bool urlEchoed; // the caller gets its URL and identifier back (a URL of a refused scheme)
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

// No server is needed, since these arguments are turned down before a request goes out.
class ImageDownloaderRefusalTest : public ::testing::TestWithParam<RefusedCase>
{
};

// Refusals come in two kinds. An argument that is no usable URL is answered with an empty URL and
// a null identifier, while a valid URL of a refused scheme comes back together with its
// identifier.
TEST_P(ImageDownloaderRefusalTest, AnsweredAtOnceOnTheCallersThreadWithoutData)
{
    const RefusedCase c = GetParam();
    Recorder recorder;
    const QString uuid = QStringLiteral("refused");

    if (c.secureOnly)
        downloader().downloadSecureImageWithUUIDCallback(c.object, uuid, recorder.callback());
    else
        downloader().downloadImageWithUUIDCallback(c.object, uuid, recorder.callback());

    // Already answered when the call returns.
    ASSERT_EQ(recorder.count(), 1);
    const Recorder::Call call = recorder.first();
    // The callback runs inside the download call itself, so it is on the test's own thread. A
    // caller must be ready to be re-entered before that call returns.
    EXPECT_TRUE(call.onMainThread);
    EXPECT_TRUE(call.data.isNull());
    if (c.urlEchoed) {
        EXPECT_EQ(call.url, c.object.toUrl());
        EXPECT_EQ(call.uuid, uuid);
    } else {
        EXPECT_TRUE(call.url.isEmpty());
        // The identifier passed in was "refused", yet it is not handed back, so a caller cannot
        // match this kind of answer by identifier.
        EXPECT_TRUE(call.uuid.isNull());
    }
    EXPECT_EQ(downloader().operationCount(), 0);
}

// StringInsteadOfUrl holds text that would make a good URL, so it is the type inside the QVariant
// that is refused. InvalidUrl has an unclosed bracket, which QUrl cannot parse.
// PlainHttpWhereTlsIsRequired uses an http URL and is refused because secureOnly is set.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ImageDownloaderRefusalTest,
    ::testing::Values(
        RefusedCase{"Nothing", QVariant(), false, false},
        RefusedCase{"StringInsteadOfUrl", QVariant(QStringLiteral("http://127.0.0.1/a.png")), false, false},
        RefusedCase{"InvalidUrl", QVariant(QUrl(QStringLiteral("http://[::1"))), false, false},
        RefusedCase{"FileUrl", QVariant(QUrl(QStringLiteral("file:///etc/hostname"))), false, true},
        RefusedCase{"FtpUrl", QVariant(QUrl(QStringLiteral("ftp://127.0.0.1/a.png"))), false, true},
        RefusedCase{"DataUrl", QVariant(QUrl(QStringLiteral("data:image/png;base64,iVBORw0KGgo="))), false, true},
        RefusedCase{"PlainHttpWhereTlsIsRequired", QVariant(QUrl(QStringLiteral("http://127.0.0.1/a.png"))), true,
                    true}),
    testsupport::CaseName());

// ---------------------------------------------------------------------------
// Cancelling and identifiers.

TEST(ImageDownloaderCancelTest, CancelRightAfterStartNeverCallsBack)
{
    ImageTestServer server;
    server.serve(QStringLiteral("/phone.png"), sidebartest::pngBytes());
    Recorder cancelled;
    // Serves as a marker: its callback shows that the downloader's thread has got past the earlier
    // cancel, which makes the zero count below conclusive without a fixed delay.
    Recorder later;

    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/phone.png")), QStringLiteral("a"),
                                               cancelled.callback());
    // The server needs this thread's event loop to answer, and the loop has not run since the
    // download was asked for. The picture therefore cannot arrive ahead of the cancel.
    downloader().cancelDownloadImageWithUUID(QStringLiteral("a"));
    // The identifier is free as soon as cancel returns, with no wait for the downloader's thread.
    EXPECT_FALSE(downloader().hasOperationWithUUID(QStringLiteral("a")));
    // A download asked for after the cancel is handled after it on the
    // downloader's thread; once it has called back, the cancelled one is settled.
    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/phone.png")), QStringLiteral("b"),
                                               later.callback());

    ASSERT_TRUE(later.waitForCall());
    EXPECT_EQ(later.first().data, sidebartest::pngBytes());
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(downloader().operationCount(), 0);
}

TEST(ImageDownloaderCancelTest, CancelWhileTheServerIsAnsweringStopsTheRequest)
{
    ImageTestServer server;
    server.serve(QStringLiteral("/phone.png"), sidebartest::pngBytes());
    Recorder cancelled;
    Recorder later;

    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/hold/1")), QStringLiteral("slow"),
                                               cancelled.callback());
    // Makes sure the request has really reached the server; otherwise this would repeat the
    // previous test, where the cancel comes right after the start.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));
    downloader().cancelDownloadImageWithUUID(QStringLiteral("slow"));
    // The connection is dropped, so there is nobody left to answer.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 0; }));
    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/phone.png")), QStringLiteral("next"),
                                               later.callback());

    ASSERT_TRUE(later.waitForCall());
    EXPECT_EQ(cancelled.count(), 0);
    // The entry of the dropped client is still queued on the server. releaseOne() throws it away,
    // finds no live client behind it and returns false.
    EXPECT_FALSE(server.releaseOne());
}

TEST(ImageDownloaderCancelTest, UnknownIdentifierIsIgnored)
{
    ImageTestServer server;
    Recorder running;
    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/hold/1")), QStringLiteral("kept"),
                                               running.callback());
    // At this moment the request for "kept" may or may not have left yet. Neither the unknown
    // identifier nor the null one may touch it in either state.
    downloader().cancelDownloadImageWithUUID(QStringLiteral("never-used"));
    downloader().cancelDownloadImageWithUUID(QString());

    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(downloader().hasOperationWithUUID(QStringLiteral("kept")));
    server.releaseAll();
    ASSERT_TRUE(running.waitForCall());
    EXPECT_EQ(running.first().data, sidebartest::pngBytes());
}

// The table keeps one entry per identifier, and a later download takes the entry over. The earlier
// one keeps running and still calls back, but can no longer be cancelled by that identifier.
TEST(ImageDownloaderCancelTest, SecondDownloadUnderOneIdentifierIsTheOneCancelled)
{
    ImageTestServer server;
    Recorder first;
    Recorder second;
    const QString uuid = QStringLiteral("same");

    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/hold/first")), uuid, first.callback());
    // Waiting here fixes the order, so the /hold/second request is certain to be the later one.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));
    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/hold/second")), uuid, second.callback());
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 2; }));
    // Two requests are open at the server, yet one entry is counted, because operationCount()
    // follows identifiers and not connections.
    EXPECT_EQ(downloader().operationCount(), 1);

    downloader().cancelDownloadImageWithUUID(uuid);
    // One live connection must remain, and the callback checks below prove that it belongs to the
    // first download.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));
    server.releaseAll();

    // The first still completes; it runs on the same thread after the second
    // was stopped, so the second can no longer call back.
    ASSERT_TRUE(first.waitForCall());
    EXPECT_EQ(first.first().data, sidebartest::pngBytes());
    EXPECT_EQ(first.first().uuid, uuid);
    EXPECT_EQ(second.count(), 0);
    EXPECT_EQ(downloader().operationCount(), 0);
}

TEST(ImageDownloaderCancelTest, DestroyedDownloaderCallsNobodyBack)
{
    ImageTestServer server;
    // Declared outside the inner block so that it outlives the downloader whose callbacks point to
    // it.
    Recorder recorder;
    {
        // A local instance, because the shared one cannot be destroyed in the middle of the test
        // run.
        ZVImageDownloader own;
        own.downloadImageWithUUIDCallback(server.url(QStringLiteral("/hold/1")), QStringLiteral("x"),
                                          recorder.callback());
        own.downloadImageWithUUIDCallback(server.url(QStringLiteral("/hold/2")), QStringLiteral("y"),
                                          recorder.callback());
        ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 2; }));
    }
    // The downloader's thread has ended, so no callback can still come.
    EXPECT_EQ(recorder.count(), 0);
    // Destroying the downloader closes its connections, but the server notices this only once
    // events run in this thread, hence the polling.
    EXPECT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 0; }));
}

// ---------------------------------------------------------------------------
// How many at once.

TEST(ImageDownloaderLimitTest, AtMostFifteenRequestsRunAndTheRestFollowInTurn)
{
    // Qt opens at most six connections per server, so the requests are
    // spread over several servers to let the downloader's own limit show.
    constexpr int kServers = 4;
    // Twenty downloads over four servers make five per server, below Qt's six. With a limit of 15
    // the first fifteen spread as 4, 4, 4 and 3, so any waiting comes from the downloader.
    constexpr int kDownloads = 20;
    std::vector<std::unique_ptr<ImageTestServer>> servers;
    for (int i = 0; i < kServers; ++i)
        servers.push_back(std::make_unique<ImageTestServer>());
    const auto held = [&] {
        int total = 0;
        for (const auto &server : servers)
            total += server->heldCount();
        return total;
    };
    // Held by pointer because each callback keeps the address of its recorder, which must not
    // change while the vector grows.
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < kDownloads; ++i) {
        recorders.push_back(std::make_unique<Recorder>());
        downloader().downloadImageWithUUIDCallback(servers[i % kServers]->url(QStringLiteral("/hold/%1").arg(i)),
                                                   QStringLiteral("many-%1").arg(i), recorders.back()->callback());
    }
    // Read straight after the loop, before a server could answer. The places must thus be counted
    // as taken during the download calls themselves, with the remaining downloads known but
    // waiting.
    EXPECT_EQ(downloader().executingCount(), ZVImageDownloader::kMaximumConcurrentDownloads);
    EXPECT_EQ(downloader().operationCount(), kDownloads);
    ASSERT_TRUE(testsupport::waitFor([&] { return held() == ZVImageDownloader::kMaximumConcurrentDownloads; }));

    // Each answer frees one place for the next waiting download.
    int answered = 0;
    while (answered < kDownloads) {
        bool released = false;
        // Once one server has answered, the short-circuit keeps the others from being asked, so
        // each round releases exactly one request.
        for (const auto &server : servers)
            released = released || server->releaseOne();
        ASSERT_TRUE(released);
        ++answered;
        // With a limit of 15, answers 1 to 5 leave 15 held because a waiting download moves up
        // each time. After the sixth, 20 - 6 = 14 remain, and the number falls by one per answer
        // down to 0.
        const int expectedHeld = std::min(ZVImageDownloader::kMaximumConcurrentDownloads, kDownloads - answered);
        ASSERT_TRUE(testsupport::waitFor([&] { return held() == expectedHeld; })) << "after " << answered;
        EXPECT_LE(downloader().executingCount(), ZVImageDownloader::kMaximumConcurrentDownloads);
    }
    for (const auto &recorder : recorders) {
        ASSERT_TRUE(recorder->waitForCall());
        EXPECT_EQ(recorder->first().data, sidebartest::pngBytes());
    }
    EXPECT_EQ(downloader().operationCount(), 0);
    EXPECT_EQ(downloader().executingCount(), 0);
}

// ---------------------------------------------------------------------------
// What the server sees.

TEST(ImageDownloaderRequestTest, SendsTheApplicationsUserAgent)
{
    ImageTestServer server;
    server.serve(QStringLiteral("/phone.png"), sidebartest::pngBytes());
    Recorder recorder;
    downloader().downloadImageWithUUIDCallback(server.url(QStringLiteral("/phone.png")), QStringLiteral("ua"),
                                               recorder.callback());
    ASSERT_TRUE(recorder.waitForCall());
    // The server records requests in this thread, so its list can be read here without a lock. One
    // entry also shows that the picture was asked for once.
    ASSERT_EQ(server.received().size(), 1);
    // The expected form is name/version (Linux system version): a product P at version 1 on system
    // 2 would give "P/1 (Linux 2)".
    EXPECT_EQ(
        server.received().first().userAgent,
        QStringLiteral("%1/%2 (Linux %3)")
            .arg(platform::AppInfo::productName(), platform::AppInfo::version(), platform::SystemInfo::osVersion())
            .toUtf8());
}

// ---------------------------------------------------------------------------
// Downloads that must come over TLS.

class ImageDownloaderTlsTest : public ::testing::Test
{
protected:
    // Skipping in SetUp() also keeps the test body from running, so the tests below may use
    // tlsServer without checking it for null.
    void SetUp() override
    {
        if (!sidebartest::testCertificate())
            GTEST_SKIP() << "no TLS support or no openssl to make a test certificate";
        // Created here and not as a plain member, so that the certificate check comes first.
        tlsServer = std::make_unique<ImageTestServer>(true);
        ASSERT_TRUE(tlsServer->isListening());
        tlsServer->serve(QStringLiteral("/phone.png"), sidebartest::pngBytes());
        plainServer.serve(QStringLiteral("/phone.png"), sidebartest::pngBytes());
        // An absolute URL, because both scheme and port change. The plain server does hold the
        // picture, so a client that followed the redirect would be given away by its data and by
        // the server's request list.
        tlsServer->redirect(QStringLiteral("/downgrade.png"), plainServer.url(QStringLiteral("/phone.png")).toString());
        tlsServer->redirect(QStringLiteral("/moved.png"), QStringLiteral("/phone.png"));
    }

    // One identifier serves all calls because each waits for its answer before returning. The wait
    // is checked with EXPECT, since ASSERT cannot be used in a function that returns a value;
    // after a timeout the result is null data.
    QByteArray fetch(const QUrl &url, bool secureOnly)
    {
        Recorder recorder;
        if (secureOnly)
            downloader().downloadSecureImageWithUUIDCallback(url, QStringLiteral("tls"), recorder.callback());
        else
            downloader().downloadImageWithUUIDCallback(url, QStringLiteral("tls"), recorder.callback());
        EXPECT_TRUE(recorder.waitForCall());
        return recorder.first().data;
    }

    std::unique_ptr<ImageTestServer> tlsServer;
    ImageTestServer plainServer;
};

// A redirect that stays on https is followed even when TLS is required, and the ordinary entry
// point accepts https as well.
TEST_F(ImageDownloaderTlsTest, SecureDownloadGetsThePictureOverTls)
{
    EXPECT_EQ(fetch(tlsServer->url(QStringLiteral("/phone.png")), true), sidebartest::pngBytes());
    EXPECT_EQ(fetch(tlsServer->url(QStringLiteral("/moved.png")), true), sidebartest::pngBytes());
    EXPECT_EQ(fetch(tlsServer->url(QStringLiteral("/phone.png")), false), sidebartest::pngBytes());
}

TEST_F(ImageDownloaderTlsTest, SecureDownloadRefusesARedirectToPlainHttp)
{
    EXPECT_TRUE(fetch(tlsServer->url(QStringLiteral("/downgrade.png")), true).isNull());
    // Null data alone could also mean that the picture was fetched and then dropped. The empty
    // list shows that the plain server was not contacted at all.
    EXPECT_TRUE(plainServer.received().isEmpty());
}

TEST_F(ImageDownloaderTlsTest, NoDownloadFollowsARedirectFromTlsToPlainHttp)
{
    // Plain http may be asked for directly, but an answer that began over TLS
    // never continues without it.
    EXPECT_TRUE(fetch(tlsServer->url(QStringLiteral("/downgrade.png")), false).isNull());
    EXPECT_TRUE(plainServer.received().isEmpty());
}

TEST_F(ImageDownloaderTlsTest, UntrustedCertificateGivesNoPicture)
{
    // The same server under a name its certificate does not carry.
    QUrl url = tlsServer->url(QStringLiteral("/phone.png"));
    url.setHost(QStringLiteral("localhost"));
    EXPECT_TRUE(fetch(url, true).isNull());
}

// ---------------------------------------------------------------------------
// One operation on its own.

struct OperationResult
{
    // A counter and not a flag, so that a second completion would show.
    int calls = 0;
    QByteArray data;
    platform::Error error;
};

// The completion handler writes into result by reference, so result must live at least as long as
// the operation can still finish. The tests declare it before the operation for that reason.
std::shared_ptr<ZVImageDownloadOperation> makeOperation(const QUrl &url, OperationResult &result)
{
    return std::make_shared<ZVImageDownloadOperation>(url, QStringLiteral("op"), 0,
                                                      [&result](const QByteArray &data, const platform::Error &error) {
                                                          ++result.calls;
                                                          result.data = data;
                                                          result.error = error;
                                                      });
}

// The operation is driven directly, without a downloader. An HTML body with status 404 still
// counts as a success here, so rejecting what is not a picture is the business of whoever receives
// the body.
TEST(ImageDownloadOperationTest, RunsFromCreatedThroughExecutingToFinishedAndHandsOverTheRawBody)
{
    ImageTestServer server;
    server.serve(QStringLiteral("/page"), "<html>not a picture</html>", "text/html", 404);
    // Declared before the operation and therefore destroyed after it, so the operation does not
    // outlive the manager that carries its request.
    QNetworkAccessManager manager;
    OperationResult result;
    const auto operation = makeOperation(server.url(QStringLiteral("/page")), result);
    EXPECT_EQ(operation->state(), ZVImageDownloadOperation::Created);
    EXPECT_TRUE(operation->isConcurrent());
    EXPECT_FALSE(operation->isExecuting());

    // Called on the thread that owns the manager, as Qt requires for network requests. The state
    // is already executing on return, before any answer can come in.
    operation->startOnDelegateQueue(&manager);
    EXPECT_TRUE(operation->isExecuting());
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls > 0; }));
    EXPECT_TRUE(operation->isFinished());
    // The status is not examined: the body is what the reader judges.
    EXPECT_EQ(result.data, QByteArray("<html>not a picture</html>"));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.calls, 1);
}

// The URL is well formed and the missing manager is the obstacle, so nothing is sent. The error
// arrives before startOnDelegateQueue() returns, which is why the checks need no wait.
TEST(ImageDownloadOperationTest, RequestThatCannotBeMadeFinishesAtOnceWithAnError)
{
    OperationResult result;
    const auto operation = makeOperation(QUrl(QStringLiteral("http://127.0.0.1:1/x.png")), result);
    operation->startOnDelegateQueue(nullptr);
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.data.isNull());
    EXPECT_EQ(result.error.code(), ZVImageDownloadOperation::RequestNotCreated);
    EXPECT_TRUE(operation->isFinished());
}

TEST(ImageDownloadOperationTest, CancelledBeforeStartNeverRuns)
{
    ImageTestServer server;
    QNetworkAccessManager manager;
    OperationResult result;
    const auto operation = makeOperation(server.url(QStringLiteral("/hold/1")), result);
    // Cancelling sets the state without reporting anything: the handler gets neither data nor an
    // error, as the zero count at the end confirms.
    operation->cancel();
    EXPECT_TRUE(operation->isCancelled());
    operation->startOnDelegateQueue(&manager);
    // Gives anything that the start might have queued a chance to run before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_EQ(result.calls, 0);
}

} // namespace
