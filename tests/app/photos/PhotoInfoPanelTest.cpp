// The photo information panel read from real JPEG files whose EXIF the test
// writes: the rows and their formats, the layout of rows and sections, the
// place lookup that happens only with the user's consent, and the window that
// shows the panel for the photo page.

#include "photos/preview/ZVPhotoInfoPopverContentView.h"
#include "photos/preview/ZVPhotoInfoWindowController.h"
#include "photos/preview/ZVPhotoPlaceGeocoder.h"

#include "Categories/NSImage+MetaData.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVMultiplineTextField.h"
#include "Views/ZVTextField.h"
#include "Views/ZVViewDrawing.h"
#include "content/ZVViewModel.h"
#include "platform/Dispatch.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/ExifJpeg.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QVariantList>
#include <gtest/gtest.h>
#include <map>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

using Panel = ZVPhotoInfoPopverContentView;

// Encodes a plain green picture and then writes the entries into its bytes, so the file can be
// decoded and its pixel size is known. The default of 48 by 32 is what the tests expect in the
// dimensions row; an empty map leaves the camera and position fields unset.
QByteArray jpegWithExif(const std::map<std::string, std::string> &entries, int w = 48, int h = 32)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return testsupport::withExifEntries(testsupport::jpegBytes(image), entries);
}

// Fractions are written as EXIF rationals: 22/10 is 2.2, and 31/1 14/1 0/1 is 31 degrees, 14
// minutes, 0 seconds. The camera date and the GPS clock hold the same digits, so the hour shown
// tells which of them the panel used: 08 for the camera date, 16 for the GPS clock in UTC+8.
const std::map<std::string, std::string> kCameraExif = {
    {"Exif.Image.Model", "Orvello X1"},          {"Exif.Image.DateTime", "2016:05:01 08:15:30"},
    {"Exif.Photo.ISOSpeedRatings", "100"},       {"Exif.Photo.FNumber", "22/10"},
    {"Exif.Photo.ExposureTime", "1/125"},        {"Exif.Photo.MeteringMode", "5"},
    {"Exif.GPSInfo.GPSDateStamp", "2016:05:01"}, {"Exif.GPSInfo.GPSTimeStamp", "8/1 15/1 30/1"},
    {"Exif.GPSInfo.GPSLatitudeRef", "N"},        {"Exif.GPSInfo.GPSLatitude", "31/1 14/1 0/1"},
    {"Exif.GPSInfo.GPSLongitudeRef", "E"},       {"Exif.GPSInfo.GPSLongitude", "121/1 28/1 0/1"},
};

// A row that does not exist reads as "<no row>", which keeps it apart from a row that exists but
// has nothing to show and reads "-".
QString value(const Panel &panel, const char *key)
{
    return panel.valueForKey(QString::fromUtf8(key)).value_or(QStringLiteral("<no row>"));
}

// A lookup service answering later on the main thread, as a real one would.
class FakeGeocoder : public ZVPhotoPlaceGeocoder
{
public:
    QString answer = QStringLiteral("Lujiazui Ring Road, Pudong, Shanghai, China");
    QList<QPair<double, double>> asked;
    void reverseGeocode(double latitude, double longitude, const QObject *context, Completion completion) override
    {
        // The request is noted at once, so a test can check what was asked right after the update,
        // before the answer has arrived.
        asked.append({latitude, longitude});
        // The answer is copied into the task when the question is asked, and the task waits for
        // the event loop. Until a test lets events run, the panel is still in its state before the
        // answer.
        platform::Dispatch::main([completion, line = answer] { completion(line); }, context);
    }
};

class PhotoInfoPanelTest : public ::testing::Test
{
protected:
    // The tests register a geocoder that lives on their own stack and is gone by the time this
    // runs. Clearing the pointer keeps a later test from calling a destroyed object.
    void TearDown() override { ZVPhotoPlaceGeocoder::setCurrent(nullptr); }
    testsupport::TempDir dir;
};

TEST_F(PhotoInfoPanelTest, ACameraPhotoShowsItsFieldsFromItsExif)
{
    testsupport::EnvironmentOverride env;
    // The captured time is shown in local time, so the zone is fixed before the panel reads the
    // file; otherwise the expected hour would depend on the machine.
    env.set("TZ", QStringLiteral("Asia/Shanghai"));
    const QString path = dir.writeFile(QStringLiteral("IMG_0001.jpg"), jpegWithExif(kCameraExif));
    Panel panel;
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());

    EXPECT_EQ(value(panel, "Info Name:"), QStringLiteral("IMG_0001.jpg"));
    // The second argument marks the photo as a library file, and then there is no path row at all,
    // not even one with "-".
    EXPECT_EQ(value(panel, "Info Path:"), QStringLiteral("<no row>"));
    EXPECT_EQ(value(panel, "Info Kind:"), QStringLiteral("JPEG image"));
    // The size of the encoded JPEG is not fixed, so the expected text is made from the file
    // itself. The steps of the format are tested on their own in SizesStepByAThousand.
    EXPECT_EQ(value(panel, "Info FileSize:"), Panel::byteSizeText(QFileInfo(path).size()));
    // The file was written just now, so the length alone is checked: "yyyy-MM-dd HH:mm" has 16
    // characters.
    EXPECT_EQ(value(panel, "Info Modified:").size(), 16);
    // The GPS clock is UTC: 08:15:30 there is 16:15:30 in UTC+8.
    EXPECT_EQ(value(panel, "Info Captured:"), QStringLiteral("2016/05/01 16:15:30"));
    EXPECT_EQ(value(panel, "Info ISOSpeedRatings:"), QStringLiteral("100"));
    EXPECT_EQ(value(panel, "Info FNumber:"), QStringLiteral("ƒ/2.2"));
    // The EXIF says 1/125, but a short time is shown with its denominator rounded down to one
    // leading digit, here 100.
    EXPECT_EQ(value(panel, "Info ExposureTime:"), QStringLiteral("1/100s"));
    EXPECT_EQ(value(panel, "Info MeteringMode:"), platform::L(QStringLiteral("Info MeteringMode Pattern")));
    EXPECT_EQ(value(panel, "Info Dimensions:"), QStringLiteral("48 × 32"));
    EXPECT_EQ(value(panel, "Info Model:"), QStringLiteral("Orvello X1"));
    // No lookup without the user's consent: the place keeps "-".
    EXPECT_EQ(value(panel, "Info GPS:"), QStringLiteral("-"));
    EXPECT_EQ(value(panel, "Info Description:"), QStringLiteral("-"));
}

TEST_F(PhotoInfoPanelTest, APhonePhotoShowsItsFolderOnThePhone)
{
    const QString path = dir.writeFile(QStringLiteral("IMG_1.jpg"), jpegWithExif({}));
    Panel panel;
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), false,
                                        QStringLiteral("/sdcard/DCIM/Camera/IMG_1.jpg"));
    // The folder comes from the phone path passed in, with the file name cut off. The temporary
    // folder the bytes were read from must not appear here.
    EXPECT_EQ(value(panel, "Info Path:"), QStringLiteral("/sdcard/DCIM/Camera"));
    // No EXIF at all: every image row says "-".
    for (const char *key : {"Info Captured:", "Info ISOSpeedRatings:", "Info FNumber:", "Info ExposureTime:",
                            "Info MeteringMode:", "Info Model:", "Info GPS:"})
        EXPECT_EQ(value(panel, key), QStringLiteral("-")) << key;
    EXPECT_EQ(value(panel, "Info Dimensions:"), QStringLiteral("48 × 32"));
}

TEST_F(PhotoInfoPanelTest, CreatedIsThePhotosOwnDateNeverThatOfTheCopyReadForIt)
{
    // A phone photo is read from a copy made just now; its creation date is
    // the phone file's, which the host hands over.
    const QString copy = dir.writeFile(QStringLiteral("IMG_3.jpg"), jpegWithExif({}));
    // Built from local date and time parts, so the row shows the same digits, 09:05, whatever zone
    // the test runs in.
    const QDateTime onPhone = platform::LocalZone::fromLocal(QDate(2019, 7, 14), QTime(9, 5));
    Panel phone;
    phone.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(copy), false, QStringLiteral("/sdcard/DCIM/IMG_3.jpg"),
                                        onPhone);
    EXPECT_EQ(value(phone, "Info Created:"), QStringLiteral("2019-07-14 09:05"));
    // Only the creation date is taken from the host. The modification date is still that of the
    // copy, even for a phone photo.
    EXPECT_EQ(
        value(phone, "Info Modified:"),
        platform::LocalZone::toLocal(QFileInfo(copy).lastModified()).toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    // Without the phone's date the copy's own is not shown in its place.
    Panel unknown;
    unknown.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(copy), false, QStringLiteral("/sdcard/DCIM/IMG_3.jpg"));
    EXPECT_EQ(value(unknown, "Info Created:"), QStringLiteral("<no row>"));

    // A library photo is the library file itself.
    Panel library;
    // The same file is read again, now marked as local. That flag alone decides that the file's
    // own creation date may be shown.
    library.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(copy), true, QString());
    const QDateTime born = QFileInfo(copy).birthTime();
    // Some file systems do not record a creation time, and Qt then returns an invalid date. There
    // is nothing to compare with in that case.
    if (born.isValid()) {
        EXPECT_EQ(value(library, "Info Created:"),
                  platform::LocalZone::toLocal(born).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }

    // The window of the photo page takes the date from the photo's item.
    auto file = std::make_shared<ZVFile>(QStringLiteral("/sdcard/DCIM/IMG_3.jpg"));
    file->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/IMG_3.jpg"));
    // The date travels with the file object here, while the pixels and EXIF come from the copy
    // passed beside it. The row shows 2019, which proves that the controller hands the date on to
    // its panel.
    file->setCreatedDate(onPhone);
    ZVPhotoInfoWindowController controller;
    controller.updateInfoWithItemIsLocalFilePath(ZVViewModel::initWithZVFileWithClient(file, nullptr), false, copy);
    EXPECT_EQ(value(*controller.infoContentView(), "Info Created:"), QStringLiteral("2019-07-14 09:05"));
}

TEST_F(PhotoInfoPanelTest, AFileThatIsNoImageGetsTheGeneralSectionOnly)
{
    // The name promises a JPEG but the bytes cannot be decoded, so the panel has to judge by the
    // content.
    const QString path = dir.writeFile(QStringLiteral("notes.jpg"), "not a picture");
    Panel panel;
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    EXPECT_EQ(value(panel, "Info Name:"), QStringLiteral("notes.jpg"));
    // The captured row is absent, unlike for a picture without EXIF, where the row stays and says
    // "-".
    EXPECT_EQ(value(panel, "Info Captured:"), QStringLiteral("<no row>"));
    // The bottom margin is the same 29 points as with a full set of rows, so the panel has shrunk
    // to fit the shorter list.
    EXPECT_EQ(panel.frameOf(panel.infoSubviews().last()).y(), 29);

    Panel missing;
    // This file was never written. The panel must still build its general rows: the size counts as
    // 0 and the date rows are left out.
    missing.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.jpg"))), true,
                                          QString());
    EXPECT_EQ(value(missing, "Info FileSize:"), Panel::byteSizeText(0));
    EXPECT_EQ(value(missing, "Info Created:"), QStringLiteral("<no row>"));
    EXPECT_EQ(value(missing, "Info Modified:"), QStringLiteral("<no row>"));
}

TEST_F(PhotoInfoPanelTest, RowsStackUnderTheirSectionTitlesAndThePanelFitsThem)
{
    const QString path = dir.writeFile(QStringLiteral("a.jpg"), jpegWithExif(kCameraExif));
    Panel panel;
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    // The order of the views matters to the checks below: the section title comes first, then the
    // key and the value of the first row.
    const QList<QWidget *> views = panel.infoSubviews();
    ASSERT_GE(views.size(), 4);
    const qreal top = panel.height();
    // These frames count y upwards from the panel's bottom, so a view's top edge is y plus height
    // and its lower edge is y.
    auto frame = [&](int i) { return panel.frameOf(views.at(i)); };
    // The first title's top edge sits 29 points below the panel's top.
    EXPECT_EQ(frame(0).y() + frame(0).height(), top - 29);
    EXPECT_EQ(qobject_cast<ZVTextField *>(views.at(0))->tag(), Panel::kSectionTitleTag);
    // The first row starts 8 points under the title; key and value tops align.
    EXPECT_EQ(frame(1).y() + frame(1).height(), frame(0).y() - 8);
    EXPECT_EQ(frame(1).x(), 20);
    EXPECT_GE(frame(1).width(), 90);
    // The value column follows the width of the keys: with keys 90 points wide, values start at 20
    // + 90 + 8 = 118.
    EXPECT_EQ(frame(2).x(), 20 + frame(1).width() + 8);
    EXPECT_EQ(frame(2).y() + frame(2).height(), frame(1).y() + frame(1).height());
    // The lowest element ends 29 points above the bottom, and the width stays.
    EXPECT_EQ(panel.frameOf(views.last()).y(), 29);
    EXPECT_EQ(panel.width(), 371);
    // A separator line above the second section title.
    int titles = 0;
    for (QWidget *view : views) {
        auto *text = qobject_cast<ZVTextField *>(view);
        if (text && text->tag() == Panel::kSectionTitleTag)
            ++titles;
    }
    // One title heads the general rows and one the image rows, which a file that is no picture
    // does not get.
    EXPECT_EQ(titles, 2);
}

// The text a label draws, measured as it draws it.
qreal drawnTextWidth(ZVTextField *label)
{
    const std::optional<ZVAttributedString> text = label->attributedStringValue();
    return text ? ZVViewDrawing::attributedSize(*text).width() : 0;
}

TEST_F(PhotoInfoPanelTest, EveryKeyIsShownWholeAndEveryValueStartsRightOfTheKeys)
{
    const QString path = dir.writeFile(QStringLiteral("a.jpg"), jpegWithExif(kCameraExif));
    Panel panel;
    // A phone photo with a creation date gives the fullest panel: it has the path row, which a
    // library photo lacks, and the created row.
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), false, QStringLiteral("/sdcard/DCIM/a.jpg"),
                                        QDateTime(QDate(2016, 5, 1), QTime(8, 15)));
    const QList<QWidget *> views = panel.infoSubviews();
    int rows = 0;
    qreal keyRight = 0;
    // A row is a plain label directly followed by a multiline one. The walk looks at neighbouring
    // pairs and stops one short of the end, since the last view has no successor. Titles are plain
    // labels too and are told apart by their tag.
    for (qsizetype i = 0; i + 1 < views.size(); ++i) {
        auto *key = qobject_cast<ZVTextField *>(views.at(i));
        auto *value = qobject_cast<ZVMultiplineTextField *>(views.at(i + 1));
        if (!key || !value || key->tag() == Panel::kSectionTitleTag)
            continue;
        ++rows;
        // "Exposure Time:" and "Metering Mode:" are the long ones in English.
        EXPECT_LE(drawnTextWidth(key), key->width()) << key->stringValue().toStdString() << " is cut";
        // Keeps the furthest right edge among the keys, to be compared with the start of the
        // values after the loop.
        keyRight = std::max<qreal>(keyRight, panel.frameOf(key).right());
        // Compared with the first key at index 1 and not with the row's own key, so all values
        // share one left edge even where the key texts differ in length.
        EXPECT_EQ(panel.frameOf(value).x(), panel.frameOf(views.at(1)).x() + panel.frameOf(views.at(1)).width() + 8);
        EXPECT_LE(panel.frameOf(value).right(), panel.width() - 20) << "the value stays inside the panel";
    }
    // Name, path, kind, size, created and modified make six, and the image rows add nine. The
    // count also shows that the loop found its rows; with no match, the checks inside it would
    // pass unseen.
    EXPECT_EQ(rows, 15);
    EXPECT_GE(panel.frameOf(views.at(2)).x(), keyRight);
    EXPECT_EQ(panel.width(), 371);
}

// One picture to write and the kind the panel should name; the name field labels the case in the
// test output.
struct KindCase
{
    const char *name;
    const char *fileName;
    bool png; // else a JPEG
    QString kind;
};

class PhotoInfoPanelKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(PhotoInfoPanelKinds, TheKindIsNamedAsTheDesktopNamesIt)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().fileName));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The format is given outright, so the bytes are PNG whatever the file name says. The other
    // branch writes JPEG bytes under a name that may have no extension.
    if (GetParam().png)
        ASSERT_TRUE(picture.save(path, "PNG"));
    else
        dir.writeFile(QString::fromUtf8(GetParam().fileName), jpegWithExif({}));
    Panel panel;
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    EXPECT_EQ(value(panel, "Info Kind:"), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhotoInfoPanelKinds,
                         ::testing::Values(KindCase{"Jpeg", "IMG_1.jpg", false, QStringLiteral("JPEG image")},
                                           KindCase{"UpperCaseName", "IMG_2.JPG", false, QStringLiteral("JPEG image")},
                                           KindCase{"Png", "shot.png", true, QStringLiteral("PNG image")},
                                           // A name without an extension: the bytes tell.
                                           KindCase{"NoExtension", "IMG_3", false, QStringLiteral("JPEG image")}),
                         testsupport::CaseName());

TEST_F(PhotoInfoPanelTest, WithConsentThePlaceArrivesAndTheRowBelowMovesUnderIt)
{
    FakeGeocoder geocoder;
    ZVPhotoPlaceGeocoder::setCurrent(&geocoder);
    // Consent is off until it is given, even with a lookup service in place. The request counted
    // below therefore rests on the next line.
    EXPECT_FALSE(ZVPhotoPlaceGeocoder::isEnabled());
    ZVPhotoPlaceGeocoder::setEnabled(true);
    const QString path = dir.writeFile(QStringLiteral("a.jpg"), jpegWithExif(kCameraExif));
    Panel panel;
    int refits = 0;
    // The panel calls this after it has dealt with an answer. The tests use it as the signal that
    // the layout is final.
    panel.setGecodeDidReversed([&] { ++refits; });
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    ASSERT_EQ(geocoder.asked.size(), 1);
    // Minutes become sixtieths of a degree: 31 degrees 14 minutes is about 31.2333, and 121
    // degrees 28 minutes is about 121.4667.
    EXPECT_NEAR(geocoder.asked.first().first, 31 + 14 / 60.0, 1e-9);
    EXPECT_NEAR(geocoder.asked.first().second, 121 + 28 / 60.0, 1e-9);
    // The question has gone out but no events have run yet, so the row still holds its
    // placeholder.
    EXPECT_EQ(value(panel, "Info GPS:"), QStringLiteral("-"));

    ASSERT_TRUE(testsupport::waitFor([&] { return refits == 1; }));
    EXPECT_EQ(value(panel, "Info GPS:"), geocoder.answer);
    const QList<QWidget *> views = panel.infoSubviews();
    const qsizetype place = views.indexOf(panel.placeField());
    // The key of the place row stands before its value, so a found field has an index above 0; a
    // missing one would give -1.
    ASSERT_GT(place, 0);
    const QRectF placeFrame = panel.frameOf(views.at(place));
    const QRectF descriptionKey = panel.frameOf(views.at(place + 1));
    const QRectF descriptionValue = panel.frameOf(views.at(place + 2));
    // The top edge of the description key meets the bottom edge of the place, with y counted
    // upwards. A long address takes more height, so the row below has to be placed anew or the two
    // would overlap.
    EXPECT_EQ(descriptionKey.y() + descriptionKey.height(), placeFrame.y());
    EXPECT_EQ(descriptionValue.y() + descriptionValue.height(), descriptionKey.y() + descriptionKey.height());
    // The panel has grown with the address, which keeps the bottom margin at 29 points.
    EXPECT_EQ(panel.frameOf(views.last()).y(), 29);
}

TEST_F(PhotoInfoPanelTest, ALateAnswerForAnEarlierPhotoOnlyRefits)
{
    FakeGeocoder geocoder;
    ZVPhotoPlaceGeocoder::setCurrent(&geocoder);
    ZVPhotoPlaceGeocoder::setEnabled(true);
    const QString first = dir.writeFile(QStringLiteral("a.jpg"), jpegWithExif(kCameraExif));
    const QString second = dir.writeFile(QStringLiteral("b.jpg"), jpegWithExif({}));
    Panel panel;
    int refits = 0;
    panel.setGecodeDidReversed([&] { ++refits; });
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(first), true, QString());
    // No events run between the two updates, so the answer for the first photo is still on its way
    // when the second is shown. The second has no position and asks nothing, which leaves one late
    // answer in all.
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(second), true, QString());
    // Taken before the answer arrives. An address written into the wrong photo's panel could
    // change the height as well as the text.
    const int height = panel.height();
    ASSERT_TRUE(testsupport::waitFor([&] { return refits == 1; }));
    EXPECT_EQ(value(panel, "Info GPS:"), QStringLiteral("-"));
    EXPECT_EQ(value(panel, "Info Name:"), QStringLiteral("b.jpg"));
    EXPECT_EQ(panel.height(), height);
}

// A position as EXIF text and the signed degrees expected from it. With zero lookups the two
// signed values are not read.
struct PositionCase
{
    const char *name;
    std::string latitude, latitudeRef, longitude, longitudeRef;
    int lookups;
    double signedLatitude, signedLongitude;
};

class PhotoInfoPanelPositions : public ::testing::TestWithParam<PositionCase>
{
protected:
    // This suite does not derive from PhotoInfoPanelTest, so it has to clear its own stack-based
    // geocoder.
    void TearDown() override { ZVPhotoPlaceGeocoder::setCurrent(nullptr); }
};

TEST_P(PhotoInfoPanelPositions, OnlyAPositionAwayFromZeroIsLookedUpWithItsHemisphere)
{
    const PositionCase &c = GetParam();
    FakeGeocoder geocoder;
    ZVPhotoPlaceGeocoder::setCurrent(&geocoder);
    ZVPhotoPlaceGeocoder::setEnabled(true);
    testsupport::TempDir dir;
    const QString path =
        dir.writeFile(QStringLiteral("p.jpg"), jpegWithExif({{"Exif.GPSInfo.GPSLatitude", c.latitude},
                                                             {"Exif.GPSInfo.GPSLatitudeRef", c.latitudeRef},
                                                             {"Exif.GPSInfo.GPSLongitude", c.longitude},
                                                             {"Exif.GPSInfo.GPSLongitudeRef", c.longitudeRef}}));
    Panel panel;
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    // Stops the test when the count is wrong, since reading the first element of an empty list
    // below would be invalid.
    ASSERT_EQ(geocoder.asked.size(), c.lookups);
    if (c.lookups) {
        EXPECT_NEAR(geocoder.asked.first().first, c.signedLatitude, 1e-9);
        EXPECT_NEAR(geocoder.asked.first().second, c.signedLongitude, 1e-9);
    }
}

// South and west make the degrees negative: 33 degrees 52 minutes S is about -33.8667, and 151
// degrees 12 minutes W is -151.2. In the last case the latitude is zero and the longitude is 20,
// so a single zero is enough to prevent the lookup.
INSTANTIATE_TEST_SUITE_P(
    Positions, PhotoInfoPanelPositions,
    ::testing::Values(PositionCase{"NorthEast", "10/1 30/1 0/1", "N", "20/1 0/1 0/1", "E", 1, 10.5, 20},
                      PositionCase{"SouthWest", "33/1 52/1 0/1", "S", "151/1 12/1 0/1", "W", 1, -(33 + 52 / 60.0),
                                   -(151 + 12 / 60.0)},
                      PositionCase{"ZeroLatitude", "0/1 0/1 0/1", "N", "20/1 0/1 0/1", "E", 0, 0, 0}),
    testsupport::CaseName());

// The unit changes above a thousand, not at it: 1000 stays in bytes, while 1001 becomes 1.001 and
// is shown as 1.0 KB. Two steps take 2500000 to 2500 and then to 2.5 MB.
TEST(PhotoInfoPanelFormats, SizesStepByAThousand)
{
    EXPECT_EQ(Panel::byteSizeText(999), QStringLiteral("999.0 bytes"));
    EXPECT_EQ(Panel::byteSizeText(1000), QStringLiteral("1000.0 bytes"));
    EXPECT_EQ(Panel::byteSizeText(1001), QStringLiteral("1.0 KB"));
    EXPECT_EQ(Panel::byteSizeText(2500000), QStringLiteral("2.5 MB"));
}

// The seconds are a variant because metadata may hold something other than a number, as the case
// with text shows.
struct ExposureCase
{
    const char *name;
    QVariant seconds;
    QString text;
};

class PhotoInfoPanelExposure : public ::testing::TestWithParam<ExposureCase>
{
};

TEST_P(PhotoInfoPanelExposure, ShortTimesRoundDownToATidyReciprocal)
{
    EXPECT_EQ(Panel::exposureTimeText(GetParam().seconds), GetParam().text);
}

// The denominator keeps its leading digit and the rest becomes zero: 125 gives 100, 250 gives 200
// and 15 gives 10. One that is already tidy must stay, so 1/60 may not slip to 1/50. Whole seconds
// are written without a fraction, and zero or text gives "-".
INSTANTIATE_TEST_SUITE_P(Times, PhotoInfoPanelExposure,
                         ::testing::Values(ExposureCase{"Sixtieth", 1.0 / 60, QStringLiteral("1/60s")},
                                           ExposureCase{"Fiftieth", 1.0 / 50, QStringLiteral("1/50s")},
                                           ExposureCase{"OneTwentyFifth", 1.0 / 125, QStringLiteral("1/100s")},
                                           ExposureCase{"TwoFiftieth", 1.0 / 250, QStringLiteral("1/200s")},
                                           ExposureCase{"FiveHundredth", 1.0 / 500, QStringLiteral("1/500s")},
                                           ExposureCase{"FourThousandth", 1.0 / 4000, QStringLiteral("1/4000s")},
                                           ExposureCase{"Fifteenth", 1.0 / 15, QStringLiteral("1/10s")},
                                           ExposureCase{"Tenth", 1.0 / 10, QStringLiteral("1/10s")},
                                           ExposureCase{"Quarter", 0.25, QStringLiteral("1/4s")},
                                           ExposureCase{"TwoSeconds", 2.0, QStringLiteral("2s")},
                                           ExposureCase{"Zero", 0.0, QStringLiteral("-")},
                                           ExposureCase{"Text", QStringLiteral("fast"), QStringLiteral("-")}),
                         testsupport::CaseName());

TEST(PhotoInfoPanelFormats, MeteringModesNameTheirKeys)
{
    // Mode 7 lies outside the named modes and is treated like 0, while 255 has a key of its own.
    // The keys are compared untranslated; the panel's row shows their localized text.
    const QList<QPair<int, QString>> modes = {{0, QStringLiteral("Info MeteringMode Unknown")},
                                              {1, QStringLiteral("Info MeteringMode Average")},
                                              {2, QStringLiteral("Info MeteringMode CenterWeightedAverage")},
                                              {3, QStringLiteral("Info MeteringMode Spot")},
                                              {4, QStringLiteral("Info MeteringMode MultiSpot")},
                                              {5, QStringLiteral("Info MeteringMode Pattern")},
                                              {6, QStringLiteral("Info MeteringMode Partial")},
                                              {7, QStringLiteral("Info MeteringMode Unknown")},
                                              {255, QStringLiteral("Info MeteringMode other")}};
    for (const auto &[mode, key] : modes)
        EXPECT_EQ(Panel::meteringModeKey(mode), key) << mode;
}

TEST(PhotoInfoPanelFormats, IsoTakesTextNumbersAndTheFirstOfAList)
{
    // EXIF allows several ISO values, and the first one is shown. Text passes through unchanged,
    // while an empty list or a map has no usable value and gives "-".
    EXPECT_EQ(Panel::isoText(QVariantList{qint64(100), qint64(200)}), QStringLiteral("100"));
    EXPECT_EQ(Panel::isoText(qint64(400)), QStringLiteral("400"));
    EXPECT_EQ(Panel::isoText(QStringLiteral("ISO 50")), QStringLiteral("ISO 50"));
    EXPECT_EQ(Panel::isoText(QVariantList{}), QStringLiteral("-"));
    EXPECT_EQ(Panel::isoText(QVariantMap{{QStringLiteral("a"), 1}}), QStringLiteral("-"));
}

TEST(PhotoInfoPanelFormats, TheGPSClockWinsAndTheTIFFDateKeepsItsDigits)
{
    testsupport::EnvironmentOverride env;
    env.set("TZ", QStringLiteral("Asia/Shanghai"));
    using namespace NSImageMetaData;
    // The GPS time is given here as one text with colons, the form the metadata dictionary uses,
    // and not as the three rationals stored in the file.
    const QVariantMap gps{{kGPSDateStampKey, QStringLiteral("2016:05:01")},
                          {kGPSTimeStampKey, QStringLiteral("08:15:30")}};
    const QVariantMap tiff{{kTIFFDateTimeKey, QStringLiteral("2016:05:01 08:15:30")}};
    // Both dates are present and the GPS one is used: 08:15:30 UTC plus 8 hours is 16:15:30.
    EXPECT_EQ(Panel::captureTimeText({{kGPSDictionaryKey, gps}, {kTIFFDictionaryKey, tiff}}),
              QStringLiteral("2016/05/01 16:15:30"));
    // The camera date carries no zone, so its digits are kept and just the separators of the date
    // change.
    EXPECT_EQ(Panel::captureTimeText({{kTIFFDictionaryKey, tiff}}), QStringLiteral("2016/05/01 08:15:30"));
    const QVariantMap badGps{{kGPSDateStampKey, QStringLiteral("2016:13:01")},
                             {kGPSTimeStampKey, QStringLiteral("08:15:30")}};
    // A GPS date with month 13 cannot be read. The panel then shows "-" and does not fall back to
    // the camera date, though that one is valid.
    EXPECT_EQ(Panel::captureTimeText({{kGPSDictionaryKey, badGps}, {kTIFFDictionaryKey, tiff}}), QStringLiteral("-"));
    EXPECT_EQ(Panel::captureTimeText({}), QStringLiteral("-"));
}

TEST_F(PhotoInfoPanelTest, ThePhotosPropertiesAndPositionReachTheLogAtDebugLevelOnly)
{
    // The log gets a folder of its own, apart from the photo that is being read.
    testsupport::TempDir logs;
    const QString logFile = logs.filePath(QStringLiteral("info.log"));
    ZVLogger::setFilenameAtFolderPath(QStringLiteral("info.log"), logs.path());
    // The level belongs to the logger as a whole and not to this test, so it is kept here and put
    // back at the end.
    const QString before = ZVLogger::minimumLogLevel();
    const QString path = dir.writeFile(QStringLiteral("a.jpg"), jpegWithExif(kCameraExif));
    Panel panel;

    ZVLogger::setMinimumLogLevel(QStringLiteral("information"));
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    EXPECT_FALSE(QString::fromUtf8(testsupport::readFile(logFile)).contains(QStringLiteral("Latitude")));
    EXPECT_FALSE(QString::fromUtf8(testsupport::readFile(logFile)).contains(QStringLiteral("Orvello X1")));

    ZVLogger::setMinimumLogLevel(QStringLiteral("debug"));
    // The same photo is shown again and only the level differs. Finding the position now also
    // proves that the log is written to this file, so its absence before was not a matter of
    // looking in the wrong place.
    panel.updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    EXPECT_TRUE(QString::fromUtf8(testsupport::readFile(logFile)).contains(QStringLiteral("Latitude")));

    ZVLogger::setMinimumLogLevel(before);
    ZVLogger::setFilenameAtFolderPath(QString(), QString());
}

TEST_F(PhotoInfoPanelTest, ThePanelOutlivesItsPopoverAndShowsInTheNextOne)
{
    const QString path = dir.writeFile(QStringLiteral("a.jpg"), jpegWithExif(kCameraExif));
    QWidget window;
    window.resize(900, 700);
    window.show();
    // The guarded pointer turns null if anything deletes the panel. That is how the test notices a
    // popover that takes its content along when it goes.
    QPointer<Panel> panel = Panel::contentView();
    QList<ZVArrowPopover *> closed;
    panel->setPopoverDidClose([&](ZVArrowPopover *popover) { closed.append(popover); });
    panel->updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    panel->attachPopoverInWindowAtPointPosition(&window, QPointF(800, 650), 10, true);
    QPointer<ZVArrowPopover> first = panel->infoPopover();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(panel->isVisible());
    first->closePopover();
    // The popover is not expected to be gone when closePopover returns; events have to run until
    // it is deleted. The panel must survive that deletion, for it is shown again below.
    ASSERT_TRUE(testsupport::waitFor([&] { return first.isNull(); }));
    ASSERT_FALSE(panel.isNull());
    // The handler has to run once for a single close. Just the count is read, because the popover
    // behind the stored pointer no longer exists.
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(panel->infoPopover(), nullptr);

    panel->attachPopoverInWindowAtPointPosition(&window, QPointF(800, 650), 10, true);
    ASSERT_TRUE(panel->infoPopover());
    EXPECT_NE(panel->infoPopover(), first.data());
    EXPECT_TRUE(panel->isVisible());
    panel->infoPopover()->closePopover();
    // Waits until the panel has let go of its second popover before deleting it. The panel
    // outlives its popovers, so the test has to delete it itself.
    ASSERT_TRUE(testsupport::waitFor([&] { return panel->infoPopover() == nullptr; }));
    delete panel.data();
}

// Get Info on a photo near the lower right corner of a window just tall
// enough for the panel: to the photo's right the panel would hang out of the
// window; it opens on the photo's left, inside, its arrow still on the photo.
TEST_F(PhotoInfoPanelTest, ThePopoverOpensInsideItsWindowBesideAPhotoByTheCorner)
{
    const QString path = dir.writeFile(QStringLiteral("a.jpg"), jpegWithExif(kCameraExif));
    QPointer<Panel> panel = Panel::contentView();
    // The panel is filled before the window is made, because the window's height is derived from
    // the height the rows need.
    panel->updateWithImageURLIsLocalPath(QUrl::fromLocalFile(path), true, QString());
    // On the screen, which is not much taller than the panel.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window has to fit on the screen, or the position of the popover would say nothing about
    // the window's edges.
    ASSERT_GE(screen.height(), panel->height() + 60);
    QWidget window;
    window.setGeometry(screen.x() + 20, screen.y(), std::min(700, screen.width() - 40), panel->height() + 60);
    window.show();
    // There are 100 points to the right of the anchor and the panel is 371 wide, so it cannot open
    // there. In a window 700 wide the anchor is at 600, which leaves enough room on the left.
    const QPointF anchor(window.width() - 100, 60);
    // The right side is asked for on purpose; the popover has to choose the left by itself.
    panel->attachPopoverInWindowAtPointPosition(&window, anchor, ZVArrowPopoverPositionRightCentred, true);
    QPointer<ZVArrowPopover> popover = panel->infoPopover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->isVisible());
    const QRect frame = popover->popoverWindow()->geometry();
    EXPECT_TRUE(window.geometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LT(frame.right(), window.mapToGlobal(QPoint(int(anchor.x()), 0)).x()) << "left of the photo";
    // The attachment point is relative to the popover's own window, so the window's top left
    // corner is added to get a point on the screen. It must equal the anchor exactly, or the arrow
    // would point beside the photo after the change of side.
    const QPointF attached =
        popover->popoverWindow()->frame().topLeft() + popover->popoverWindow()->popoverWindowFrame()->attachmentPoint();
    EXPECT_EQ(attached, ZVArrowPopover::windowPointToScreen(&window, anchor));
    popover->closePopover();
    ASSERT_TRUE(testsupport::waitFor([&] { return popover.isNull(); }));
    delete panel.data();
}

TEST_F(PhotoInfoPanelTest, TheWindowShowsTheFirstSelectedPhotoAndGrowsDownwards)
{
    // The first file is no picture and gets the general rows alone, so the panel is low. The
    // second is a real photo with the image rows as well, which forces the window to grow.
    const QString small = dir.writeFile(QStringLiteral("plain.jpg"), "not a picture");
    const QString photo = dir.writeFile(QStringLiteral("IMG_2.jpg"), jpegWithExif(kCameraExif));
    auto item = [](const QString &local, const QString &uniPath) {
        // The item carries the path on the phone, the path within the phone's tree and the local
        // copy. The panel reads the copy, but the path row checked below shows the folder on the
        // phone.
        auto file = std::make_shared<ZVFile>(QStringLiteral("/sdcard/DCIM/Camera/") + QFileInfo(local).fileName());
        file->setUniPath(uniPath);
        file->setLocalAbsPath(local);
        return ZVViewModel::initWithZVFileWithClient(file, nullptr);
    };
    ZVPhotoInfoWindowController controller;
    controller.updateInfoWithItemIsLocal(item(small, QStringLiteral("/ROOT__DIR/DCIM/Camera/plain.jpg")), false);
    ASSERT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("plain.jpg"));
    // The window may not become smaller than its content, so no row can be cut off by resizing.
    EXPECT_EQ(controller.window()->minimumSize(), controller.infoContentView()->size());
    const QRect before = controller.window()->geometry();

    controller.updateInfoWithItemIsLocal(item(photo, QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_2.jpg")), false);
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("IMG_2.jpg"));
    EXPECT_EQ(value(*controller.infoContentView(), "Info Path:"), QStringLiteral("/sdcard/DCIM/Camera"));
    const QRect after = controller.window()->geometry();
    EXPECT_GT(after.height(), before.height());
    // The upper edge stays where it was while the height increases, so the added rows extend the
    // window downwards and its title bar does not jump.
    EXPECT_EQ(after.top(), before.top());
    EXPECT_EQ(after.size(), controller.infoContentView()->size());
}

} // namespace

#pragma GCC diagnostic pop
