// The identity this computer gives phones (and puts into album names): a
// keyed hash of the machine id, stable for one machine, different between
// machines, usable in a folder name, and never the raw machine id.

#include "platform/SystemInfo.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The machine id as the file holds it and as the platform formats it.
QStringList rawForms(const QString &machineId)
{
    QString plain = machineId;
    plain.remove(QLatin1Char('-'));
    return {machineId, machineId.toLower(), plain, plain.toLower()};
}

TEST(MacIdentityTest, AKeyedHashOfTheMachineIdNeverTheIdItself)
{
    const QString a = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const QString b = QStringLiteral("0123456789ABCDEF0123456789ABCDEE");
    const QString idA = ZVGenericDevice::macUUIDForMachineId(a);
    const QString idB = ZVGenericDevice::macUUIDForMachineId(b);
    EXPECT_NE(idA, idB) << "machines whose ids differ in one digit share an identity";
    EXPECT_EQ(ZVGenericDevice::macUUIDForMachineId(a), idA) << "not stable";

    // Hexadecimal UUID form: usable inside a folder name.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(idA).hasMatch()) << idA.toStdString();

    QString digits = idA;
    digits.remove(QLatin1Char('-'));
    for (const QString &raw : rawForms(a)) {
        EXPECT_FALSE(idA.contains(raw, Qt::CaseInsensitive));
        // Nor a long run of it.
        EXPECT_FALSE(digits.contains(QString(raw).remove(QLatin1Char('-')).left(12), Qt::CaseInsensitive));
    }
}

TEST(MacIdentityTest, ThisComputersIdentityIsTheHashOfItsMachineId)
{
    const QString identity = ZVGenericDevice::getMacUUID();
    ASSERT_FALSE(identity.isEmpty());
    EXPECT_EQ(ZVGenericDevice::getMacUUID(), identity);
    const QString machineId = platform::SystemInfo::platformUUID();
    if (machineId.isEmpty())
        GTEST_SKIP() << "this machine has no machine id";
    EXPECT_EQ(identity, ZVGenericDevice::macUUIDForMachineId(machineId));
    for (const QString &raw : rawForms(machineId))
        EXPECT_FALSE(identity.contains(raw, Qt::CaseInsensitive));
}

} // namespace
