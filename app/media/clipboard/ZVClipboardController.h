#pragma once
// The clipboard page: the phone's clipboard history as text bubbles under
// date headers (Today, Yesterday, Last7Days, PastMonth, Earlier), newest
// first, with an input area below that sends text to the phone's clipboard.
// The history lives on the phone: the page reads it through the device
// client, follows the client's change reports (a burst within 0.1 s costs one
// reload, with the last list) and asks the phone to delete or clear entries,
// after which the phone's change report updates the list. The page never
// reads the computer's clipboard; Copy writes an entry's whole text to it.
//
// Sending: the input's text is sent as typed when its trimmed form is not
// empty and the text sent has at most 20000 characters; one post runs at a
// time, and the input empties only when the phone took the text. After a
// change report the list keeps its scroll position while the newest entry is
// the same, and goes to the top when a new entry came first.
//
// Everything runs on the main thread; the device client's post answer may
// come on any thread and is moved to the main thread here.

#include "content/ZVRightViewController.h"
#include "media/clipboard/ZVClipboardBottomView.h"
#include "media/clipboard/ZVClipboardScrollView.h"
#include "media/clipboard/ZVClipboardTextView.h"
#include "media/clipboard/ZVClipboardViewModel.h"

#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBSectionListViewLayoutManager.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class IBCollectionItemView;
class IBCollectionSectionView;
class IBCollectionView;
class QMenu;
class ZVButton;

class ZVClipboardController : public ZVRightViewController,
                              public IBCollectionViewDataSource,
                              public IBSectionListViewLayoutManagerDelegate
{
    Q_OBJECT
public:
    // The longest text sent to the phone.
    static constexpr qsizetype MaxSendLength = 20000;
    // Change reports closer together than this end in one reload.
    static constexpr int ChangeReloadDelayMs = 100;
    static constexpr int CopyMenuTag = 8210;
    static constexpr int DeleteMenuTag = 8211;

    Q_INVOKABLE explicit ZVClipboardController(QObject *parent = nullptr);
    ~ZVClipboardController() override;

    // ---- Page hooks ----
    void setDeviceDone() override;
    void reloadCurrentViewData() override;
    void layoutSubView() override;
    void updateStatusLabel() override;
    void cleanUp() override;
    bool validateMenuItem(QAction *item) override;
    // Enables Delete for a selection and Clear while any entry is shown.
    void validationButtons();
    void showEmptyDataView();
    void hideEmptyDataView();

    // ---- Commands ----
    Q_INVOKABLE void sendAction(QObject *sender = nullptr);
    // Deletes the selected entries on the phone, asking first from two on.
    Q_INVOKABLE void deleteAction(QObject *sender = nullptr) override;
    // The context menu's and the main menu's Delete: counted, then deleteAction.
    Q_INVOKABLE void deleteMenuAction(QObject *sender) override;
    Q_INVOKABLE void deleteCommand(QObject *sender);
    Q_INVOKABLE void clearAllAction(QObject *sender = nullptr);
    // Puts the first selected entry's whole text on the computer's clipboard.
    Q_INVOKABLE void menuItemCopyAction(QObject *sender = nullptr);
    Q_INVOKABLE void copy(QObject *sender);

    // ---- What the page shows ----
    QStringList groupKeys() const { return m_groupKeys; }
    // The entries of a section; empty for a section that is not shown.
    QList<ZVClipboardViewModelPtr> itemsByIndex(qint64 section) const;
    QList<ZVClipboardPtr> selectedZVClipboardItems() const;
    qint32 totalItems() const { return m_totalItems; }
    bool isPostingClipboard() const { return m_isPostingClipboard; }
    void setIsPostingClipboard(bool posting) { m_isPostingClipboard = posting; }
    QList<ZVClipboardPtr> cachedClipItems() const { return m_cachedClipItems; }
    // How often the list was rebuilt from a phone list (full or change reload).
    quint64 reloadCount() const { return m_reloadCount; }
    QString statusText() const;

    IBCollectionView *clipboardView() const { return m_clipboardView; }
    ZVClipboardTextView *txtEditorView() const { return m_txtEditorView; }
    ZVClipboardScrollView *bottomScrollView() const { return m_bottomScrollView; }
    ZVClipboardBottomView *bottomView() const { return m_bottomView; }
    ZVButton *btnSend() const { return m_btnSend; }
    ZVButton *btnClear() const { return m_btnClear; }
    QMenu *clipboardItemMenu();
    IBSectionListViewLayoutManager *sectionLayout(qint64 section) const;

    // ---- Grid (the grid's delegate is a small helper that forwards here,
    // since the page base and the grid's delegate both name a validateMenuItem) ----
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override;
    std::optional<quint64> collectionViewSectionCount(IBCollectionView *view) override;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64 section);
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view, qint64 section);
    void collectionViewSelectionDidChange(IBCollectionView *view);
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    void delete_(QObject *sender);
    IBSectionListViewLayoutItem *onListViewLayoutItemDataItemIndex(IBSectionListViewLayoutManager *layout,
                                                                   qint64 itemIndex) override;

    // ---- Reloads ----
    // A change report: the list is reloaded 0.1 s after the last report.
    void clipboardDidChange(const QList<ZVClipboardPtr> &entries);
    void reloadClipboardViewWithItems(const QList<ZVClipboardPtr> &entries);

private:
    class ListDelegate;

    void buildViews();
    void clearAllContentAndSortGroup();
    void addClipboardItem(const ZVClipboardPtr &record);
    void sortClipboardItemsByGroupsAndReloadClipboardView();
    void afterReload(const QList<ZVClipboardPtr> &entries);
    void layoutClearButton();
    void onPageFrameChanged();
    void onItemExpanded();
    void sendTextboard(QObject *textView);
    void setFrame(QWidget *view, const QRectF &bottomLeftFrame) const;

    QPointer<ZVClipboardScrollView> m_bottomScrollView;
    QPointer<ZVClipboardTextView> m_txtEditorView;
    QPointer<IBCollectionView> m_clipboardView;
    ListDelegate *m_listDelegate = nullptr;
    QStringList m_groupKeys;
    QHash<QString, QList<ZVClipboardViewModelPtr>> m_contentGroups;
    QHash<QString, std::shared_ptr<IBSectionListViewLayoutManager>> m_listViewLayoutManagers;
    QPointer<QMenu> m_clipboardItemMenu;
    qint32 m_totalItems = 0;
    QPointer<ZVButton> m_btnClear;
    QPointer<ZVButton> m_btnSend;
    QPointer<ZVClipboardBottomView> m_bottomView;
    ZVClipboardPtr m_lastClipboard;
    bool m_isPostingClipboard = false;
    QList<ZVClipboardPtr> m_cachedClipItems;
    QTimer m_changeReloadTimer;
    quint64 m_reloadCount = 0;
};
