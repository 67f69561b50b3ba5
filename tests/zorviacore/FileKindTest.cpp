// Every file class names its own kind, so callers can tell a photo from a
// video or an album without a cast; a copy keeps the kind of its original.

#include "zorviacore/ZVAlbum.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"
#include "zorviacore/ZVVisualFile.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(FileKindTest, EachClassNamesItsKindAndCopiesKeepIt)
{
    struct Case
    {
        ZVFilePtr file;
        ZVFile::Kind kind;
        bool album;
        bool image;
    };
    const QList<Case> cases{
        {std::make_shared<ZVFile>(), ZVFile::Kind::File, false, false},
        {std::make_shared<ZVDirectoryFile>(), ZVFile::Kind::Directory, false, false},
        {std::make_shared<ZVAlbum>(), ZVFile::Kind::Album, true, false},
        {std::make_shared<ZVImageAlbum>(), ZVFile::Kind::ImageAlbum, true, false},
        {std::make_shared<ZVVideoAlbum>(), ZVFile::Kind::VideoAlbum, true, false},
        {std::make_shared<ZVVisualFile>(), ZVFile::Kind::Visual, false, false},
        {std::make_shared<ZVImageFile>(), ZVFile::Kind::Image, false, true},
        {std::make_shared<ZVVideoFile>(), ZVFile::Kind::Video, false, false},
        {std::make_shared<ZVAudioFile>(), ZVFile::Kind::Audio, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file->className().toStdString());
        EXPECT_EQ(c.file->kind(), c.kind);
        EXPECT_EQ(c.file->copy()->kind(), c.kind);
        // The kind agrees with what a cast would say.
        EXPECT_EQ(bool(std::dynamic_pointer_cast<ZVAlbum>(c.file)), c.album);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<ZVImageFile>(c.file)), c.image);
    }
}

// The fields few items hold answer what was set, an empty text apart from
// none, and a copy holds its own: changing it leaves the original alone.
TEST(FileKindTest, FieldsFewItemsHoldAnswerWhatWasSetAndCopiesKeepTheirOwn)
{
    auto photo = std::make_shared<ZVImageFile>(QStringLiteral("/storage/emulated/0/DCIM/a.jpg"));
    EXPECT_TRUE(photo->extData().isNull());
    EXPECT_TRUE(photo->localAbsPath().isNull());
    EXPECT_TRUE(photo->children().isEmpty());
    EXPECT_TRUE(photo->thumbnailImage().isNull());
    EXPECT_EQ(photo->getThumbnailError(), 0);
    EXPECT_EQ(photo->name(), QStringLiteral("a.jpg"));

    photo->setExtData(QStringLiteral(""));
    EXPECT_FALSE(photo->extData().isNull()) << "an empty text stays a text";
    EXPECT_TRUE(photo->extData().isEmpty());
    QImage thumbnail(4, 3, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    photo->setThumbnailImage(thumbnail);
    photo->setGetThumbnailError(1);
    photo->setName(QStringLiteral("Shown.jpg"));
    photo->setLocalAbsPath(QStringLiteral("/home/u/a.jpg"));

    const ZVFilePtr copy = photo->copy();
    copy->setExtData(QStringLiteral("{\"star\":1}"));
    copy->setChildren({std::make_shared<ZVFile>(QStringLiteral("/x"))});
    EXPECT_EQ(photo->extData(), QStringLiteral(""));
    EXPECT_TRUE(photo->children().isEmpty());
    EXPECT_EQ(copy->extData(), QStringLiteral("{\"star\":1}"));
    EXPECT_EQ(copy->children().size(), 1);
    EXPECT_EQ(copy->thumbnailImage(), thumbnail);
    EXPECT_EQ(copy->getThumbnailError(), 1);
    EXPECT_EQ(copy->name(), QStringLiteral("Shown.jpg"));
    EXPECT_EQ(copy->localAbsPath(), QStringLiteral("/home/u/a.jpg"));

    photo->setThumbnailImage(QImage());
    photo->setName(QString());
    EXPECT_TRUE(photo->thumbnailImage().isNull()) << "cleared by the caller";
    EXPECT_EQ(photo->name(), QStringLiteral("a.jpg"));
}
