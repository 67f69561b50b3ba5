// The Wi-Fi address against a made-up interface folder over the machine's
// real interfaces, and the free port against a real TCP listener.
#include "Utils/ZVNetServiceUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// An interface folder in which the named interfaces have the given entry.
class InterfacesFolder
{
public:
    InterfacesFolder(const QStringList &names, const QString &marker)
    {
        for (const QString &name : names)
            QDir().mkpath(m_dir.filePath(name + QLatin1Char('/') + marker));
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
            QDir().mkpath(m_dir.filePath(interface.name()));
        ZVNetServiceUtil::setNetworkInterfacesFolder(m_dir.path());
    }
    ~InterfacesFolder() { ZVNetServiceUtil::setNetworkInterfacesFolder(QString()); }

private:
    testsupport::TempDir m_dir;
};

// The loopback interface is always up with 127.0.0.1, so the tests mark it
// as the wireless one.
QString loopbackName()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        if (interface.flags() & QNetworkInterface::IsLoopBack)
            return interface.name();
    return {};
}

} // namespace

TEST(NetServiceUtilTest, WirelessAddressIsTheIPv4OfAWirelessInterfaceThatIsUp)
{
    const QString loopback = loopbackName();
    ASSERT_FALSE(loopback.isEmpty());
    for (const char *marker : {"wireless", "phy80211"}) {
        InterfacesFolder folder({loopback}, QString::fromLatin1(marker));
        EXPECT_EQ(ZVNetServiceUtil::getWIFIIPAddress(), QStringLiteral("127.0.0.1")) << marker;
    }
}

TEST(NetServiceUtilTest, NoWirelessInterfaceMeansNoAddress)
{
    // Wired interfaces are up and have addresses, but none is wireless.
    {
        InterfacesFolder folder({}, QString());
        EXPECT_EQ(ZVNetServiceUtil::getWIFIIPAddress(), std::nullopt);
    }
    // A wireless interface the machine does not have (down or absent) gives nothing either.
    InterfacesFolder folder({QStringLiteral("wlan-absent0")}, QStringLiteral("wireless"));
    EXPECT_EQ(ZVNetServiceUtil::getWIFIIPAddress(), std::nullopt);
}

TEST(NetServiceUtilTest, FreePortIsDecimalAndATcpListenerCanTakeIt)
{
    const std::optional<QString> text = ZVNetServiceUtil::getFreePort();
    ASSERT_TRUE(text.has_value());
    bool ok = false;
    const int port = text->toInt(&ok);
    ASSERT_TRUE(ok) << text->toStdString();
    EXPECT_EQ(QString::number(port), *text);
    EXPECT_GT(port, 0);
    EXPECT_LT(port, 65536);

    QTcpServer listener;
    EXPECT_TRUE(listener.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port)))
        << listener.errorString().toStdString();
}
