#pragma once
// The notes page in a window with the All list shown, the real note helper
// behind it, and the seams a user's desktop would answer (alerts and panels,
// the file opener, the preview panel), for the attachment and reminder tests.
#include "../QuipnotesTestSupport.h"
#include "AttachTestSupport.h"

#include "QNMainViewController.h"
#include "attach/QNAttachmentImageCell.h"
#include "attach/QNAttachmentView.h"
#include "views/QNRightCellBgView.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightView.h"
#include "views/QNTableView.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace attachtest {

using qntest::HelperWaitMs;

// A preview panel that records what it was asked to show.
struct RecordingPanel : QNAttachmentPreviewPanel
{
    bool visible = false;
    QString shownPath;
    bool isVisible() const override { return visible; }
    void makeKeyAndOrderFront(QNAttachmentQuickLookPreviewItem *item) override
    {
        shownPath = item ? item->path() : QString();
        visible = true;
    }
    void reloadData() override {}
    void orderOut() override { visible = false; }
};

class PaneFixture
{
public:
    PaneFixture() : reaper(QNHelperChannel::socketPath())
    {
        QNAttachmentView::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        QNAttachmentPreviewPanel::setShared(&panel);
    }
    ~PaneFixture()
    {
        if (pane)
            pane->cancelAttachmentLoads();
        page.reset();
        QNAttachmentView::setFileOpener(nullptr);
        QNAttachmentPreviewPanel::setShared(nullptr);
    }

    void openPage()
    {
        page = std::make_unique<QNMainViewController>();
        // The page previews in the process's window; the tests watch a stand-in.
        QNAttachmentPreviewPanel::setShared(&panel);
        page->view()->resize(1000, 700);
        page->view()->show();
        pane = page->rightView();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return pane->leftItem() && pane->leftItem()->identifier() == 1 && !pane->isLoadingAttachs(); },
            HelperWaitMs));
    }
    void showList(qint64 identifier)
    {
        bool shown = false;
        page->client()->leftViewDoSelectItemWithReply(identifier, [&](bool) { shown = true; });
        ASSERT_TRUE(testsupport::waitFor([&] { return shown && !pane->isLoadingAttachs(); }, HelperWaitMs));
    }
    QuipnoteModelPtr storeNote(const QString &text)
    {
        auto note = std::make_shared<QuipnoteModel>();
        note->setText(text);
        note->setColor_tag(4);
        page->client()->insertQuipnote(note);
        return note;
    }
    // A note put in the trash, with the Trash list shown.
    QuipnoteModelPtr showTrashWithNote(const QString &text)
    {
        const auto note = storeNote(text);
        note->setState(2);
        page->client()->updateQuipnote(note);
        showList(9);
        return note;
    }
    // The helper's records of a note's attachments.
    QList<QNAttachModelPtr> storedAttachs(const QuipnoteModelPtr &note)
    {
        return page->client()->attachsForQuipnote(note).value_or(QList<QNAttachModelPtr>{});
    }
    QuipnoteModelPtr storedNote(qint64 id)
    {
        for (const auto &note : page->client()
                                    ->quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1))
                                    .value_or(QList<QuipnoteModelPtr>{})) {
            if (note->autoincrement_id() == id)
                return note;
        }
        return nullptr;
    }
    QNRightTableViewCellItemPtr item(int row) const { return pane->itemAtRow(row); }
    QNRightCellView *cell(int row) const { return pane->cellAtRow(row); }
    // Opens a row as a click would and answers its editor.
    QNRightCellExpandView *open(int row)
    {
        if (!item(row)->isExpanded())
            pane->tableViewDidClickCellView(pane->tableView(), {row});
        return cell(row) ? cell(row)->expandContainer() : nullptr;
    }
    // The All list shown anew, with a row opened.
    QNRightCellExpandView *showAllAndOpen(int row)
    {
        showList(1);
        return open(row);
    }
    // Drops files on a row's bubble, as the desktop's drag would.
    void dropFiles(int row, const QStringList &paths)
    {
        QNRightCellView *target = cell(row);
        QNRightCellContainerView *face = target->expandContainer() && !target->expandContainer()->isHidden()
                                             ? static_cast<QNRightCellContainerView *>(target->expandContainer())
                                             : target->collapseContainer();
        QWidget *bubble = face->bgView();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPointF at = bubble->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bubble, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bubble, &drop);
    }
    QNAttachmentImageCell *tile(QNAttachmentView *strip, int index) const
    {
        return qobject_cast<QNAttachmentImageCell *>(strip->collectionView()->itemViewWithIndexSet(
            IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, index)));
    }
    static void select(QNAttachmentView *strip, int index)
    {
        strip->collectionView()->selectItemWithIndexSet(
            IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, index));
    }

    testsupport::TempDir files;
    PrompterScope prompts;
    RecordingPanel panel;
    QStringList opened;
    qntest::HelperReaper reaper;
    std::unique_ptr<QNMainViewController> page;
    QNRightView *pane = nullptr;
};

} // namespace attachtest
