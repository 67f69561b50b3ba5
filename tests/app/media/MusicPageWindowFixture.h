/*
 * Builds the world the music page's tests run in and gives them short ways to drive and read the
 * page. SetUp puts a scripted player behind a new host and clears state that outlives a single
 * test. A test then calls open(), which makes the phone, writes the songs, waits for them to be
 * listed and sets storage, page and table. Helpers that read rows or click in the page use those
 * pointers, so they need open() first. The URLs the host asks the service to play land in m_plays,
 * which fixture and player share.
 */
#pragma once
// The music page in the real main window over a simulated phone with five
// tagged songs (three albums, three artists, one without, three genres, one
// empty), with the audio-player host answering from a scripted service.
// Shared by the music page's window tests.

#include "app/window/WindowTestSupport.h"

#include "Views/Buttons/ZVSegButton.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableHeaderView.h"
#include "Views/ZVTableView.h"
#include "common/ZVSidebarRows.h"
#include "media/AudioPlayerHost.h"
#include "media/ZVAudioAlbumViewModel.h"
#include "media/ZVAudioViewController.h"
#include "platform/Localization.h"
#include "zorviacore/ZVDemoSongs.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace musicwindowtest {

// The service side of the player, answering from a log.
class ScriptedPlayer : public AudioPlayerProtocol
{
public:
    explicit ScriptedPlayer(std::shared_ptr<QList<QUrl>> plays) : m_plays(std::move(plays)) {}
    void playWithUserinfo(const QUrl &url, const QVariantMap &) override { m_plays->append(url); }
    // The bookmark's bytes are read back as the text of a URL, so both ways of starting a song end
    // up in the same log.
    void playURLBookmarkDataWithUserinfo(const QByteArray &bookmark, const QVariantMap &) override
    {
        m_plays->append(QUrl(QString::fromUtf8(bookmark)));
    }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    void seekToTime(double) override {}
    void setVolume(double) override {}
    // Replies within the call, and with the same status whatever was played, paused or stopped
    // before.
    void getCurrentState(StateReply reply) override { reply({{QStringLiteral("status"), QStringLiteral("playing")}}); }

private:
    std::shared_ptr<QList<QUrl>> m_plays;
};

// One song to write; path is relative to the phone's storage, and an empty string stands for a
// missing tag.
struct Tagged
{
    const char *path;
    const char *title;
    const char *artist;
    const char *album;
    const char *genre;
    int milliseconds;
};

// The lengths all differ, so sorting by time has just one right order. The songs lie in two
// folders, three in Music and two in Music/Live. Many tests count on these five rows.
const Tagged kSongs[] = {
    {"Music/a.wav", "Alpha", "Ann", "North", "Rock", 3000},
    {"Music/b.wav", "Bravo", "Bob", "North", "Rock", 1000},
    {"Music/c.wav", "Charlie", "", "South", "", 2000},
    {"Music/Live/d.wav", "Delta", "Ann", "Live", "Jazz", 5000},
    {"Music/Live/e.wav", "Echo", "Ann", "Live", "Jazz", 4000},
};

class MusicPageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The guard belongs to the class and not to a page, so a burst of plays in one test could
        // otherwise hold back the next.
        ZVAudioViewController::resetPlayGuard();
        // Each test's phone is new: no album is known to lack artwork yet.
        ZVAudioAlbumViewModel::clearNoArtworkMemo();
        // The factory holds its own reference to the log, not a pointer to the fixture. It is
        // installed before the host is made, so the host finds the scripted player whenever it
        // asks for one.
        auto plays = m_plays;
        AudioPlayerHost::setPlayerFactory(
            [plays](AudioPlayerHostProtocol *) { return std::make_unique<ScriptedPlayer>(plays); });
        m_host = std::make_unique<AudioPlayerHost>();
        m_host->initAudioPlayerObserver();
        ZVDeviceClient::setAudioPlayFolderRoot(m_appFolder.path());
    }

    void TearDown() override
    {
        // The host goes while the window in f is still alive, since f is destroyed only with the
        // fixture.
        m_host.reset();
        AudioPlayerHost::setPlayerFactory({});
        ZVDeviceClient::setAudioPlayFolderRoot(QString());
    }

    // The songs of the album "North" carry this picture when it is given.
    void open(const QByteArray &northArtwork = {})
    {
        f.startWatching();
        f.makePhone(QStringLiteral("Orvello"), QStringLiteral("MUSIC-1"), ZVPhoneFolder::TransportUSB);
        storage = f.phoneStorage(QStringLiteral("Orvello"));
        // Written after makePhone because the target paths start from the phone's storage folder.
        for (const Tagged &song : kSongs) {
            ZVDemoSongs::Tags tags;
            tags.title = QString::fromUtf8(song.title);
            tags.artist = QString::fromUtf8(song.artist);
            tags.album = QString::fromUtf8(song.album);
            tags.genre = QString::fromUtf8(song.genre);
            tags.year = 2001;
            if (tags.album == QStringLiteral("North"))
                tags.artwork = northArtwork;
            ASSERT_TRUE(ZVDemoSongs::writeSong(phoneFile(QString::fromUtf8(song.path)), song.milliseconds, tags));
        }
        ASSERT_TRUE(f.waitOpened(QStringLiteral("MUSIC-1")));
        ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarAudio));
        page = qobject_cast<ZVAudioViewController *>(f.window->currentViewController());
        ASSERT_NE(page, nullptr);
        // The list fills some time after the click. The 5 is the length of kSongs and has to
        // change with it.
        ASSERT_TRUE(testsupport::waitFor([&] { return page->allSongArray().size() == 5; }, 10000));
        table = page->allSongsView();
        QCoreApplication::processEvents();
    }

    QString phoneFile(const QString &relative) const { return storage + QLatin1Char('/') + relative; }

    // Reads column 0 from the table's own model, in row order, so a test compares what the table
    // shows and not just what the page holds.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int row = 0; row < table->numberOfRows(); ++row)
            titles << table->model()->index(row, 0).data(Qt::DisplayRole).toString();
        return titles;
    }

    // The cast is unchecked: call this only while the selection consists of songs, not on the
    // Folders tab with a folder selected.
    QStringList selectedTitles() const
    {
        QStringList titles;
        for (const ZVViewModelPtr &song : page->selectedViewModelItems())
            titles << std::static_pointer_cast<ZVAudioViewModel>(song)->title();
        return titles;
    }

    // Gives -1 for a title the table doesn't show.
    int rowOf(const QString &title) const { return int(shownTitles().indexOf(title)); }

    // Rows are added one at a time to a cleared selection, so several titles end up selected
    // together.
    void selectTitles(const QStringList &titles)
    {
        table->clearSelection();
        for (const QString &title : titles)
            table->selectionModel()->select(table->model()->index(rowOf(title), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Clicks the middle of the section, clear of the edges where a header starts a resize: a
    // section at 200 that is 100 wide is clicked at 250.
    void clickHeader(const QString &identifier)
    {
        ZVTableColumn *column = table->tableColumnWithIdentifier(identifier);
        const int logical = table->columnLayout()->logicalIndexOf(column);
        QHeaderView *header = table->horizontalHeader();
        const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    static ZVDemoSongs::Tags titled(const QString &title)
    {
        ZVDemoSongs::Tags tags;
        tags.title = title;
        return tags;
    }

    // Setting the segment comes first, because the call after it gets no sender and no tab.
    void showTab(int tab)
    {
        page->segButton()->setSelectedSegment(tab);
        page->swichShowMode(nullptr);
        QCoreApplication::processEvents();
    }

    // A fetch started now is not held back by the one before.
    bool refetch()
    {
        // True only if the call itself started one fetch. Its songs arrive later, so the caller
        // still has to wait for them.
        const int before = page->libraryFetchCount();
        testsupport::ClockShift later(2000);
        page->reloadDataFromDevice();
        return page->libraryFetchCount() == before + 1;
    }

    // Lists files directly in the folder, by name. A folder that doesn't exist gives an empty
    // list, so this can be polled before an export has made it.
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    testsupport::TempDir m_appFolder;
    std::shared_ptr<QList<QUrl>> m_plays = std::make_shared<QList<QUrl>>();
    std::unique_ptr<AudioPlayerHost> m_host;
    windowtest::WindowFixture f;
    QString storage;
    // Both belong to the window and not to the fixture. They have to be fetched again when the
    // page is made anew.
    ZVAudioViewController *page = nullptr;
    ZVTableView *table = nullptr;
};

} // namespace musicwindowtest

using musicwindowtest::MusicPageWindowTest;
