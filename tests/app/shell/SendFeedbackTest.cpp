// Help > Send Feedback against a feedback service on 127.0.0.1: when the
// service does not take the report the user is told so, and the report sent
// again once the service takes it says nothing more.
#include "app/window/WindowTestSupport.h"

#include "UsageStatistics/FRLog.h"
#include "platform/Localization.h"
#include "shell/TDMainMenu.h"

#include <QAction>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers every request with the next status of its queue (200 once empty).
class FeedbackService
{
public:
    FeedbackService()
    {
        m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            m_puts += request.method() == QHttpServerRequest::Method::Put ? 1 : 0;
            int status = 200;
            if (!m_statuses.empty()) {
                status = m_statuses.front();
                m_statuses.pop_front();
            }
            responder.write(QByteArray(), "text/plain", static_cast<QHttpServerResponder::StatusCode>(status));
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/feedback/").arg(m_port); }
    void queue(int status) { m_statuses.push_back(status); }
    int puts() const { return m_puts; }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    std::deque<int> m_statuses;
    int m_puts = 0;
};

// Points the process's usage log at the service before anything makes it.
struct LogAtService
{
    explicit LogAtService(const FeedbackService &service)
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), service.url());
        FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), QStringLiteral("http://127.0.0.1:9/apptracker"));
    }
};

class SendFeedbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FRLog::sharedReporter()->uploaURL().toString().left(service.url().size()), service.url());
        menu = new TDMainMenu(f.delegate.get(), f.window);
    }

    QList<platform::AlertRequest> notSent() const
    {
        QList<platform::AlertRequest> alerts;
        for (const platform::AlertRequest &alert : f.prompter.askedAlerts())
            if (alert.title == platform::L(QStringLiteral("FeedbackNotSentTitle")))
                alerts << alert;
        return alerts;
    }

    FeedbackService service;
    LogAtService log{service};
    windowtest::WindowFixture f;
    QPointer<TDMainMenu> menu;
};

} // namespace

TEST_F(SendFeedbackTest, AReportTheServiceRefusesIsToldAndOneItTakesIsNot)
{
    QAction *send = menu->action(QStringLiteral("menuSendFeedback"));
    ASSERT_NE(send, nullptr);

    service.queue(500);
    send->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return !notSent().isEmpty(); }, 10000));
    EXPECT_GE(service.puts(), 1);
    const platform::AlertRequest told = notSent().first();
    EXPECT_EQ(told.informative, platform::L(QStringLiteral("FeedbackNotSentInformative")));
    EXPECT_EQ(told.buttons, QStringList{platform::L(QStringLiteral("OK"))});

    // The service takes the next one (the kept report with it): nothing more is said.
    const int before = service.puts();
    send->trigger();
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return service.puts() > before && FRLog::sharedReporter()->getgzLogFiles().isEmpty(); }, 10000));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(notSent().size(), 1);
}
