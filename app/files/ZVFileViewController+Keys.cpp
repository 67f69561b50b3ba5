// The file page's keys. Ctrl plays the part of the Command key: "Ctrl alone"
// means Ctrl with none of Shift, Alt and Meta, "with Ctrl" looks at Ctrl
// only. The grid hands every key to the page after its own handling; the
// page answers its shortcuts and then uses the key for type-to-select. The
// list asks the page first and handles what the page leaves.
#include "files/ZVFileViewController.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVOutlineView.h"
#include "content/ZVPageKeys.h"
#include "files/ZVTypeToSelect.h"
#include "platform/Clock.h"

#include <QKeyEvent>

using ZVPageKeys::ctrlAlone;
using ZVPageKeys::withCtrl;

void ZVFileViewController::collectionViewDidKeyDownEvent(IBCollectionView *, QKeyEvent *event)
{
    if (!event)
        return;
    const ZVViewModelList selected = selectedViewModelItems();
    switch (event->key()) {
    case Qt::Key_C:
        if (withCtrl(event)) {
            // Ctrl-C ends here, exported or not.
            if (!selected.isEmpty())
                exportMenuAction(nullptr);
            return;
        }
        break;
    case Qt::Key_V:
        if (withCtrl(event))
            paste(nullptr);
        break;
    case Qt::Key_Y:
        if (withCtrl(event) && !selected.isEmpty())
            quickLookPreviewItemReload(selected.first(), false);
        break;
    case Qt::Key_Space:
        if (!selected.isEmpty())
            quickLookPreviewItemReload(selected.first(), false);
        break;
    case Qt::Key_I:
        if (!selected.isEmpty())
            ZVLogger::debug(QStringLiteral("item=%1").arg(selected.first()->path()));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected.size() == 1 && !(client() && client()->isSystemFileWithFile(selected.first()->zvfile())))
            editTitleInIconView(selected.first());
        break;
    case Qt::Key_Down:
        if (ctrlAlone(event) && !selected.isEmpty())
            doubleClickItemSaveToHistoryStack(selected.first(), true);
        break;
    case Qt::Key_Up:
        if (ctrlAlone(event))
            pathView()->clickEnclosingDirectory();
        break;
    default:
        break;
    }
    keyDownForTypeToSelect(event);
}

void ZVFileViewController::keyDownForTypeToSelect(QKeyEvent *event)
{
    // The key's own time stamp (ms since the computer started); a synthetic
    // event without one takes the clock's time.
    const double t = event->timestamp() ? double(event->timestamp()) / 1000.0
                                        : double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
    const QString word = m_typeToSelect->addKey(t, event->text());
    // The shown names in the grid's order, read again only when the entries changed.
    const ZVViewModelList &entries = items();
    const std::pair<const void *, qsizetype> key(entries.constData(), entries.size());
    if (key != m_typeSelectNamesKey) {
        m_typeSelectNames.clear();
        m_typeSelectNames.reserve(entries.size());
        for (const ZVViewModelPtr &entry : entries)
            m_typeSelectNames.append(entry->displayname());
        m_typeSelectNamesKey = key;
    }
    const qsizetype match = ZVTypeToSelect::indexOfMatch(word, m_typeSelectNames,
                                                         [this](const QString &name) { return spelledName(name); });
    if (match >= 0)
        selectItemByExtendingSelection(entries.at(match), false);
}

QString ZVFileViewController::spelledName(const QString &displayName)
{
    auto found = m_spelledNames.constFind(displayName);
    if (found != m_spelledNames.constEnd())
        return *found;
    const QString spelled = ZVTypeToSelect::spelling(displayName);
    m_spelledNames.insert(displayName, spelled);
    return spelled;
}

std::optional<bool> ZVFileViewController::outlineViewKeyDown(ZVOutlineView *, QKeyEvent *event)
{
    if (!event)
        return false;
    const ZVViewModelList selected = selectedItemsFromListview();
    switch (event->key()) {
    case Qt::Key_C:
        if (withCtrl(event) && !selected.isEmpty())
            exportMenuAction(nullptr);
        return false;
    case Qt::Key_V:
        if (withCtrl(event))
            paste(nullptr);
        return false;
    case Qt::Key_Y:
        if (!withCtrl(event))
            return false;
        if (!selected.isEmpty())
            quickLookPreviewItemReload(selected.first(), false);
        return true;
    case Qt::Key_Space:
        if (!selected.isEmpty())
            quickLookPreviewItemReload(selected.first(), false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected.size() == 1 && selected.first()->canEditName())
            editTitleInListView(selected.first());
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!withCtrl(event))
            return false;
        deleteAction(nullptr);
        return true;
    default:
        return false;
    }
}
