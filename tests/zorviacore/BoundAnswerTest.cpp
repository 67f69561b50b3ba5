// Answers of the device client bound to a receiver: a page that asks the phone
// and is closed before the answer comes is never called, whichever thread the
// answer is made on; a receiver that stays gets its answer once, on its own
// thread.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

// What reached the answer functions; kept apart from the page, which may be gone.
struct Answers
{
    int count = 0;
    bool allOnMain = true;

    void note()
    {
        ++count;
        allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
    }
};

// Lets every worker finish and delivers what it queued for the main thread,
// so an answer, were one still coming, would have arrived.
void settle()
{
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct AskCase
{
    const char *name;
    // Asks the client once, the answer bound to page.
    std::function<void(ZVDeviceClient &, QObject *page, Answers *, const TestPhone &)> ask;
};

void PrintTo(const AskCase &c, std::ostream *os)
{
    *os << c.name;
}

const AskCase askCases[] = {
    // Answered on a worker thread when unbound.
    {"device information",
     [](ZVDeviceClient &client, QObject *page, Answers *answers, const TestPhone &) {
         client.updateDeviceInfoWithCallback(
             {page, [answers](const QVariantMap &, const Error &) { answers->note(); }});
     }},
    {"photo library",
     [](ZVDeviceClient &client, QObject *page, Answers *answers, const TestPhone &) {
         client.fetchPhotoLibraryWithCallback(
             {page, [answers](const ZVFileListMap &, const Error &) { answers->note(); }});
     }},
    {"count of files",
     [](ZVDeviceClient &client, QObject *page, Answers *answers, const TestPhone &) {
         client.countFilesInRoot({page, [answers](qint64, const Error &) { answers->note(); }});
     }},
    {"clipboard post",
     [](ZVDeviceClient &client, QObject *page, Answers *answers, const TestPhone &) {
         client.postClipboardWithCallback(QStringLiteral("hello"),
                                          {page, [answers](bool, const Error &) { answers->note(); }});
     }},
    // Answered on the main thread when unbound.
    {"folder listing",
     [](ZVDeviceClient &client, QObject *page, Answers *answers, const TestPhone &) {
         client.filesInDirectoryCallback(client.downloadDir(),
                                         {page, [answers](const ZVFileList &, const Error &) { answers->note(); }});
     }},
    {"video library",
     [](ZVDeviceClient &client, QObject *page, Answers *answers, const TestPhone &) {
         client.fetchVideoLibraryWithCallback(
             {page, [answers](const ZVFileListMap &, const Error &) { answers->note(); }});
     }},
    {"download finish",
     [](ZVDeviceClient &client, QObject *page, Answers *answers, const TestPhone &phone) {
         const ZVFilePtr file =
             phone.transport()->fileAtPath(TestPhone::phonePath(QStringLiteral("Download/a.txt")), nullptr);
         client
             .downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                 {file}, QUrl::fromLocalFile(phone.path() + QStringLiteral("/host")), nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, {page, [answers](const Error &, bool) { answers->note(); }});
     }},
};

class BoundAnswerTest : public ::testing::TestWithParam<AskCase>
{
protected:
    TestPhone phone;
    void SetUp() override { phone.write(QStringLiteral("Download/a.txt"), "a"); }
};

TEST_P(BoundAnswerTest, APageClosedBeforeTheAnswerIsNeverCalled)
{
    Answers answers;
    auto *page = new QObject;
    GetParam().ask(phone.client(), page, &answers, phone);
    delete page;
    settle();
    EXPECT_EQ(answers.count, 0);
}

TEST_P(BoundAnswerTest, APageThatStaysIsAnsweredOnceOnItsThread)
{
    Answers answers;
    QObject page;
    GetParam().ask(phone.client(), &page, &answers, phone);
    ASSERT_TRUE(waitFor([&] { return answers.count > 0; }, 10000));
    settle();
    EXPECT_EQ(answers.count, 1);
    EXPECT_TRUE(answers.allOnMain);
}

INSTANTIATE_TEST_SUITE_P(Answers, BoundAnswerTest, ::testing::ValuesIn(askCases), testsupport::CaseName());

} // namespace

namespace {

TEST(BoundMonitorTest, AMonitorOfAClosedPageIsNotCalledWhileOthersStillAre)
{
    TestPhone phone;
    Answers closedPage, openPage;
    auto *page = new QObject;
    QObject stays;
    phone.client().registerPhotoLibraryChangeWithBlock(
        {page, [&closedPage](const ZVFileListMap &) { closedPage.note(); }});
    // Fed by the same change after the photo monitor, queued behind it: once
    // it has run, the closed page's notice would have run too.
    ASSERT_TRUE(phone.enableSyncMonitor());
    phone.client().registerFileChangedMonitorWithCallback(
        {&stays, [&openPage](const ZVFileListMap &) { openPage.note(); }});
    delete page;

    phone.writePhoto(QStringLiteral("DCIM/Camera/new.jpg"));
    ASSERT_TRUE(waitFor([&] { return openPage.count > 0; }, 10000));
    EXPECT_TRUE(openPage.allOnMain);
    EXPECT_EQ(closedPage.count, 0);
    phone.client().cleanUpForQuit();
}

} // namespace
