// Models made in one go for a phone share its root and camera folders, read
// once: they must come out as models made one by one do.

#include "app/content/ContentTestSupport.h"
#include "content/ZVViewModel.h"
#include "content/ZVViewModelFolderBatch.h"
#include "zorviacore/ZVImageFile.h"

#include <gtest/gtest.h>

using contenttest::Phone;

namespace {

const QString Root = QStringLiteral("/storage/emulated/0/");
const QString Camera = Root + QStringLiteral("DCIM/Camera/");

// A page that makes a model per file opens a batch so the phone's folders
// are read once; the models must come out as they would one by one.
TEST(ViewModelFolderBatchTest, ModelsMadeInABatchMatchModelsMadeOneByOne)
{
    Phone phone;
    const QList<ZVFilePtr> files{
        std::make_shared<ZVImageFile>(Root + QStringLiteral("Tencent/MicroMsg/A.jpg")),
        std::make_shared<ZVImageFile>(Camera + QStringLiteral("IMG_20160101_120000F.jpg")),
        std::make_shared<ZVImageFile>(Camera + QStringLiteral("IMG_1234.jpg")),
        std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Download/")),
    };
    const auto describe = [](const ZVViewModelPtr &model) {
        return QStringLiteral("%1 selfie=%2 panorama=%3")
            .arg(model->rootRelativePath())
            .arg(model->isSelfieImage())
            .arg(model->isPanoramaImage());
    };
    QStringList alone;
    for (const ZVFilePtr &file : files)
        alone << describe(ZVViewModel::initWithZVFileWithClient(file, phone.client()));
    ASSERT_EQ(alone.first(), QStringLiteral("tencent/micromsg/a.jpg selfie=0 panorama=0"));
    ASSERT_EQ(alone.at(1), QStringLiteral("dcim/camera/img_20160101_120000f.jpg selfie=1 panorama=0"));

    QStringList batched;
    {
        const ZVViewModelFolderBatch batch(phone.client());
        // A nested batch for no client leaves the outer one in place.
        {
            const ZVViewModelFolderBatch none(nullptr);
        }
        for (const ZVFilePtr &file : files)
            batched << describe(ZVViewModel::initWithZVFileWithClient(file, phone.client()));
        // A model without a client inside the batch knows no phone folders.
        EXPECT_FALSE(ZVViewModel::initWithZVFileWithClient(files.at(1), nullptr)->isSelfieImage());
    }
    EXPECT_EQ(batched, alone);
}

TEST(ViewModelFolderBatchTest, ListedChildrenGetTheirRootRelativePathsFromTheBatch)
{
    Phone phone;
    const ZVViewModelPtr folder =
        ZVViewModel::initWithFolderPathWithClient(Root + QStringLiteral("Android/Data/"), phone.client());
    folder->setZVFileChildren({std::make_shared<ZVDirectoryFile>(Root + QStringLiteral("Android/Data/Com.Example/")),
                               std::make_shared<ZVFile>(Root + QStringLiteral("Android/Data/Notes.TXT"))});
    ASSERT_EQ(folder->childrenViewModels().size(), 2);
    EXPECT_EQ(folder->childrenViewModels().at(0)->rootRelativePath(), QStringLiteral("android/data/com.example"));
    EXPECT_EQ(folder->childrenViewModels().at(1)->rootRelativePath(), QStringLiteral("android/data/notes.txt"));
}

} // namespace
