#pragma once
// The attachment strip of a note's editor: a paper-clip button that asks the
// delegate to add files, a thin separator, then one tile per attachment other
// than the voice recording (at most 14). From a tile the user opens the file
// (double click), previews it (Space, or "Quick Look" in its menu), saves it
// to a chosen folder or to Downloads, drags it out, or deletes it (Delete,
// after a question when the note is stored). A file not on this computer is
// downloaded first through the download action, and the pending open, save
// or preview runs when "ZVDOWNLOAD_FINISH" tells its outcome.
//
// Saving uses the last component of the record's name only, never
// overwrites, and a downloaded program or desktop entry is never handed to
// the desktop's opener. Main thread.

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "attach/QNAttachmentQuickLookPreviewItem.h"
#include "core/QNAttachModel.h"
#include "platform/NotificationCenter.h"
#include "platform/ZVWeakDelegate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QNAttachmentView;

class QNAttachmentViewDelegate
{
public:
    virtual ~QNAttachmentViewDelegate();
    // The paper-clip button: the pane opens its panel for adding files.
    virtual void attachmentViewOpenAction(QNAttachmentView *view);
    // The records the user chose to delete, after the question.
    virtual void attachmentViewDidDeleteAttachments(QNAttachmentView *view, const QList<QNAttachModelPtr> &deleted);
};

class QNAttachmentView : public QWidget, public IBCollectionViewDelegate, public IBCollectionViewDataSource
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxTiles = 14;
    static constexpr double kHeight = 26;
    static inline const QString kReuseIdentifier = QStringLiteral("attachment_item");

    explicit QNAttachmentView(QWidget *parent = nullptr);
    ~QNAttachmentView() override;

    QList<QNAttachModelPtr> attachments() const { return m_attachments; }
    // Keeps the records that are not the voice recording; reloadData() shows them.
    void setAttachments(const QList<QNAttachModelPtr> &attachments);
    void reloadData();
    static double viewWidthWithAttachments(const QList<QNAttachModelPtr> &attachments);
    double viewWidth() const;

    bool enable() const { return m_enable; }
    void setEnable(bool enable);
    bool mouseDownOnButton() const { return m_mouseDownOnButton; }
    QNAttachmentViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(QNAttachmentViewDelegate *delegate) { m_delegate.set(delegate); }
    // Asked to download one record; its outcome comes as "ZVDOWNLOAD_FINISH".
    void setDownloadTarget(QObject *target, std::function<void(const QNAttachModelPtr &)> downAction);

    IBCollectionView *collectionView() const { return m_collectionView; }
    IBSectionViewLayoutManager *sectionLayoutManager() const { return m_layout.get(); }
    QNAttachmentQuickLookPreviewItem *previewItem() const { return m_previewItem; }
    QList<QNAttachModelPtr> selectedAttachments() const;
    QHash<QString, QNAttachModelPtr> toOpenAttachments() const { return m_toOpen; }
    QHash<QString, QString> toSaveAttachments() const { return m_toSave; }
    QNAttachModelPtr toPreviewAttachment() const { return m_toPreview; }

    // Geometry, in the strip's own top-left coordinates.
    QRectF buttonRect() const;
    QRectF separatorRect() const;
    QString buttonImageName() const;

    // Actions of the menu and the keys, on the selected tiles.
    void buttonAction();
    void oepnFile();
    void saveTo();
    void saveToDownload();
    void deleteFile();
    QMenu *menuForIndexSet(const IBSectionIndexSet &indexSet);
    bool validateAction(QAction *action) const;

    // Copies the record's file to the path (downloading it first when it is
    // not here: then NO now, and the copy when it arrives).
    bool saveAttachmentToPath(const QNAttachModelPtr &attach, const QString &path);
    // The same into a folder under the last component of the record's name.
    bool saveAttachmentToFolder(const QNAttachModelPtr &attach, const QString &folder);
    bool copyFileToPath(const QString &source, const QString &destination);
    void downloadAttachment(const QNAttachModelPtr &attach);
    void downloadToOpenAttachment(const QNAttachModelPtr &attach);
    void downloadToSaveAttachmentToPath(const QNAttachModelPtr &attach, const QString &path);
    void downloadToPreviewAttachment(const QNAttachModelPtr &attach);
    void downloadFinish(const platform::Notification &notification);
    void togglePreviewPanel();
    void openAttachment(const QNAttachModelPtr &attach);

    // Opens a file with the desktop's default application; tests put a recorder in.
    using FileOpener = std::function<bool(const QString &path)>;
    static void setFileOpener(FileOpener opener);
    static bool openWithDefaultApplication(const QString &path);

    // IBCollectionViewDataSource / IBCollectionViewDelegate
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override;
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                               qint64 section) override;
    void collectionViewSelectionDidChange(IBCollectionView *view) override;
    void collectionViewDidClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    void collectionViewDidDoubleClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    std::optional<bool> validateMenuItem(QAction *menuItem) override;
    void delete_(QObject *sender) override;
    void collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event) override;
    std::optional<QStringList> collectionViewDragPromisedFilesOfTypes(IBCollectionView *view) override;
    std::optional<QStringList> collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                                      const QUrl &destination) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QNAttachModelPtr attachmentAt(const IBSectionIndexSet &indexSet) const;
    bool previewPanelControlled() const;

    QList<QNAttachModelPtr> m_attachments;
    IBCollectionView *m_collectionView = nullptr;
    std::unique_ptr<IBSectionViewLayoutManager> m_layout;
    ZVWeakDelegate<QNAttachmentViewDelegate> m_delegate;
    QPointer<QObject> m_downloadTarget;
    std::function<void(const QNAttachModelPtr &)> m_downAction;
    QHash<QString, QNAttachModelPtr> m_toOpen;
    QHash<QString, QString> m_toSave;
    QNAttachModelPtr m_toPreview;
    QNAttachmentQuickLookPreviewItem *m_previewItem = nullptr;
    bool m_controlsPreview = false;
    bool m_enable = true;
    bool m_mouseDownOnButton = false;
    QPointer<QMenu> m_menu;
};
