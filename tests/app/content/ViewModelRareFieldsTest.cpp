// A model keeps the fields few models use (children, preview, icon and
// thumbnail state) in a block made on the first write. The framework's
// threads write some of those fields while the page writes others: whichever
// write comes first, none may be lost, and a model never written reads empty.

#include "content/ZVViewModel.h"
#include "zorviacore/ZVImageFile.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

ZVViewModelPtr photoModel(int number)
{
    return ZVViewModel::initWithZVFileWithClient(
        std::make_shared<ZVImageFile>(QStringLiteral("/ROOT__DIR/DCIM/IMG_%1.jpg").arg(number)), nullptr);
}

TEST(ViewModelRareFieldsTest, AModelNeverWrittenReadsEmpty)
{
    const ZVViewModelPtr model = photoModel(1);
    EXPECT_TRUE(model->childrenViewModels().isEmpty());
    EXPECT_TRUE(model->thumbnailPath().isNull());
    EXPECT_TRUE(model->thumbnailError().isNull());
    EXPECT_FALSE(model->cachedURL().isValid());
    EXPECT_FALSE(model->previewItemURL().isValid());
    EXPECT_FALSE(model->expandState().isValid());
    EXPECT_TRUE(model->iconDownloadUUID().isNull());
    EXPECT_FALSE(model->loadThumbnailOperation());
    EXPECT_TRUE(model->appIcon().isNull());
    EXPECT_TRUE(model->previewPlaceholderIcon().isNull());
    // Reading made nothing: a copy of it reads empty as well.
    EXPECT_TRUE(model->copy()->childrenViewModels().isEmpty());
}

// A thumbnail answer on a pool thread and the page on the main thread write
// a new model's fields at the same moment, many times over.
TEST(ViewModelRareFieldsTest, FirstWritesFromTwoThreadsAtOnceAreAllKept)
{
    constexpr int Rounds = 300;
    QList<ZVViewModelPtr> models;
    for (int i = 0; i < Rounds; ++i)
        models << photoModel(i);
    const QUrl cached = QUrl::fromLocalFile(QStringLiteral("/tmp/cached.jpg"));
    const ZVViewModelList children{photoModel(-1)};

    for (const ZVViewModelPtr &model : std::as_const(models)) {
        std::latch start(2);
        std::thread worker([&] {
            start.arrive_and_wait();
            model->setThumbnailError(QStringLiteral("no thumbnail"));
            model->setIconDownloadUUID(QStringLiteral("download-1"));
        });
        start.arrive_and_wait();
        model->setCachedURL(cached);
        model->setChildrenViewModels(children);
        worker.join();
    }
    int complete = 0;
    for (const ZVViewModelPtr &model : std::as_const(models))
        complete += model->thumbnailError() == QStringLiteral("no thumbnail") &&
                    model->iconDownloadUUID() == QStringLiteral("download-1") && model->cachedURL() == cached &&
                    model->childrenViewModels() == children;
    EXPECT_EQ(complete, Rounds);
}

} // namespace
