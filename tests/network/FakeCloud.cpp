/*
 * Starts the fake server and points the process-wide host settings at it for the life of one
 * object. The constructor sets the overrides after a good start and the destructor clears them
 * with null variants, so two live objects would redirect each other's hosts. send() runs the event
 * loop until the agent has answered and returns what the callbacks stored; onlyRequest() then
 * reads what the server logged.
 */
#include "FakeCloud.h"

#include "network/ZVNetworkConfig.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace networktest {

QString labelOfHostKind(quint64 kind)
{
    return ZVFakeCloudServer::standardHostLabels().value(int(kind));
}

FakeCloud::FakeCloud()
{
    // A failed start leaves the overrides unset, so callers must check started() before they send.
    m_started = m_server.start(&m_error);
    if (!m_started)
        return;
    for (quint64 kind = 0; kind < ZVNetworkConfig::kHostKindCount; ++kind)
        ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::hostKeyForType(kind),
                                                m_server.hostName(labelOfHostKind(kind)));
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kSpeechHostKey,
                                            m_server.hostName(QStringLiteral("speech")));
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kTrustedCertificateKey, m_server.certificatePath());
}

FakeCloud::~FakeCloud()
{
    for (quint64 kind = 0; kind < ZVNetworkConfig::kHostKindCount; ++kind)
        ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::hostKeyForType(kind), QVariant());
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kSpeechHostKey, QVariant());
    ZVNetworkConfig::setConfigValueOverride(ZVNetworkConfig::kTrustedCertificateKey, QVariant());
}

FakeCloud::Outcome FakeCloud::send(const ZVBaseRequest &request, ZVNetworkAgent &agent, int timeoutMs)
{
    // Shared with both callbacks, so one that runs after the wait has given up still writes to
    // live memory.
    auto outcome = std::make_shared<Outcome>();
    agent.addRequestWithCompletionBlockSuccessFailure(
        request,
        [outcome](QNetworkReply *, const QVariant &response) {
            ++outcome->calls;
            outcome->succeeded = true;
            outcome->response = response;
        },
        [outcome](QNetworkReply *, const platform::Error &error) {
            ++outcome->calls;
            outcome->error = error;
        });
    EXPECT_TRUE(testsupport::waitFor([&] { return outcome->calls > 0; }, timeoutMs));
    // A second answer would come through the same event loop right behind.
    EXPECT_TRUE(testsupport::runQueuedEvents());
    return *outcome;
}

ZVFakeCloudServer::LoggedRequest FakeCloud::onlyRequest()
{
    const QList<ZVFakeCloudServer::LoggedRequest> log = m_server.requestLog();
    EXPECT_EQ(log.size(), 1);
    // value(0) yields a default-constructed request when the log is empty, where at(0) would be
    // out of range.
    return log.value(0);
}

} // namespace networktest
