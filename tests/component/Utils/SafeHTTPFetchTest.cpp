// The one HTTP fetch of the program: whatever the server does, the caller gets
// exactly one answer, bounded in size and time, and never from a scheme the
// request did not allow.

#include "Utils/ZVSafeHTTPFetch.h"
#include "support/CaseName.h"

#include "support/TestSupport.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The server's large answers are derived from this cap: 65537 bytes, one too many, when the length
// is announced, and 262144 bytes when it is not.
constexpr qint64 kSmallCap = 64 * 1024;

// Fixed answers by path on 127.0.0.1; "/hold" answers only when released.
class FetchTestServer
{
public:
    // What the server saw of one request, kept so that a test can compare it with what was sent.
    struct Seen
    {
        QByteArray method;
        QString path;
        QByteArray body;
        QByteArray marker; // the "X-Marker" header
    };

    FetchTestServer()
    {
        // A proxy configured on the machine must not come between the client and the loopback
        // server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // No routes are registered, so each request ends up in this handler and answer() alone
        // decides by path.
        m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            answer(request, std::move(responder));
        });
        // Port 0 lets the system pick a free port, so test runs side by side do not collide; url()
        // builds its addresses from the result.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    const QList<Seen> &received() const { return m_received; }
    // Tests wait for this to become 1 before they interfere, which proves that the request has
    // arrived and is still unanswered.
    qsizetype heldCount() const { return qsizetype(m_held.size()); }
    // Answers the held requests whose clients are still there.
    void releaseHeld()
    {
        // A client may have timed out or been aborted meanwhile. The QPointer is null once its
        // socket is destroyed, and a socket that is closing is passed over by its state.
        for (Held &held : m_held) {
            if (held.socket && held.socket->state() == QAbstractSocket::ConnectedState)
                held.responder.write(QByteArray("late"), "text/plain");
        }
        m_held.clear();
    }

private:
    // The responder can only be moved, and keeping it here keeps the request unanswered. The
    // socket is kept beside it to tell whether the client is still connected.
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QHttpServerResponder responder;
    };

    void answer(const QHttpServerRequest &request, QHttpServerResponder &&responder)
    {
        Seen seen;
        seen.path = request.url().path();
        seen.body = request.body();
        // The method is turned back into the text that a request carries in its method field, so
        // the two can be compared.
        switch (request.method()) {
        case QHttpServerRequest::Method::Get:
            seen.method = "GET";
            break;
        case QHttpServerRequest::Method::Post:
            seen.method = "POST";
            break;
        case QHttpServerRequest::Method::Put:
            seen.method = "PUT";
            break;
        default:
            seen.method = "other";
        }
        for (const auto &[name, value] : request.headers()) {
            // HTTP header names do not depend on letter case, and a client may send them in
            // another one.
            if (name.compare("X-Marker", Qt::CaseInsensitive) == 0)
                seen.marker = value;
        }
        // Recorded before the answer is chosen, so held and redirected requests are counted too.
        m_received.append(seen);
        const QString &path = seen.path;

        if (path == QStringLiteral("/hold")) {
            // The socket has to be fetched first, because the responder is moved away on the next
            // line.
            QPointer<QTcpSocket> socket = responder.socket();
            m_held.push_back(Held{socket, std::move(responder)});
        } else if (path == QStringLiteral("/ok")) {
            responder.write(QByteArray("hello"), {{"Content-Type", "text/plain"}, {"X-Answer", "yes"}},
                            QHttpServerResponder::StatusCode::Ok);
        } else if (path == QStringLiteral("/big-announced")) {
            responder.write(QByteArray(kSmallCap + 1, 'a'), "application/octet-stream");
        } else if (path == QStringLiteral("/big-unannounced")) {
            // No length: the body runs until the server hangs up.
            responder.writeStatusLine();
            // There is no Content-Length here, so the client cannot refuse the body beforehand and
            // has to count the bytes as they come.
            responder.writeHeader("Content-Type", "application/octet-stream");
            responder.writeHeader("Connection", "close");
            responder.writeBody(QByteArray(kSmallCap * 4, 'b'));
            // disconnectFromHost() waits until the pending data is written, so the close marks the
            // end of the body and does not cut it off.
            responder.socket()->disconnectFromHost();
        } else if (path == QStringLiteral("/to-ok")) {
            redirect(std::move(responder), url(QStringLiteral("/ok")).toString());
        } else if (path == QStringLiteral("/to-elsewhere")) {
            // The .invalid domain is reserved and never resolves. Had the fetch followed the
            // redirect, the result would be a network failure and not the refusal the test
            // expects.
            redirect(std::move(responder), QStringLiteral("http://example.invalid/ok"));
        } else if (path == QStringLiteral("/to-file")) {
            redirect(std::move(responder), QStringLiteral("file:///etc/hostname"));
        } else if (path == QStringLiteral("/loop")) {
            // The relative location resolves to this same path, so each redirect followed leads to
            // the next.
            redirect(std::move(responder), QStringLiteral("/loop"));
        } else {
            responder.write(QByteArray("no such page"), "text/plain", QHttpServerResponder::StatusCode::NotFound);
        }
    }

    // Sends status 302 with the target in Location. The short body is there to be ignored: a
    // followed redirect must bring the body of its target.
    static void redirect(QHttpServerResponder &&responder, const QString &location)
    {
        responder.write(QByteArray("moved"), {{"Location", location.toUtf8()}, {"Content-Type", "text/plain"}},
                        QHttpServerResponder::StatusCode::Found);
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    QList<Seen> m_received;
    std::deque<Held> m_held;
};

// Counts the answers one fetch gives.
struct Answers
{
    int count = 0;
    ZVSafeHTTPFetch::Result last;

    // With a context the answer is tied to the life of that object and is not delivered once it is
    // gone. Without one it is always delivered.
    ZVSafeHTTPFetch::Done callback(const QObject *context = nullptr)
    {
        auto record = [this](const ZVSafeHTTPFetch::Result &result) {
            ++count;
            last = result;
        };
        if (context)
            return ZVSafeHTTPFetch::Done(context, record);
        return ZVSafeHTTPFetch::Done(record);
    }
};

// The manager is declared after the server and therefore destroyed first, so the client side is
// gone before the server it talks to.
class SafeHTTPFetchTest : public ::testing::Test
{
protected:
    ZVSafeHTTPFetch::Request localRequest(const QString &path) const
    {
        ZVSafeHTTPFetch::Request request;
        request.url = server.url(path);
        request.allowLoopbackHttp = true;
        request.maximumBodyBytes = kSmallCap;
        return request;
    }

    // Runs the fetch until it has answered and gone, so that a second answer
    // would already have been counted.
    void runToEnd(const ZVSafeHTTPFetch::Request &request, Answers &answers)
    {
        // The QPointer becomes null when the fetch deletes itself, which is how the end is noticed
        // without owning it.
        QPointer<ZVSafeHTTPFetch> fetch = ZVSafeHTTPFetch::start(&manager, request, answers.callback());
        // start() must return before the answer is given, so that a caller can finish its own
        // set-up first.
        EXPECT_EQ(answers.count, 0) << "answered before start returned";
        ASSERT_TRUE(testsupport::waitFor([&] { return answers.count > 0 && fetch.isNull(); }));
    }

    FetchTestServer server;
    QNetworkAccessManager manager;
};

TEST_F(SafeHTTPFetchTest, ACompleteAnswerBringsStatusHeadersAndBodyOnce)
{
    Answers answers;
    runToEnd(localRequest(QStringLiteral("/ok")), answers);

    EXPECT_EQ(answers.count, 1);
    EXPECT_FALSE(answers.last.error);
    EXPECT_EQ(answers.last.status, 200);
    EXPECT_EQ(answers.last.body, QByteArray("hello"));
    bool sawHeader = false;
    // The server's headers may arrive in any order and among others, so the whole list is
    // searched.
    for (const auto &[name, value] : answers.last.headers)
        sawHeader |= name.compare("X-Answer", Qt::CaseInsensitive) == 0 && value == "yes";
    EXPECT_TRUE(sawHeader);
}

TEST_F(SafeHTTPFetchTest, AnErrorStatusIsAnAnswerWithItsBodyNotAFailure)
{
    Answers answers;
    // The server has no branch for this path and falls through to its 404 answer.
    runToEnd(localRequest(QStringLiteral("/missing")), answers);

    EXPECT_EQ(answers.count, 1);
    EXPECT_FALSE(answers.last.error);
    EXPECT_EQ(answers.last.status, 404);
    EXPECT_EQ(answers.last.body, QByteArray("no such page"));
}

TEST_F(SafeHTTPFetchTest, MethodBodyAndHeadersReachTheServer)
{
    for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST"), QByteArray("PUT")}) {
        ZVSafeHTTPFetch::Request request = localRequest(QStringLiteral("/ok"));
        request.method = method;
        // GET goes out without a body, and the server must then see an empty one. The others carry
        // a text naming their own method, so a body left from an earlier round would be noticed.
        if (method != "GET")
            request.body = "payload of " + method;
        request.headers.emplaceBack("X-Marker", method);
        Answers answers;
        runToEnd(request, answers);

        ASSERT_FALSE(server.received().isEmpty());
        // The list grows over the three rounds, so the latest entry is the one that belongs to
        // this round.
        const FetchTestServer::Seen seen = server.received().last();
        EXPECT_EQ(seen.method, method);
        EXPECT_EQ(seen.body, request.body);
        EXPECT_EQ(seen.marker, method);
        EXPECT_EQ(answers.last.status, 200) << method.constData();
    }
}

// ---------------------------------------------------------------------------
// Which URLs may be asked for at all.

struct UrlCase
{
    // Names the row in the test output, through PrintTo() and the name generator.
    const char *name;
    const char *url;
    QStringList schemes;
    bool loopbackHttp;
    bool allowed;
};

// Without this, GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const UrlCase &c, std::ostream *os)
{
    *os << c.name;
}

class SafeHTTPFetchUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(SafeHTTPFetchUrlTest, OnlyAllowedWebSchemesAreAsked)
{
    const UrlCase c = GetParam();
    EXPECT_EQ(ZVSafeHTTPFetch::isUrlAllowed(QUrl(QString::fromLatin1(c.url)), c.schemes, c.loopbackHttp), c.allowed);
}

const QStringList kHttps{QStringLiteral("https")};
const QStringList kWeb{QStringLiteral("http"), QStringLiteral("https")};

INSTANTIATE_TEST_SUITE_P(
    Urls, SafeHTTPFetchUrlTest,
    ::testing::Values(UrlCase{"Https", "https://example.com/x", kHttps, false, true},
                      UrlCase{"HttpsUpperCaseScheme", "HTTPS://example.com/x", kHttps, false, true},
                      UrlCase{"HttpWhenOnlyHttps", "http://example.com/x", kHttps, false, false},
                      UrlCase{"HttpToRemoteWithLoopbackAllowance", "http://example.com/x", kHttps, true, false},
                      UrlCase{"HttpToLoopbackWithoutAllowance", "http://127.0.0.1:8080/x", kHttps, false, false},
                      UrlCase{"HttpToLoopbackWithAllowance", "http://127.0.0.1:8080/x", kHttps, true, true},
                      UrlCase{"HttpToIPv6LoopbackWithAllowance", "http://[::1]:8080/x", kHttps, true, true},
                      UrlCase{"HttpWhenWebSchemesAllowed", "http://example.com/x", kWeb, false, true},
                      UrlCase{"FileEvenWhenListed", "file:///etc/hostname",
                              QStringList{QStringLiteral("file"), QStringLiteral("https")}, true, false},
                      UrlCase{"FtpEvenWhenListed", "ftp://example.com/x", QStringList{QStringLiteral("ftp")}, false,
                              false},
                      UrlCase{"NoHost", "https:///x", kHttps, false, false}, UrlCase{"Empty", "", kHttps, true, false}),
    testsupport::CaseName());

TEST_F(SafeHTTPFetchTest, ARefusedRequestIsAnsweredOnceLaterWithoutAsking)
{
    Answers answers;
    ZVSafeHTTPFetch::Request request = localRequest(QStringLiteral("/ok"));
    // The URL is now plain HTTP without an allowance. The refusal still comes through the callback
    // after start() has returned, and the server's empty list shows that nothing was sent.
    request.allowLoopbackHttp = false;
    runToEnd(request, answers);

    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last.error.code(), ZVSafeHTTPFetch::SchemeNotAllowed);
    EXPECT_FALSE(answers.last.status);
    EXPECT_TRUE(server.received().isEmpty());
}

TEST(SafeHTTPFetchWithoutManagerTest, IsAnsweredOnceWithRequestNotCreated)
{
    ZVSafeHTTPFetch::Request request;
    // The URL itself is acceptable, so the missing manager is the only reason left for the error.
    request.url = QUrl(QStringLiteral("https://example.com/x"));
    Answers answers;
    QPointer<ZVSafeHTTPFetch> fetch = ZVSafeHTTPFetch::start(nullptr, request, answers.callback());
    // The missing manager is not reported from within start() either; the answer arrives through
    // the event loop.
    EXPECT_EQ(answers.count, 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return answers.count > 0 && fetch.isNull(); }));
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last.error.code(), ZVSafeHTTPFetch::RequestNotCreated);
}

// ---------------------------------------------------------------------------
// Bounds: redirects, size, time.

struct BoundCase
{
    const char *name;
    const char *path;
    qint64 code; // expected error code, 0 for an answer
};

void PrintTo(const BoundCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class SafeHTTPFetchBoundTest : public SafeHTTPFetchTest, public ::testing::WithParamInterface<BoundCase>
{
};

TEST_P(SafeHTTPFetchBoundTest, AnswersOnceWithinTheBounds)
{
    const BoundCase c = GetParam();
    Answers answers;
    runToEnd(localRequest(QString::fromLatin1(c.path)), answers);

    EXPECT_EQ(answers.count, 1);
    // A followed redirect shows only its final answer, status 200 and "hello". On an error both
    // status and body stay empty, even where the server had already sent a 200 and part of the
    // body.
    if (c.code == 0) {
        EXPECT_FALSE(answers.last.error);
        EXPECT_EQ(answers.last.status, 200);
        EXPECT_EQ(answers.last.body, QByteArray("hello"));
    } else {
        EXPECT_EQ(answers.last.error.domain(), ZVSafeHTTPFetch::ErrorDomain);
        EXPECT_EQ(answers.last.error.code(), c.code);
        EXPECT_FALSE(answers.last.status);
        EXPECT_TRUE(answers.last.body.isEmpty());
    }
}

// The oversized body appears in two forms because one can be recognised from its announced length
// and the other only while it is being received.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SafeHTTPFetchBoundTest,
    ::testing::Values(BoundCase{"RedirectToAnAllowedUrl", "/to-ok", 0},
                      BoundCase{"RedirectToRemotePlainHttp", "/to-elsewhere", ZVSafeHTTPFetch::SchemeNotAllowed},
                      // Qt itself refuses to leave the web for a file.
                      BoundCase{"RedirectToFile", "/to-file", ZVSafeHTTPFetch::NetworkFailure},
                      BoundCase{"AnnouncedBodyAboveTheCap", "/big-announced", ZVSafeHTTPFetch::BodyTooLarge},
                      BoundCase{"UnannouncedBodyAboveTheCap", "/big-unannounced", ZVSafeHTTPFetch::BodyTooLarge}),
    testsupport::CaseName());

TEST_F(SafeHTTPFetchTest, EndlessRedirectsEndWithOneAnswerAfterABoundedNumberOfRequests)
{
    ZVSafeHTTPFetch::Request request = localRequest(QStringLiteral("/loop"));
    // Three redirects allow four requests in all: the first one and one for each redirect.
    request.maximumRedirects = 3;
    Answers answers;
    runToEnd(request, answers);

    EXPECT_EQ(answers.count, 1);
    // An error without a status and a final redirect status are both accepted as the end; a
    // success is not, since no page was ever reached.
    EXPECT_FALSE(answers.last.status && *answers.last.status >= 200 && *answers.last.status < 300);
    // One request and one per allowed redirect; Qt may send some of them
    // again on fresh connections (more often on a busy machine), but an
    // unchecked loop would go on far past this (Qt's own limit is 50).
    EXPECT_LE(server.received().size(), 8 * (request.maximumRedirects + 1));
}

TEST_F(SafeHTTPFetchTest, AStalledTransferTimesOutOnce)
{
    ZVSafeHTTPFetch::Request request = localRequest(QStringLiteral("/hold"));
    // The server keeps this path unanswered, so only the time limit can end the fetch. It is short
    // to keep the test quick.
    request.timeoutMilliseconds = 200;
    Answers answers;
    runToEnd(request, answers);

    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last.error.code(), ZVSafeHTTPFetch::TimedOut);
    // The request was sent, and it was not repeated after the time ran out.
    EXPECT_EQ(server.received().size(), 1);
}

// ---------------------------------------------------------------------------
// Ending early.

TEST_F(SafeHTTPFetchTest, AbortAnswersOnceEvenWhenRepeated)
{
    Answers answers;
    QPointer<ZVSafeHTTPFetch> fetch =
        ZVSafeHTTPFetch::start(&manager, localRequest(QStringLiteral("/hold")), answers.callback());
    // Aborting only after the request has arrived makes sure that a transfer under way is being
    // ended, not one that has yet to start.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));

    // Aborted from the event loop, as callers do, so that the fetch can go.
    QTimer::singleShot(0, fetch.data(), [&] {
        // The second call comes while the fetch object still exists, because it is deleted only
        // after control returns to the event loop. It must not produce another answer.
        fetch->abort();
        fetch->abort();
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return fetch.isNull(); }));
    server.releaseHeld();

    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last.error.code(), ZVSafeHTTPFetch::Aborted);
}

TEST_F(SafeHTTPFetchTest, AReceiverThatHasGoneIsNeverCalled)
{
    Answers answers;
    // The callback is bound to this object, which stands for a window or controller that may be
    // closed during a transfer.
    auto receiver = std::make_unique<QObject>();
    QPointer<ZVSafeHTTPFetch> fetch =
        ZVSafeHTTPFetch::start(&manager, localRequest(QStringLiteral("/hold")), answers.callback(receiver.get()));
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));

    // The receiver goes first and the server answers after it, so the fetch completes normally
    // with nobody left to tell.
    receiver.reset();
    server.releaseHeld();
    // The fetch goes once it has answered (to nobody).
    ASSERT_TRUE(testsupport::waitFor([&] { return fetch.isNull(); }));
    // Answers itself is still alive, so a call made in spite of the missing receiver would be
    // counted here.
    EXPECT_EQ(answers.count, 0);
}

TEST_F(SafeHTTPFetchTest, AManagerThatGoesEndsItsFetchesWithOneAnswer)
{
    // The test owns this manager, separately from the fixture's, so that it can be destroyed in
    // the middle of a transfer.
    auto own = std::make_unique<QNetworkAccessManager>();
    Answers answers;
    QPointer<ZVSafeHTTPFetch> fetch =
        ZVSafeHTTPFetch::start(own.get(), localRequest(QStringLiteral("/hold")), answers.callback());
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }));

    own.reset();
    // There is no waiting here: the fetch has to give its answer and be gone by the time the
    // manager's destructor returns, since no event loop runs in between.
    EXPECT_TRUE(fetch.isNull());
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last.error.code(), ZVSafeHTTPFetch::Aborted);
}

} // namespace
