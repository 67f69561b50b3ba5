#pragma once
// The file page in the real main window, offscreen, over one simulated phone:
// writing into the phone's storage, opening the page of a row and finding
// its entries.
#include "app/window/WindowTestSupport.h"

#include "Categories/NSString+Path.h"
#include "common/ZVSidebarRows.h"
#include "files/ZVFileItemView.h"
#include "files/ZVFileViewController.h"
#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace filepagetest {

class FilePageFixture : public ::testing::Test
{
protected:
    static inline const QString kPhone = QStringLiteral("Orvello");
    static inline const QString kSerial = QStringLiteral("FILES-1");

    void SetUp() override
    {
        // The window tests register a page double under this name; these tests want the page itself.
        TDViewControllerRegistry::registerClass(QStringLiteral("ZVFileViewController"),
                                                [] { return static_cast<QObject *>(new ZVFileViewController()); });
        f.startWatching();
        phonePath = f.makePhone(kPhone, kSerial, ZVPhoneFolder::TransportUSB);
        storage = f.phoneStorage(kPhone);
    }

    QString local(const QString &relative) const { return storage + QLatin1Char('/') + relative; }
    void write(const QString &relative, const QByteArray &bytes = QByteArrayLiteral("x")) const
    {
        const QString path = local(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void mkdir(const QString &relative) const { QDir().mkpath(local(relative)); }

    // Opens the phone and the page of the row; waits for the first listing.
    template <class Page = ZVFileViewController>
    Page *open(const QString &row = ZVSidebarRows::SidebarFile)
    {
        if (!f.waitOpened(kSerial))
            return nullptr;
        if (!windowtest::clickSidebarRow(f.window, row))
            return nullptr;
        auto *shown = qobject_cast<Page *>(f.window->currentViewController());
        if (!shown || !testsupport::waitFor([&] { return !shown->dataViewsHidden(); }))
            return nullptr;
        return shown;
    }

    static QString path(const QString &relative)
    {
        return ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + relative;
    }
    static bool showing(ZVFileViewController *page, const QString &phonePath)
    {
        return page->currentDirectory() && NSStringPath::isSamePath(page->currentDirectory()->path(), phonePath) &&
               !page->dataViewsHidden();
    }
    static ZVViewModelPtr entry(ZVFileViewController *page, const QString &name)
    {
        for (const ZVViewModelPtr &item : page->items())
            if (item->rawfilename() == name)
                return item;
        return nullptr;
    }
    static QStringList names(const ZVViewModelList &items)
    {
        QStringList list;
        for (const ZVViewModelPtr &item : items)
            list << item->rawfilename();
        return list;
    }
    // Opens a folder of the current folder as a double click does.
    static bool openFolder(ZVFileViewController *page, const QString &name, const QString &phonePath)
    {
        const ZVViewModelPtr folder = entry(page, name);
        if (!folder)
            return false;
        page->doubleClickItemSaveToHistoryStack(folder, true);
        return testsupport::waitFor([&] { return showing(page, phonePath); });
    }

    // Renames the entry in place in the grid: selects it, opens its tile's
    // editor, types the name and confirms as Return does.
    static void renameInGrid(ZVFileViewController *page, const ZVViewModelPtr &file, const QString &name)
    {
        page->selectItemByExtendingSelection(file, false);
        page->editTitleInIconView(file);
        ZVFileNameEditor *editor = ZVFileItemView::renameEditor();
        ASSERT_NE(editor, nullptr);
        auto *tile = qobject_cast<ZVFileItemView *>(editor->parentWidget());
        ASSERT_NE(tile, nullptr);
        editor->setStringValue(name);
        tile->confrimOperation(nullptr);
    }

    // The alert with this title, if one was shown.
    std::optional<platform::AlertRequest> alertTitled(const QString &title) const
    {
        for (const platform::AlertRequest &alert : f.prompter.askedAlerts())
            if (alert.title == title)
                return alert;
        return std::nullopt;
    }
    // Everything in a folder, hidden entries and temporaries too.
    static QStringList entriesOf(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // Bytes that differ along the file, so a cut or shifted copy shows.
    static QByteArray pattern(qsizetype size, char seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(seed + (i * 7) % 61);
        return bytes;
    }

    windowtest::WindowFixture f;
    QString phonePath;
    QString storage;
};

} // namespace filepagetest
