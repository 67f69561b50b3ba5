// Voice recordings that are not on this computer, fetched through the real
// note helper from the account's cloud folder when their player is clicked:
// the spinner while it comes, the file in the shared folder and its path in
// the store afterwards, nothing played until the next click; a fetch that
// fails leaves the recording shown as not downloaded and tells the store
// nothing; a recording whose file is gone is fetched again.
#include "PlaybackTestSupport.h"

#include "Categories/NSApplication+Zorvia.h"
#include "platform/Prompter.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "voice/QNAudioPlayView.h"
#include "voice/QNVoiceArtwork.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using playbacktest::VoicePage;
using qntest::HelperWaitMs;

// The page shows the first computer's notes while the second computer's client makes recordings
// whose files have yet to come here. The prompter collects any alert, so that a test can check
// that none was asked.
class VoiceDownloadTest : public qntest::TwoComputers
{
protected:
    VoiceDownloadTest() : qntest::TwoComputers(QStringLiteral("user-9")) {}
    void SetUp() override
    {
        // The base sets up its computers before the prompter is installed, and TearDown goes the
        // other way round. The prompter is a member of the fixture, so it must stop being the
        // current one before the fixture is destroyed.
        qntest::TwoComputers::SetUp();
        platform::Prompter::setCurrent(&prompter);
    }
    void TearDown() override
    {
        platform::Prompter::setCurrent(nullptr);
        qntest::TwoComputers::TearDown();
    }

    // A voice note recorded on the other computer, synced here; answers its row on the open page.
    int noteFromTheOtherComputer(const QString &text)
    {
        playbacktest::storeVoiceNote(*secondClient, second.sharedFolder(), text, 2);
        // The order matters: the other computer sends its note to the cloud first, then this one
        // picks it up. The page opens only after both, so the list it loads already has the note.
        // If the note did not arrive the answer is -1, which the tests assert against.
        sync(*secondClient, secondViews);
        sync(firstClient, firstViews);
        voice.open();
        voice.selectList(1);
        return voice.rowOfText(text);
    }
    // The path the store keeps for the row's recording.
    QString storedPath(int row)
    {
        const auto attachs = firstClient.attachsForQuipnote(voice.itemAt(row)->quipnote());
        // "(none)" stands for no record or more than one, so an empty answer means exactly one
        // record that has no path. The failed fetch test relies on that difference.
        return attachs && attachs->size() == 1 ? attachs->first()->local_path() : QStringLiteral("(none)");
    }
    // Removes the account's cloud copies of the attachments.
    void emptyTheCloudsAttachments(const QString &uri)
    {
        // Finds the copies by the end of their path, at whatever depth the cloud folder keeps
        // them. At least one must go: if the uri matched nothing, the fetch would succeed and the
        // failure test would check the wrong case.
        QDirIterator files(cloud.path(), QDir::Files, QDirIterator::Subdirectories);
        int removed = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(uri) && QFile::remove(path))
                ++removed;
        }
        ASSERT_GT(removed, 0);
    }
    // Looks the item up on each call, so after a list load it asks about the row's new item.
    bool downloading(int row) const { return voice.pane->isDownloadingVoiceOfItem(voice.itemAt(row)); }

    platform::ScriptedPrompter prompter;
    VoicePage voice;
};

// Follows one recording through its three states: not downloaded, downloading, on disk. The first
// click only fetches, the second one plays.
TEST_F(VoiceDownloadTest, ARecordingWithoutAPathIsFetchedWithItsSpinnerStoredAndPlayedOnTheNextClick)
{
    const int row = noteFromTheOtherComputer(QStringLiteral("recorded over there"));
    ASSERT_GE(row, 0);
    const auto item = voice.itemAt(row);
    ASSERT_TRUE(item->voiceModel());
    // Syncing brought the record but not the file, and the empty path is how that shows.
    EXPECT_TRUE(item->voiceModel()->local_path().isEmpty());
    voice.expandRow(row);
    EXPECT_EQ(voice.playerAt(row)->downloadState(), QNAudioPlayView::DownloadStateNotDownloaded);
    EXPECT_EQ(voice.playerAt(row)->glyphImageName(), QString(QNVoiceArtwork::NotDownloadedImage));

    voice.clickPlayButton(row);
    // Checked without waiting, because the click itself must switch the player to its spinner. The
    // glyph gives way to the spinner, hence the empty image name below.
    EXPECT_EQ(voice.playerAt(row)->downloadState(), QNAudioPlayView::DownloadStateDownloading);
    EXPECT_TRUE(voice.playerAt(row)->isDownloadAnimating()) << "the spinner turns";
    EXPECT_TRUE(voice.playerAt(row)->glyphImageName().isEmpty());

    ASSERT_TRUE(testsupport::waitFor([&] { return !downloading(row); }, HelperWaitMs));
    // The fetched file is named after the record's uuid, in the same shared folder where
    // recordings made here are kept.
    const QString expected = QStringLiteral("%1/%2.wav")
                                 .arg(NSApplicationZorvia::applicationSharedFolder(), item->voiceModel()->local_uuid());
    EXPECT_EQ(item->voiceModel()->local_path(), expected);
    EXPECT_TRUE(QFileInfo(expected).isFile());
    QNAudioPlayView *view = voice.playerAt(row);
    EXPECT_EQ(view->downloadState(), QNAudioPlayView::DownloadStateOnDisk);
    EXPECT_FALSE(view->isDownloadAnimating());
    EXPECT_FALSE(voice.pane->isPlayingVoice()) << "nothing plays until the next click";
    EXPECT_FALSE(item->isAudioViewExpanded());
    // The store gets a wait of its own, as it may learn the path later than the row model, which
    // already has it when the download ends.
    ASSERT_TRUE(testsupport::waitFor([&] { return storedPath(row) == expected; }, HelperWaitMs))
        << "the store learns the path";

    voice.clickPlayButton(row);
    EXPECT_TRUE(voice.pane->isPlayingVoice());
    EXPECT_TRUE(item->isAudioViewExpanded());
    // Two seconds at 108 points a second make 216.
    EXPECT_EQ(voice.playerAt(row)->width(), 216);
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
}

TEST_F(VoiceDownloadTest, AListLoadDuringTheFetchLeavesTheReloadedRowWithTheFetchedRecording)
{
    const int row = noteFromTheOtherComputer(QStringLiteral("reloaded meanwhile"));
    ASSERT_GE(row, 0);
    voice.expandRow(row);
    voice.clickPlayButton(row);
    // The list is loaded again with the fetch just started, so its result has to reach a row that
    // did not exist when the player was clicked. Row and item are therefore looked up anew below.
    // Should the fetch be done already, the wait passes at once.
    voice.selectList(1);

    const int again = voice.rowOfText(QStringLiteral("reloaded meanwhile"));
    ASSERT_GE(again, 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return !downloading(again); }, HelperWaitMs));
    const auto item = voice.itemAt(again);
    const QString expected = QStringLiteral("%1/%2.wav")
                                 .arg(NSApplicationZorvia::applicationSharedFolder(), item->voiceModel()->local_uuid());
    EXPECT_EQ(item->voiceModel()->local_path(), expected);
    voice.expandRow(again);
    EXPECT_EQ(voice.playerAt(again)->downloadState(), QNAudioPlayView::DownloadStateOnDisk);
    voice.clickPlayButton(again);
    EXPECT_TRUE(voice.pane->isPlayingVoice());
}

TEST_F(VoiceDownloadTest, AFailedFetchLeavesTheRecordingNotDownloadedAndTellsTheStoreNothing)
{
    const int row = noteFromTheOtherComputer(QStringLiteral("lost on the way"));
    ASSERT_GE(row, 0);
    const auto item = voice.itemAt(row);
    ASSERT_TRUE(item->voiceModel());
    // Removed after the sync and before the click: the record is known here, but the file it
    // points to can no longer be fetched.
    emptyTheCloudsAttachments(item->voiceModel()->uri());
    voice.expandRow(row);
    // Starts capturing just before the click, so the message checked below belongs to this fetch.
    qntest::LogCapture log;

    voice.clickPlayButton(row);
    EXPECT_TRUE(voice.playerAt(row)->isDownloadAnimating());
    ASSERT_TRUE(testsupport::waitFor([&] { return !downloading(row); }, HelperWaitMs));
    QNAudioPlayView *view = voice.playerAt(row);
    EXPECT_EQ(view->downloadState(), QNAudioPlayView::DownloadStateNotDownloaded);
    EXPECT_EQ(view->glyphImageName(), QString(QNVoiceArtwork::NotDownloadedImage));
    EXPECT_FALSE(view->isDownloadAnimating());
    EXPECT_TRUE(item->voiceModel()->local_path().isEmpty());
    // The wildcard after the uuid also catches a partial file left under another extension.
    EXPECT_FALSE(QDir(NSApplicationZorvia::applicationSharedFolder())
                     .entryList({item->voiceModel()->local_uuid() + QStringLiteral("*")}, QDir::Files)
                     .size());
    EXPECT_FALSE(voice.pane->isPlayingVoice());
    // Empty rather than "(none)": the record is still in the store and still has no path.
    EXPECT_TRUE(storedPath(row).isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("语音下载失败 sync_id = %1").arg(item->voiceModel()->sync_id())))
        << log.text().toStdString();
    EXPECT_TRUE(prompter.askedAlerts().isEmpty()) << "no alert";

    // The next click tries again.
    voice.clickPlayButton(row);
    // The cloud copy is still gone, so only the start of a second fetch is checked. The wait after
    // it lets that fetch end before the fixture is torn down.
    EXPECT_TRUE(downloading(row));
    ASSERT_TRUE(testsupport::waitFor([&] { return !downloading(row); }, HelperWaitMs));
}

TEST_F(VoiceDownloadTest, ARecordingWhoseFileIsGoneShowsAsNotDownloadedAndIsFetchedAgain)
{
    voice.open();
    const auto note = voice.storeVoiceNote(QStringLiteral("mine, then deleted"), 2);
    // The recording must reach the cloud before its local file is deleted, or there would be
    // nothing to fetch.
    sync(firstClient, firstViews);
    voice.selectList(1);
    const int row = voice.rowOfText(QStringLiteral("mine, then deleted"));
    ASSERT_GE(row, 0);
    const auto item = voice.itemAt(row);
    const QString path = item->voiceModel()->local_path();
    // Kept to compare byte by byte with the file that comes back.
    const QByteArray recorded = testsupport::readFile(path);
    ASSERT_TRUE(QFile::remove(path));
    voice.expandRow(row);
    // The record still has its path, so the player must go by whether the file exists and not by
    // the path alone.
    EXPECT_EQ(voice.playerAt(row)->downloadState(), QNAudioPlayView::DownloadStateNotDownloaded);

    voice.clickPlayButton(row);
    // With the file missing, the click starts a fetch instead of playback.
    EXPECT_FALSE(voice.pane->isPlayingVoice());
    EXPECT_TRUE(voice.playerAt(row)->isDownloadAnimating());
    ASSERT_TRUE(testsupport::waitFor([&] { return !downloading(row); }, HelperWaitMs));
    EXPECT_EQ(item->voiceModel()->local_path(), path) << "the same place as before";
    EXPECT_EQ(testsupport::readFile(path), recorded);
    EXPECT_EQ(voice.playerAt(row)->downloadState(), QNAudioPlayView::DownloadStateOnDisk);

    voice.clickPlayButton(row);
    EXPECT_TRUE(voice.pane->isPlayingVoice());
    EXPECT_TRUE(item->isAudioViewExpanded());
}

} // namespace
