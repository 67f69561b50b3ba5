// Every maker of a folder in the application's temporary folder goes through
// the one check. The temporary folder's name is predictable and the system's
// temporary folder is shared by every user; after an eject emptied it,
// anything may stand where a maker's folder goes: a link, a link that leads
// nowhere, another user's folder, or a folder of the user's own left open to
// others. Nothing is ever written through the first three (the copy, the
// drag, the song or the download is refused), and the last is closed to the
// user alone before it is used. The makers run without root's access rights,
// as a user's program does.

#include "app/content/TransferTestSupport.h"
#include "app/support/PlantedTemporaryFolder.h"

#include "Views/IBCollectionView/IBPromisedFileStaging.h"
#include "content/ZVQuickLookPanel.h"
#include "support/CaseName.h"
#include "support/NoAccessOverride.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace transfertest;
using apptest::PlantedTemporaryFolder;

namespace {

enum class Maker { DragStaging, OpenCopy, PreviewCopy, SongPlayCopy, PhoneDownload };

struct MakerCase
{
    std::string name;
    Maker maker;
    PlantedTemporaryFolder::Kind kind;
};

std::vector<MakerCase> everyMakerAgainstEveryKind()
{
    const std::pair<const char *, Maker> makers[] = {{"DragStaging", Maker::DragStaging},
                                                     {"OpenCopy", Maker::OpenCopy},
                                                     {"PreviewCopy", Maker::PreviewCopy},
                                                     {"SongPlayCopy", Maker::SongPlayCopy},
                                                     {"PhoneDownload", Maker::PhoneDownload}};
    std::vector<MakerCase> cases;
    for (const auto &[name, maker] : makers)
        for (PlantedTemporaryFolder::Kind kind :
             {PlantedTemporaryFolder::Link, PlantedTemporaryFolder::DanglingLink, PlantedTemporaryFolder::ForeignOwner,
              PlantedTemporaryFolder::OpenFolder})
            cases.push_back({std::string(name) + "_" + PlantedTemporaryFolder::name(kind), maker, kind});
    return cases;
}

class TemporaryFolderMakersTest : public PageOnPhone, public ::testing::WithParamInterface<MakerCase>
{
protected:
    // What the maker did: the file it wrote (empty when it refused).
    struct Outcome
    {
        QString written;
        bool toldTheUser = false;
    };

    void TearDown() override
    {
        if (ZVQuickLookPanel::sharedPreviewPanelExists())
            ZVQuickLookPanel::sharedPreviewPanel()->orderOut();
        PageOnPhone::TearDown();
    }

    // Where the maker's folder goes: Open and the preview check the temporary
    // folder itself and then make a folder of their own in it, which is where
    // a planted thing would have to stand.
    QString plantPlace(const ZVFilePtr &file) const
    {
        if (GetParam().maker == Maker::OpenCopy)
            return QFileInfo(ZVRightViewController::localCopyPathForFile(file)).absolutePath();
        if (GetParam().maker == Maker::PreviewCopy)
            return QFileInfo(ZVRightViewController::previewDownloadPathForItem(modelFor(file, phone.client())))
                .absolutePath();
        return PlantedTemporaryFolder::folder();
    }

    // The heading of the alert that tells a refusal; empty for the makers
    // that report their failure to their caller instead.
    static QString refusalHeading(Maker maker)
    {
        switch (maker) {
        case Maker::DragStaging:
            return QStringLiteral("The files could not be dragged out.");
        case Maker::OpenCopy:
            return QStringLiteral("“a.txt” could not be opened.");
        case Maker::PreviewCopy:
            return QStringLiteral("“a.txt” could not be previewed.");
        default:
            return {};
        }
    }

    Outcome run(const ZVFilePtr &file)
    {
        const QString temporary = PlantedTemporaryFolder::folder();
        Outcome outcome;
        switch (GetParam().maker) {
        case Maker::DragStaging: {
            m_staging = IBPromisedFileStaging::createForDrag();
            outcome.toldTheUser = !env.prompter.askedAlerts().isEmpty();
            const std::optional<QString> path =
                m_staging ? m_staging->filePathForName(QStringLiteral("a.txt")) : std::nullopt;
            if (QFile copy(path.value_or(QString()));
                path && copy.open(QIODevice::WriteOnly) && copy.write("phone bytes"))
                outcome.written = *path;
            break;
        }
        case Maker::OpenCopy: {
            page.downloadAndOpenItem(modelFor(file, phone.client()));
            EXPECT_TRUE(testsupport::waitFor([&] { return !page.isImportingOrExporting(); }, 10000));
            if (!page.opened.isEmpty())
                outcome.written = page.opened.first().first().toLocalFile();
            break;
        }
        case Maker::PreviewCopy: {
            const ZVViewModelPtr item = modelFor(file, phone.client());
            page.quickLookPreviewItemReload(item, false);
            outcome.toldTheUser = !env.prompter.askedAlerts().isEmpty();
            if (!outcome.toldTheUser && testsupport::waitFor([&] { return item->cachedURL().isValid(); }, 10000))
                outcome.written = item->cachedURL().toLocalFile();
            break;
        }
        case Maker::SongPlayCopy: {
            const QUrl url =
                phone.client()->downloadAudioPlayUrlToLocalPath(file, temporary + QStringLiteral("/audio-test/a.txt"));
            outcome.written = url.toLocalFile();
            break;
        }
        case Maker::PhoneDownload: {
            bool finished = false;
            platform::Error failure;
            phone.client()
                ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                    {file}, QUrl::fromLocalFile(temporary + QStringLiteral("/preview-test")),
                    [](const ZVFilePtr &) { return true; }, [](quint64, quint64) {},
                    [](const ZVFilePtr &, const QString &, qint32 *answer) { *answer = ZVConflictAnswerReplace; },
                    [](const QString &) {}, [](const ZVFilePtr &, quint64, quint64, quint64) { return true; },
                    [](const QString &, bool) {},
                    [&](const platform::Error &error, bool) {
                        failure = error;
                        finished = true;
                    });
            EXPECT_TRUE(testsupport::waitFor([&] { return finished; }, 10000));
            const QString path = temporary + QStringLiteral("/preview-test/a.txt");
            if (!failure && QFileInfo::exists(path))
                outcome.written = path;
            break;
        }
        }
        return outcome;
    }

    // A drag's folder lives as long as its staging.
    std::unique_ptr<IBPromisedFileStaging> m_staging;
};

TEST_P(TemporaryFolderMakersTest, NothingIsWrittenThroughWhatWasPlantedAndAnOpenFolderIsClosedFirst)
{
    const MakerCase &c = GetParam();
    const ZVFilePtr file = phone.write(QStringLiteral("Docs/a.txt"), "phone bytes");
    ASSERT_NE(file, nullptr);
    PlantedTemporaryFolder planted(c.kind, plantPlace(file));
    if (!planted.planted())
        GTEST_SKIP() << "needs to give a folder to another user";

    Outcome outcome;
    {
        testsupport::NoAccessOverride asAUser;
        ASSERT_TRUE(asAUser.applied());
        outcome = run(file);
    }

    EXPECT_TRUE(planted.elsewhereUntouched());
    if (PlantedTemporaryFolder::isRefused(c.kind)) {
        EXPECT_TRUE(outcome.written.isEmpty()) << outcome.written.toStdString();
        // A refused drag, open or preview says so under a heading that names
        // what was refused, and names the folder; the other makers report
        // their failure to their caller.
        const QString heading = refusalHeading(c.maker);
        if (!heading.isEmpty()) {
            ASSERT_EQ(env.prompter.askedAlerts().size(), 1);
            EXPECT_EQ(env.prompter.askedAlerts().first().title, heading);
            EXPECT_TRUE(
                env.prompter.askedAlerts().first().informative.contains(QStringLiteral("“%1”").arg(planted.at())))
                << env.prompter.askedAlerts().first().informative.toStdString();
        }
        return;
    }
    ASSERT_FALSE(outcome.written.isEmpty());
    EXPECT_FALSE(outcome.toldTheUser);
    EXPECT_TRUE(outcome.written.startsWith(planted.at() + QLatin1Char('/'))) << outcome.written.toStdString();
    EXPECT_TRUE(PlantedTemporaryFolder::isPrivate(PlantedTemporaryFolder::folder()));
    EXPECT_TRUE(PlantedTemporaryFolder::isPrivate(planted.at()));
    EXPECT_TRUE(PlantedTemporaryFolder::isPrivate(QFileInfo(outcome.written).absolutePath()));
    EXPECT_EQ(testsupport::readFile(outcome.written), QByteArray("phone bytes"));
}

INSTANTIATE_TEST_SUITE_P(Planted, TemporaryFolderMakersTest, ::testing::ValuesIn(everyMakerAgainstEveryKind()),
                         testsupport::CaseName());

} // namespace
