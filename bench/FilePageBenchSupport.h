#pragma once
// What the file page benchmarks share: the real file page shown over a
// simulated phone whose storage holds one large folder, opened from the
// root and left again as the user does.

#include "BenchPhone.h"
#include "BenchProcess.h"
#include "files/ZVFileViewController.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

namespace benchsupport {

// The number of entries in the large folder; ZORVIA_BENCH_FILES changes it.
inline int fileCount()
{
    return countFromEnvironment("ZORVIA_BENCH_FILES", 20000);
}

struct FilePageOnPhone : BenchPhone
{
    QString folderName;
    std::unique_ptr<ZVFileViewController> page;

    // Lays out the phone in `home` with `writeEntries` filling the folder
    // (given its path), connects it and shows the page at the phone's root.
    void open(const QString &home, const QString &serialNumber, const QString &folder,
              const std::function<void(const QString &path)> &writeEntries)
    {
        folderName = folder;
        const QString phone = home + QStringLiteral("/phone");
        writeEntries(createPhoneFolder(phone, serialNumber) + QLatin1Char('/') + folderName);
        connect(phone, serialNumber);
        page = std::make_unique<ZVFileViewController>();
        showPageOnPhone(*page, *this);
        processEventsUntil([this] { return !page->dataViewsHidden(); });
    }

    // The root's entry of the large folder.
    ZVViewModelPtr folderEntry() const
    {
        ZVViewModelPtr folder;
        for (const ZVViewModelPtr &item : page->items())
            if (item->rawfilename() == folderName)
                folder = item;
        return folder;
    }

    // Goes back from the large folder to the root and waits until it shows.
    void backToRoot()
    {
        page->backButtonAction(page->backButton());
        processEventsUntil([this] {
            return !page->dataViewsHidden() &&
                   !(page->currentDirectory() && page->currentDirectory()->rawfilename() == folderName);
        });
    }

    // The page's widgets go before the application does; then the client ends.
    void close()
    {
        page.reset();
        disconnect();
    }
};

} // namespace benchsupport
