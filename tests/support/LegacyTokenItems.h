#pragma once
// The tokens earlier versions kept in the keychain live under the product's
// fixed service and account names in the one Secret Service of the test run,
// so every test that touches them takes its turn through a lock file named
// after the session bus, and starts and ends with neither item there.

#include "network/ZorviaNetwork.h"
#include "platform/SecretStore.h"

#include <QHash>
#include <QLockFile>

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class LegacyTokenItemsTurn
{
public:
    ::testing::AssertionResult begin()
    {
        const size_t bus = qHash(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        m_turn = std::make_unique<QLockFile>(QStringLiteral("/tmp/tandemo-secret-service-%1.lock").arg(bus));
        m_turn->setStaleLockTime(0);
        if (!m_turn->lock())
            return ::testing::AssertionFailure() << "the Secret Service turn could not be taken";
        if (platform::SecretStore::read(kTokenService, kAccessTokenAccount).status ==
            platform::SecretStore::NotAvailable)
            return ::testing::AssertionFailure() << "no Secret Service: run the tests through scripts/test.sh";
        clear();
        return ::testing::AssertionSuccess();
    }
    ~LegacyTokenItemsTurn()
    {
        if (m_turn && m_turn->isLocked())
            clear();
    }

private:
    static void clear()
    {
        platform::SecretStore::remove(kTokenService, kAccessTokenAccount);
        platform::SecretStore::remove(kTokenService, kRefreshTokenAccount);
    }

    std::unique_ptr<QLockFile> m_turn;
};

} // namespace testsupport
