// The README is what a new user follows: its set-up is the two commands (run
// the application, run the tests), and the demo account it names is the one
// the demo run's cloud accepts.
#include "cloudserver/ZVFakeCloudDemoAccount.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readme()
{
    return QString::fromUtf8(testsupport::readFile(testsupport::sourceDir() + QStringLiteral("/README.md")));
}

// The text of a "## " section, up to the next one.
QString section(const QString &text, const QString &heading)
{
    const qsizetype start = text.indexOf(QStringLiteral("\n## ") + heading + QLatin1Char('\n'));
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

TEST(ReadmeTest, SetUpIsExactlyTheTwoCommandsRunTheAppAndRunTheTests)
{
    const QString setUp = section(readme(), QStringLiteral("Set-up"));
    ASSERT_FALSE(setUp.isEmpty()) << "README.md has no \"## Set-up\" section";
    QStringList commands;
    static const QRegularExpression indented(QStringLiteral("^    (\\S.*)$"), QRegularExpression::MultilineOption);
    for (auto it = indented.globalMatch(setUp); it.hasNext();)
        commands << it.next().captured(1);
    EXPECT_EQ(commands, QStringList({QStringLiteral("bash scripts/run.sh"), QStringLiteral("bash scripts/test.sh")}));
}

TEST(ReadmeTest, NamesTheDemoAccountTheDemoCloudSignsIn)
{
    static const QRegularExpression account(
        QStringLiteral("e-mail\\s+`([^`]+)`\\s+and\\s+the\\s+password\\s+`([^`]+)`.*?`(app/cloud/[^`]+)`"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = account.match(section(readme(), QStringLiteral("Set-up")));
    ASSERT_TRUE(match.hasMatch()) << "README.md's set-up does not say how to sign in with the demo account";
    EXPECT_EQ(match.captured(1), ZVFakeCloudDemoAccount::kMail);
    EXPECT_EQ(match.captured(2), ZVFakeCloudDemoAccount::kPassword);
    EXPECT_TRUE(QFileInfo::exists(testsupport::sourceDir() + QLatin1Char('/') + match.captured(3)))
        << match.captured(3).toStdString();
}

// A new user reads the opening first: it must say that no real phone can be
// reached, and name the interface a real link would implement, before any
// set-up invites them to plug one in.
TEST(ReadmeTest, OpeningSaysOnlySimulatedPhonesCanBeReached)
{
    const QString text = readme();
    const QString opening = text.left(text.indexOf(QStringLiteral("\n## ")));
    EXPECT_TRUE(opening.contains(QStringLiteral("No real phone can be reached yet")))
        << "README.md's opening does not say that only simulated phones are served";
    static const QRegularExpression interface(QStringLiteral("`(ZVDeviceTransport)`"));
    const QRegularExpressionMatch match = interface.match(opening);
    ASSERT_TRUE(match.hasMatch()) << "README.md's opening does not name what a real link would implement";
    EXPECT_TRUE(QFileInfo::exists(testsupport::sourceDir() + QStringLiteral("/zorviacore/") + match.captured(1) +
                                  QStringLiteral(".h")));
}
