// The one result of a page's transfer, for each kind: it comes exactly once,
// after the page's own finishing steps, and it still comes when the page
// goes away while the transfer runs (the page's steps are then skipped).

#include "app/content/TransferTestSupport.h"
#include "support/CaseName.h"

#include "content/ZVPageTransfer.h"
#include "platform/Dispatch.h"

#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

using namespace transfertest;

namespace {

enum class Kind { Import, Export, Delete, Open };

struct KindCase
{
    const char *name;
    Kind kind;
};

// Two seconds of copying at the phone's slow rate, and deletions held until
// the test lets them go: every kind is still running when the test acts on it.
constexpr int kFileBytes = 400000;
constexpr int kBytesPerSecond = 200000;

class TransferResult : public ::testing::TestWithParam<KindCase>
{
protected:
    TransferResult() : phone(Phone::Options{false, true}) {}

    void SetUp() override
    {
        phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), kBytesPerSecond);
        page = new TestPage;
        page->setClient(phone.client());
        page->setZvUIStatusObj(&status);
    }

    void TearDown() override
    {
        ZVDeviceClient::waitForIdle(20000);
        delete page.data();
    }

    // Starts the kind on the page; the caller's completion (where the kind has
    // one) notes "completion" in the log, the transfer's result "result".
    std::shared_ptr<ZVPageTransfer> start(Kind kind)
    {
        const auto completion = [this](const platform::Error &, const QStringList &hostPaths) {
            log << QStringLiteral("completion");
            completionPaths = hostPaths;
        };
        switch (kind) {
        case Kind::Import: {
            phone.write(QStringLiteral("Download/.keep"), "");
            const QString local = computer.writeFile(QStringLiteral("a.bin"), pattern(kFileBytes, 1));
            page->doImportToDirCallback({QUrl::fromLocalFile(local)},
                                        modelFor(phone.fileAt(QStringLiteral("Download")), phone.client()), completion);
            break;
        }
        case Kind::Export:
            page->doExportByFilesUrlCallback({phone.write(QStringLiteral("a.bin"), pattern(kFileBytes, 2))},
                                             QUrl::fromLocalFile(computer.path()), completion);
            break;
        case Kind::Delete: {
            ZVViewModelList items;
            for (int i = 0; i < 3; ++i)
                items << modelFor(phone.write(QStringLiteral("Trash/item%1.txt").arg(i), "x"), phone.client());
            page->doDeleteCallback(items, [completion](const platform::Error &error) { completion(error, {}); });
            break;
        }
        case Kind::Open:
            page->downloadAndOpenItems(
                {modelFor(phone.write(QStringLiteral("a.bin"), pattern(kFileBytes, 3)), phone.client())});
            break;
        }
        std::shared_ptr<ZVPageTransfer> transfer = page->runningTransfer();
        if (transfer) {
            transfer->setResultCallback([this](const ZVPageTransfer::Result &result) {
                log << QStringLiteral("result");
                results << result;
            });
        }
        return transfer;
    }

    // Returns once the client has ended all its work and the main thread has
    // run what that queued: a second result would have come by then.
    static void settle()
    {
        EXPECT_TRUE(ZVDeviceClient::waitForIdle(20000));
        bool sentinel = false;
        platform::Dispatch::main([&sentinel] { sentinel = true; });
        EXPECT_TRUE(testsupport::waitFor([&] { return sentinel; }));
    }

    Environment env;
    Phone phone;
    testsupport::TempDir computer;
    RecordingStatus status;
    QPointer<TestPage> page;
    QStringList log;
    QStringList completionPaths;
    QList<ZVPageTransfer::Result> results;
};

} // namespace

TEST_P(TransferResult, ComesOnceAfterThePagesOwnSteps)
{
    const Kind kind = GetParam().kind;
    const std::shared_ptr<ZVPageTransfer> transfer = start(kind);
    ASSERT_TRUE(transfer);
    EXPECT_TRUE(page->isImportingOrExporting());
    phone.allowAllDeletions();
    ASSERT_TRUE(testsupport::waitFor([&] { return !results.isEmpty(); }, 30000));
    settle();

    ASSERT_EQ(results.size(), 1);
    const ZVPageTransfer::Result &result = results.first();
    EXPECT_FALSE(result.error) << result.error.description().toStdString();
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(transfer->isReported());
    // The page is free again when the result is heard.
    EXPECT_FALSE(page->isImportingOrExporting());
    EXPECT_FALSE(page->runningTransfer());
    switch (kind) {
    case Kind::Import:
    case Kind::Export:
        EXPECT_EQ(log, QStringList({QStringLiteral("completion"), QStringLiteral("result")}));
        EXPECT_EQ(result.count, 1u);
        EXPECT_EQ(result.hostPaths, completionPaths);
        EXPECT_EQ(result.hostPaths.size(), 1);
        break;
    case Kind::Delete:
        EXPECT_EQ(log, QStringList({QStringLiteral("completion"), QStringLiteral("result")}));
        EXPECT_EQ(result.count, 3u);
        EXPECT_EQ(result.devicePaths.size(), 3);
        break;
    case Kind::Open:
        EXPECT_EQ(log, QStringList({QStringLiteral("result")}));
        ASSERT_EQ(page->opened.size(), 1);
        EXPECT_EQ(result.count, 1u);
        ASSERT_EQ(result.hostPaths.size(), 1);
        EXPECT_EQ(page->opened.first(), QList<QUrl>({QUrl::fromLocalFile(result.hostPaths.first())}));
        break;
    }
}

TEST_P(TransferResult, StillComesOnceWhenThePageGoesMidway)
{
    const std::shared_ptr<ZVPageTransfer> transfer = start(GetParam().kind);
    ASSERT_TRUE(transfer);
    // The sheet's delay has not passed: the transfer is surely still running.
    ASSERT_FALSE(transfer->isReported());
    delete page.data();
    phone.allowAllDeletions();
    ASSERT_TRUE(testsupport::waitFor([&] { return !results.isEmpty(); }, 30000));
    settle();

    EXPECT_EQ(results.size(), 1);
    // Nothing of the page's is run for a page that has gone.
    EXPECT_EQ(log, QStringList({QStringLiteral("result")}));
    EXPECT_TRUE(status.begins().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransferResult,
                         ::testing::Values(KindCase{"Import", Kind::Import}, KindCase{"Export", Kind::Export},
                                           KindCase{"Delete", Kind::Delete}, KindCase{"Open", Kind::Open}),
                         testsupport::CaseName());
