// The pairing listener on loopback: a phone that sends its own address is
// taken; other peers, other texts and silent peers are closed and the next
// connection is awaited.

#include "connect/ZVQRAddressListener.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// A phone at its own loopback address that connects to the code's port.
class Phone
{
public:
    // Binding before connecting sets the source address, so the listener sees the given loopback
    // address as its peer. The connection is only started here; connected() waits for it.
    explicit Phone(const QString &own, quint16 port)
    {
        socket.bind(QHostAddress(own));
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() { return socket.waitForConnected(10000); }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        // Hands the bytes to the system at once instead of leaving them for the next turn of the
        // event loop.
        socket.flush();
    }
    QTcpSocket socket;
};

class QRAddressListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caller names no port; the one in use is read back from the listener and must match
        // the returned code text. The assertions come first because the code is dereferenced
        // below.
        const std::optional<QString> code = listener.listen(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(code.has_value());
        ASSERT_TRUE(listener.isListening());
        EXPECT_EQ(*code, QStringLiteral("127.0.0.1:%1").arg(listener.port()));
    }
    // Waits until the listener has closed the phone's connection.
    bool closedByListener(Phone &phone)
    {
        // The phone's socket becomes unconnected once the other end closes. After 20000 ms this
        // gives up and returns false, so a listener that keeps the connection fails the test
        // instead of hanging it.
        return testsupport::waitFor([&] { return phone.socket.state() == QAbstractSocket::UnconnectedState; }, 20000);
    }
    ZVQRAddressListener listener;
};

TEST_F(QRAddressListenerTest, APhoneThatSendsItsOwnAddressIsTakenAndTheListenerCloses)
{
    // The spy is attached before the phone connects, so no signal can slip by.
    QSignalSpy received(&listener, &ZVQRAddressListener::received);
    Phone phone(QStringLiteral("127.0.0.7"), listener.port());
    ASSERT_TRUE(phone.connected());
    phone.send("127.0.0.7");
    ASSERT_TRUE(testsupport::waitFor([&] { return received.count() == 1; }, 20000));
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("127.0.0.7"));
    // One accepted address ends the listening; a refused one does not.
    EXPECT_FALSE(listener.isListening());
}

TEST_F(QRAddressListenerTest, TheTextEndsAtTheFirstZeroByte)
{
    QSignalSpy received(&listener, &ZVQRAddressListener::received);
    Phone phone(QStringLiteral("127.0.0.9"), listener.port());
    ASSERT_TRUE(phone.connected());
    // The length is given because the zero byte would otherwise end the text: 9 characters, the
    // zero and 7 more make 17.
    phone.send(QByteArray("127.0.0.9\0garbage", 17));
    ASSERT_TRUE(testsupport::waitFor([&] { return received.count() == 1; }, 20000));
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("127.0.0.9"));
}

struct RefusedCase
{
    const char *name;
    QString from;
    QByteArray sent;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class QRAddressListenerRefusalTest : public QRAddressListenerTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(QRAddressListenerRefusalTest, AConnectionThatFailsACheckIsClosedAndTheNextOneIsStillHeard)
{
    QSignalSpy received(&listener, &ZVQRAddressListener::received);
    Phone intruder(GetParam().from, listener.port());
    ASSERT_TRUE(intruder.connected());
    intruder.send(GetParam().sent);
    // The close is awaited first; only then do the open listener and the empty spy show that the
    // refusal is complete.
    EXPECT_TRUE(closedByListener(intruder));
    EXPECT_TRUE(listener.isListening());
    EXPECT_EQ(received.count(), 0);

    // A second, honest phone shows that the listener still serves. The spy is the same one, so a
    // count of 1 also means the refused text was not reported.
    Phone phone(QStringLiteral("127.0.0.5"), listener.port());
    ASSERT_TRUE(phone.connected());
    phone.send("127.0.0.5");
    ASSERT_TRUE(testsupport::waitFor([&] { return received.count() == 1; }, 20000));
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("127.0.0.5"));
}

INSTANTIATE_TEST_SUITE_P(
    Peers, QRAddressListenerRefusalTest,
    ::testing::Values(RefusedCase{"another address than its own", QStringLiteral("127.0.0.3"), "127.0.0.4"},
                      RefusedCase{"garbage text", QStringLiteral("127.0.0.3"), "hello phone"},
                      RefusedCase{"not UTF-8", QStringLiteral("127.0.0.3"), "\xff\xfe\x80"},
                      RefusedCase{"a loose address", QStringLiteral("127.0.0.3"), "127.0.0.03"},
                      RefusedCase{"an address with a newline", QStringLiteral("127.0.0.3"), "127.0.0.3\n"},
                      RefusedCase{"200 bytes without a zero", QStringLiteral("127.0.0.3"), QByteArray(200, 'a')}),
    testsupport::CaseName());

TEST_F(QRAddressListenerTest, ASilentPeerIsClosedAfterTheTimeLimit)
{
    // Shortens the wait before any phone connects, so the silent peer is dropped soon.
    listener.setReadTimeout(300);
    QSignalSpy received(&listener, &ZVQRAddressListener::received);
    Phone silent(QStringLiteral("127.0.0.3"), listener.port());
    ASSERT_TRUE(silent.connected());
    EXPECT_TRUE(closedByListener(silent));
    EXPECT_TRUE(listener.isListening());
    EXPECT_EQ(received.count(), 0);
}

TEST_F(QRAddressListenerTest, APeerThatClosesWithoutWritingLeavesTheListenerWaiting)
{
    QSignalSpy received(&listener, &ZVQRAddressListener::received);
    {
        Phone quiet(QStringLiteral("127.0.0.3"), listener.port());
        ASSERT_TRUE(quiet.connected());
        // The quiet phone closes without a byte and its socket is destroyed at the end of this
        // block, before the next phone connects.
        quiet.socket.disconnectFromHost();
    }
    Phone phone(QStringLiteral("127.0.0.6"), listener.port());
    ASSERT_TRUE(phone.connected());
    phone.send("127.0.0.6");
    // The count of 1 belongs to the second phone; the quiet one must add nothing.
    ASSERT_TRUE(testsupport::waitFor([&] { return received.count() == 1; }, 20000));
}

TEST(QRAddressListenerCheckTest, OnlyTheExactDottedAddressOfThePeerIsAccepted)
{
    EXPECT_EQ(ZVQRAddressListener::acceptedAddress("10.0.0.2", QStringLiteral("10.0.0.2")), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(ZVQRAddressListener::acceptedAddress("10.0.0.2", QStringLiteral("10.0.0.3")), std::nullopt);
    EXPECT_EQ(ZVQRAddressListener::acceptedAddress(" 10.0.0.2", QStringLiteral("10.0.0.2")), std::nullopt);
    // Both texts are equal here, yet 256 exceeds the 255 an octet can hold, so matching the peer
    // is not enough.
    EXPECT_EQ(ZVQRAddressListener::acceptedAddress("10.0.0.256", QStringLiteral("10.0.0.256")), std::nullopt);
    // Two empty texts are equal as well and are still refused.
    EXPECT_EQ(ZVQRAddressListener::acceptedAddress("", QStringLiteral("")), std::nullopt);
    // Beyond 200 bytes nothing is read.
    EXPECT_EQ(ZVQRAddressListener::acceptedAddress(QByteArray(200, ' ') + "10.0.0.2", QStringLiteral("10.0.0.2")),
              std::nullopt);
}

TEST(QRAddressListenerCheckTest, AnAddressThatIsNotLocalCannotBeListenedOn)
{
    // A listener of its own is used, because the fixture's one is already listening after SetUp. A
    // failed listen gives no code and leaves it closed.
    ZVQRAddressListener listener;
    EXPECT_EQ(listener.listen(QStringLiteral("not an address")), std::nullopt);
    EXPECT_FALSE(listener.isListening());
}

} // namespace
