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
