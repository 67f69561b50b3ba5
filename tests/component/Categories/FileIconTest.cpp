// File icons and previews: own pictures per type, labelled generic pages made
// once per type, the fallbacks when pictures are missing, and previews drawn
// from the image itself.
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+QuickLook.h"
#include "platform/AppInfo.h"
#include "support/TestSupport.h"

#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

using namespace NSImageFinderImage;

namespace {

// Columns holding any pixel that differs between the two images.
std::pair<int, int> changedColumns(const QImage &a, const QImage &b)
{
    // lo starts past the last column and hi before the first, so two equal images give {width,
    // -1}. Both images must have the same size, since b is read at a's coordinates.
    int lo = a.width(), hi = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

} // namespace

TEST(FileIcons, OwnPicturesComeFirstAndAreNeverCachedAsGenerated)
{
    const QImage jpg = iconForFileType(QStringLiteral("jpg"));
    ASSERT_FALSE(jpg.isNull());
    // Equal cache keys mean the same shared image data and not merely equal pixels, so spaces,
    // tabs, line ends and upper case must all be stripped before the look-up.
    for (const QString &spelled : {QStringLiteral(" JPG "), QStringLiteral("Jpg\n"), QStringLiteral("\tjpg")})
        EXPECT_EQ(iconForFileType(spelled).cacheKey(), jpg.cacheKey()) << spelled.toStdString();
    EXPECT_FALSE(isGeneratedIconCached(QStringLiteral("jpg")));
    // Without this check a jpg that fell back to the generic page would go unnoticed.
    EXPECT_NE(jpg, imageNamed(QStringLiteral("icon_other")));
    EXPECT_FALSE(finderIconForLargeFolder().isNull());
    EXPECT_EQ(finderIconForSmallFolder().size(), QSize(16, 16));
}

TEST(FileIcons, OtherTypesGetTheGenericPageLabelledOnce)
{
    const QImage page = imageNamed(QStringLiteral("icon_other"));
    ASSERT_FALSE(page.isNull());
    const QImage xyz = iconForFileType(QStringLiteral("xyz"));
    // changedColumns reads both images at the same coordinates, so the test must stop here if the
    // sizes differ.
    ASSERT_EQ(xyz.size(), page.size());
    EXPECT_TRUE(isGeneratedIconCached(QStringLiteral("xyz")));
    EXPECT_EQ(iconForFileType(QStringLiteral(" XYZ ")).cacheKey(), xyz.cacheKey()) << "one icon per normalised type";
    // This must hold for the column check below to mean something, because an unlabelled page
    // would give {width, -1} and pass it.
    EXPECT_NE(xyz, page) << "the label is drawn";
    EXPECT_NE(xyz, iconForFileType(QStringLiteral("abc")));

    // The label stays in its box: 9 in from either side, above the bottom 13.
    const auto [lo, hi] = changedColumns(xyz, page);
    EXPECT_GE(lo, 9);
    EXPECT_LE(hi, page.width() - 9);
    // These 26 letters are far longer than a usual extension, so the label has to be shortened to
    // fit.
    const QImage longName = iconForFileType(QStringLiteral("averyveryverylongextension"));
    const auto [longLo, longHi] = changedColumns(longName, page);
    EXPECT_GE(longLo, 9) << "long names are truncated in the middle, not spilled";
    EXPECT_LE(longHi, page.width() - 9);

    // The empty type gets the unlabelled page.
    EXPECT_EQ(iconForFileType(QString()), page);
}

TEST(FileIcons, CachedIconsAreNotChangedByCallers)
{
    QImage mine = iconForFileType(QStringLiteral("qqq"));
    // A deep copy taken before painting keeps the old pixels whatever happens to data shared with
    // the cache.
    const QImage before = mine.copy();
    // The temporary QPainter ends with this statement, so the painting is finished before the icon
    // is fetched again.
    QPainter(&mine).fillRect(mine.rect(), Qt::red);
    EXPECT_EQ(iconForFileType(QStringLiteral("qqq")), before);
    QImage folder = finderIconForLargeFolder();
    // QImage shares its data until written to; fill() must detach this copy and leave the folder
    // icon handed to the next caller as it was.
    folder.fill(Qt::green);
    EXPECT_NE(finderIconForLargeFolder(), folder);
}

TEST(FileIcons, WithoutTheGenericPageTheDesktopIconOrTheLastResort)
{
    testsupport::TempDir resources;
    // A resources folder holding only the last-resort picture.
    resources.writeFile(
        QStringLiteral("images/finderFileIcon.svg"),
        testsupport::readFile(platform::AppInfo::resourcePath(QStringLiteral("images/finderFileIcon.svg"))));
    // The switch comes after the copy above, because resourcePath had to find the original picture
    // first. From here on there is no icon_other to put a label on.
    platform::AppInfo::setResourcesDirectory(resources.path());
    const QImage lastResort = imageNamed(QStringLiteral("finderFileIcon"));
    // Without this check two null images would compare equal below and the test would prove
    // nothing.
    ASSERT_FALSE(lastResort.isNull());
    // This type is used nowhere else in these tests, so an icon generated earlier cannot answer
    // for it.
    const QImage icon = iconForFileType(QStringLiteral("zzzunknown"));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon, lastResort) << "no desktop icon for an unknown type";
    EXPECT_FALSE(isGeneratedIconCached(QStringLiteral("zzzunknown"))) << "nothing cached on this path";
    // A known type may have a desktop icon; either way it is some picture.
    EXPECT_FALSE(finderIconForFileType(QStringLiteral(" PDF ")).isNull());
}

TEST(FileIcons, SwatchShowsTheColour)
{
    const QImage swatch = swatchWithColorSize(QColor(10, 200, 30), QSizeF(12, 8));
    EXPECT_EQ(swatch.size(), QSize(12, 8));
    // (6, 4) is the middle of the 12 by 8 swatch, away from any edge.
    EXPECT_EQ(swatch.pixel(6, 4), qRgb(10, 200, 30));
}

TEST(Previews, ImagesPreviewThemselvesOthersShowTheirTypeIcon)
{
    testsupport::TempDir dir;
    // The 4:3 shape shows whether proportions are kept: fitted into 64 by 64, 400 by 300 becomes
    // 64 by 48.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QImageWriter(jpeg, "jpeg").write(photo));
    const QString text = dir.writeFile(QStringLiteral("notes.txt"), "hello");
    const QString bare = dir.writeFile(QStringLiteral("README"), "hello");
    // The name says png but the content cannot be decoded, so the preview must fall back to the
    // icon of the extension.
    const QString fakeImage = dir.writeFile(QStringLiteral("broken.png"), "not a png");

    const QImage preview = NSImageQuickLook::imageWithPreviewOfFileAtPathOfSizeAsIcon(jpeg, QSizeF(64, 64), false);
    EXPECT_EQ(preview.size(), QSize(64, 48));
    // JPEG compression and scaling shift colours a little, so the red of 200 only has to stay
    // above 150.
    EXPECT_GT(qRed(preview.pixel(32, 24)), 150);
    const QImage asIcon = NSImageQuickLook::imageWithPreviewOfFileAtPathOfSizeAsIcon(jpeg, QSizeF(64, 64), true);
    EXPECT_EQ(asIcon.size(), QSize(64, 64));
    // As an icon the picture still takes 48 rows, which leaves 16 of the 64 over. Row 2 is one of
    // these and must be fully transparent.
    EXPECT_EQ(qAlpha(asIcon.pixel(32, 2)), 0);

    struct Case
    {
        QString path;
        QString type;
    } cases[] = {
        {text, QStringLiteral("txt")},
        {fakeImage, QStringLiteral("png")},
        {dir.filePath(QStringLiteral("missing.abc")), QStringLiteral("abc")},
        {bare, QString()},
    };
    // The path need not exist: missing.abc still gets the icon for abc. README has no extension
    // and gets the icon of the empty type.
    for (const Case &c : cases) {
        const QImage icon = NSImageQuickLook::imageWithPreviewOfFileAtPathOfSizeAsIcon(c.path, QSizeF(64, 64), true);
        // Comparing cache keys shows that the very image from iconForFileType is returned, not a
        // scaled or redrawn copy.
        EXPECT_EQ(icon.cacheKey(), iconForFileType(c.type).cacheKey()) << c.path.toStdString();
    }
    // Without a path there is not even a type to show, so the result is a null image and callers
    // must expect one.
    EXPECT_TRUE(NSImageQuickLook::imageWithPreviewOfFileAtPathOfSizeAsIcon(QString(), QSizeF(64, 64), true).isNull());
}
