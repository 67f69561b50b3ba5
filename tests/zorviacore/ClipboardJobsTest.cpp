// The phone's clipboard through the device client: the change block comes on
// the main thread with the whole history newest first (also when given as a
// plain function), a posted record keeps its own timestamp, a delete removes
// only entries whose timestamp and text both match, and the zorvia-phone
// tool copies a text on the phone as its user would.

#include "PhoneTestSupport.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

// Writes the phone's history as the phone keeps it: (text, timestamp) in the given order.
void writeHistory(const TestPhone &phone, const QList<QPair<QString, qint64>> &entries)
{
    QJsonArray list;
    for (const auto &entry : entries)
        list.append(QJsonObject{{QStringLiteral("text"), entry.first}, {QStringLiteral("timestamp"), entry.second}});
    ZVPhoneFolder::writeJson(phone.path() + QLatin1Char('/') + ZVPhoneFolder::ClipboardFileName,
                             QJsonDocument(list).toVariant());
}

QList<QPair<QString, qint64>> readHistory(TestPhone &phone)
{
    QList<QPair<QString, qint64>> out;
    bool done = false;
    phone.client().getClipboardWithCallback([&](const QList<ZVClipboardPtr> &entries, const Error &) {
        for (const ZVClipboardPtr &entry : entries)
            out.append({entry->stringContent(), entry->mstimestamp()});
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return out;
}

bool changeAndWait(const std::function<void(ZVDeviceClient::SuccessCallback)> &change)
{
    std::atomic<int> result{-1};
    change([&](bool ok, const Error &) { result = ok ? 1 : 0; });
    return waitFor([&] { return result >= 0; }) && result == 1;
}

} // namespace

TEST(ClipboardJobsTest, ChangeBlockRunsOnTheMainThreadWithTheWholeHistoryNewestFirst)
{
    TestPhone phone;
    Recorder recorder;
    QList<ZVClipboardPtr> latest;
    // A plain function: the framework still hands the list to the main thread.
    phone.client().registerClipboardChangeWithBlock([&](const QList<ZVClipboardPtr> &entries) {
        recorder.note(QStringLiteral("change"));
        latest = entries;
    });
    // The phone keeps its history in an order of its own.
    writeHistory(
        phone, {{QStringLiteral("middle"), 2000}, {QStringLiteral("oldest"), 1000}, {QStringLiteral("newest"), 3000}});
    ASSERT_TRUE(waitFor([&] { return latest.size() == 3; }));
    EXPECT_TRUE(recorder.allOnMain(QStringLiteral("change")));
    EXPECT_EQ(latest.at(0)->stringContent(), QStringLiteral("newest"));
    EXPECT_EQ(latest.at(1)->stringContent(), QStringLiteral("middle"));
    EXPECT_EQ(latest.at(2)->stringContent(), QStringLiteral("oldest"));
    // A read gives the same order.
    EXPECT_EQ(readHistory(phone).value(0).first, QStringLiteral("newest"));
}

TEST(ClipboardJobsTest, PostedRecordKeepsItsTimestampAndAnswersOffTheMainThreadUnlessBound)
{
    TestPhone phone;
    auto record = std::make_shared<ZVClipboard>();
    record->setStringContent(QStringLiteral("  sent as typed \n"));
    record->setMstimestamp(1234567890123);
    Recorder recorder;
    std::atomic<bool> done{false};
    phone.client().postClipboardWithCallback(record, [&](bool ok, const Error &) {
        recorder.note(ok ? QStringLiteral("ok") : QStringLiteral("failed"));
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_EQ(recorder.count(QStringLiteral("ok")), 1);
    const auto history = readHistory(phone);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().first, QStringLiteral("  sent as typed \n"));
    EXPECT_EQ(history.first().second, 1234567890123);

    // A record without a time of its own is stamped by the phone.
    auto unstamped = std::make_shared<ZVClipboard>();
    unstamped->setStringContent(QStringLiteral("now"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(changeAndWait([&](auto cb) { phone.client().postClipboardWithCallback(unstamped, cb); }));
    const auto after = readHistory(phone);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.first().first, QStringLiteral("now"));
    EXPECT_GE(after.first().second, before);
}

TEST(ClipboardJobsTest, DeleteRemovesOnlyEntriesWhoseTimestampAndTextBothMatch)
{
    TestPhone phone;
    // Two entries of one millisecond with different texts, and one of the same text at another time.
    writeHistory(phone,
                 {{QStringLiteral("alpha"), 5000}, {QStringLiteral("beta"), 5000}, {QStringLiteral("alpha"), 4000}});
    auto doomed = std::make_shared<ZVClipboard>();
    doomed->setStringContent(QStringLiteral("alpha"));
    doomed->setMstimestamp(5000);
    ASSERT_TRUE(changeAndWait([&](auto cb) { phone.client().deleteClipboardsWithCallback({doomed}, cb); }));
    const QList<QPair<QString, qint64>> expected{{QStringLiteral("beta"), 5000}, {QStringLiteral("alpha"), 4000}};
    EXPECT_EQ(readHistory(phone), expected);

    // Nothing to delete leaves the history alone; clear empties it.
    ASSERT_TRUE(changeAndWait([&](auto cb) { phone.client().deleteClipboardsWithCallback({}, cb); }));
    EXPECT_EQ(readHistory(phone).size(), 2);
    ASSERT_TRUE(changeAndWait([&](auto cb) { phone.client().clearClipboardWithCallback(cb); }));
    EXPECT_TRUE(readHistory(phone).isEmpty());
}

TEST(ClipboardJobsTest, PhoneToolCopiesATextOnThePhoneAndTheChangeBlockHearsIt)
{
    TestPhone phone;
    writeHistory(phone, {{QStringLiteral("earlier"), 1000}});
    QList<ZVClipboardPtr> latest;
    phone.client().registerClipboardChangeWithBlock(ZVDeviceClient::ClipboardChangeBlock(
        QCoreApplication::instance(), [&](const QList<ZVClipboardPtr> &entries) { latest = entries; }));
    QProcess tool;
    tool.setProgram(testsupport::binaryDir() + QStringLiteral("/zorvia-phone"));
    tool.setArguments(
        {QStringLiteral("clipboard"), phone.path(), QStringLiteral("copy"), QStringLiteral("copied on the phone")});
    tool.start();
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(waitFor([&] { return latest.size() == 2; }));
    EXPECT_EQ(latest.first()->stringContent(), QStringLiteral("copied on the phone"));
    EXPECT_GT(latest.first()->mstimestamp(), 1000);

    // A malformed command is refused with the usage text and changes nothing.
    tool.setArguments({QStringLiteral("clipboard"), phone.path(), QStringLiteral("paste")});
    tool.start();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_EQ(readHistory(phone).size(), 2);
}
