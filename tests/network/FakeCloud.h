#pragma once
// A fake cloud for one test: the server over TLS on 127.0.0.1 with every host
// of the cloud requests pointed at it and its certificate trusted through the
// setting the program uses, and helpers to send through the agent and wait.

#include "cloudserver/ZVFakeCloudServer.h"
#include "network/ZVBaseRequest.h"
#include "network/ZVNetworkAgent.h"
#include "platform/Error.h"

#include <QVariant>
#include <optional>

namespace networktest {

// The fake server's host label of each host kind 0 to 5.
QString labelOfHostKind(quint64 kind);

class FakeCloud
{
public:
    FakeCloud();
    ~FakeCloud();
    FakeCloud(const FakeCloud &) = delete;
    FakeCloud &operator=(const FakeCloud &) = delete;

    bool started() const { return m_started; }
    QString error() const { return m_error; }
    ZVFakeCloudServer &server() { return m_server; }

    // The outcome of one request sent through an agent.
    struct Outcome
    {
        int calls = 0;
        bool succeeded = false;
        QVariant response;
        platform::Error error;
    };
    // Sends the request and waits until a callback ran (or the time ran out).
    Outcome send(const ZVBaseRequest &request, ZVNetworkAgent &agent, int timeoutMs = 10000);
    Outcome send(const ZVBaseRequest &request) { return send(request, ZVNetworkAgent::sharedNetworkAgent()); }
    // The one logged request; fails the test when there is not exactly one.
    ZVFakeCloudServer::LoggedRequest onlyRequest();

private:
    ZVFakeCloudServer m_server;
    bool m_started = false;
    QString m_error;
};

} // namespace networktest
