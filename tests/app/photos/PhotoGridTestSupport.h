#pragma once
// What the photo grid tests share: a phone page over a simulated phone whose
// albums hold real small JPEGs, shown offscreen and loaded as after a phone
// is set up; and mouse and key events sent to the page's grid as a user
// makes them, at points of the grid's content.

#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVPieProgressBar.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "platform/Localization.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDemoPhone.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace photogridtest {

// Albums of the phone: a folder below internal storage and its photo count.
struct AlbumSpec
{
    QString folder;
    int photos = 0;
};

// Writes the albums' photos, one a day going back from today, each its own colour.
inline void writeAlbums(const testsupport::SimulatedPhone &phone, const QList<AlbumSpec> &albums)
{
    const QDateTime today = QDateTime::currentDateTime();
    int n = 0;
    for (const AlbumSpec &album : albums) {
        for (int i = 0; i < album.photos; ++i, ++n) {
            const QString path =
                phone.local(album.folder + QStringLiteral("/IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0')));
            QDir().mkpath(QFileInfo(path).absolutePath());
            ZVDemoPhone::writePhoto(path, QSize(64, 48), today.addDays(-n), QColor::fromHsv((n * 37) % 360, 160, 220));
        }
    }
}

// Sends mouse and key events to a grid as the user makes them; presses are
// stamped far apart unless a double click is meant.
class GridDriver
{
public:
    explicit GridDriver(IBCollectionView *grid) : m_grid(grid) {}

    QPointF centre(const IBSectionIndexSet &pair) const { return m_grid->itemRectWithIndexSet(pair).center(); }

    void click(QPointF contentPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_clock += 10000;
        mouse(QEvent::MouseButtonPress, contentPoint, modifiers);
        m_clock += 5;
        mouse(QEvent::MouseButtonRelease, contentPoint, modifiers);
    }
    void click(const IBSectionIndexSet &pair, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        click(centre(pair), modifiers);
    }
    void doubleClick(const IBSectionIndexSet &pair)
    {
        const QPointF point = centre(pair);
        click(point);
        m_clock += 10;
        mouse(QEvent::MouseButtonPress, point);
        mouse(QEvent::MouseButtonDblClick, point);
        m_clock += 5;
        mouse(QEvent::MouseButtonRelease, point);
    }
    // A rubber band from one content point to another.
    void band(QPointF from, QPointF to)
    {
        m_clock += 10000;
        mouse(QEvent::MouseButtonPress, from);
        const QPointF middle = (from + to) / 2;
        mouse(QEvent::MouseMove, middle);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(m_grid, &event);
    }

private:
    void mouse(QEvent::Type type, QPointF contentPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = contentPoint - QPointF(0, m_grid->verticalScrollBar()->value());
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, local, m_grid->viewport()->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        event.setTimestamp(m_clock);
        QApplication::sendEvent(m_grid->viewport(), &event);
    }

    IBCollectionView *m_grid;
    quint64 m_clock = 100000;
};

// A loaded phone page of the given size over a phone with the albums.
class PhonePageFixture
{
public:
    explicit PhonePageFixture(const QList<AlbumSpec> &albums, QSize size = QSize(800, 600))
    {
        writeAlbums(phone, albums);
        page = std::make_unique<ZVPhotoPhoneViewController>();
        page->view()->resize(size);
        page->view()->show();
        QApplication::setActiveWindow(page->view());
        bool loaded = false;
        QObject::connect(page.get(), &ZVPhotoViewController::libraryLoaded, page.get(), [&loaded] { loaded = true; });
        page->setClient(phone.client());
        page->setDeviceDone();
        EXPECT_TRUE(testsupport::waitFor([&] { return loaded; }, 20000));
        QCoreApplication::processEvents();
    }
    ~PhonePageFixture()
    {
        page.reset();
        QCoreApplication::processEvents();
    }

    IBCollectionView *grid() const { return page->gridView(); }

    // Chooses the folder tab of the tag (0 All, 1 Camera, 2 Album) as a click on it does.
    void chooseTab(qint64 tag)
    {
        ZVSegButton *tabs = page->folderButton();
        ASSERT_NE(tabs, nullptr);
        for (int segment = 0; segment < tabs->segmentCount(); ++segment) {
            tabs->setSelectedSegment(segment);
            if (tabs->selectedTag() == tag)
                break;
        }
        ASSERT_EQ(tabs->selectedTag(), tag);
        page->folderAction(tabs);
        QCoreApplication::processEvents();
    }
    // The listed album of the folder (its display name is the folder's last part).
    ZVPhotoAlbumViewModelPtr album(const QString &name) const
    {
        for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
            if (album && album->displayname() == name)
                return album;
        return {};
    }
    // Every tile on screen shows its thumbnail.
    bool thumbnailsShown() const
    {
        const QList<IBCollectionItemView *> tiles = grid()->visibleItemViews();
        return !tiles.isEmpty() && std::all_of(tiles.begin(), tiles.end(), [](IBCollectionItemView *view) {
            const auto *tile = qobject_cast<ZVPhotoItemView *>(view);
            return tile && !tile->image().isNull();
        });
    }

    testsupport::SimulatedPhone phone;
    std::unique_ptr<ZVPhotoPhoneViewController> page;
};

} // namespace photogridtest
