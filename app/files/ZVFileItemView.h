#pragma once
// One tile of the file page's grid: the file's icon or thumbnail (framed,
// with a video badge, when it is a thumbnail), its name in a file-look
// ZVFileNameView, an optional grey subtitle, the highlights of selection and
// of a drag over a folder, a download pie while the file is fetched for the
// preview window, and renaming in place.
//
// Renaming: a second click on the name of a selected tile (not a protected
// system file) posts ZVEditFileTitleNotification after 0.65 s; the page then
// calls beginEditTitle. One rename editor serves the whole application:
// beginning a rename first ends any rename still open (on this tile or
// another) without calling back, so a finish never carries one tile's name to
// another tile's file. Return confirms, Escape and removal cancel,
// deselection confirms as forced. The typed name is trimmed and checked
// (checkEditedName): no leading ".", a valid file name, under 255 UTF-8
// bytes; a refused name is explained in an alert. The finish block gets the
// accepted name, or the old title when the rename was refused and reverted;
// a cancelled rename never calls it.
//
// Geometry is in the view's own coordinates, origin top left (W is the
// width): see the rectangle functions. Main thread only.

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/ZVPieProgressBar.h"
#include "Views/ZVQuickLookPanel/QuickLookDownloadItemView.h"
#include "content/ZVViewModel.h"
#include "photos/browser/ZVFileNameEditor.h"

#include <QImage>
#include <QPointer>
#include <functional>

class QTimer;
class ZVFileNameView;

class ZVFileItemView : public IBCollectionItemView, public QuickLookDownloadItemView, public ZVFileNameEditorDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool isKeyItem READ isKeyItem)
    Q_PROPERTY(bool isHiddenFile READ isHiddenFile)
public:
    using EditorFinishBlock = std::function<void(const QString &finalName)>;

    // What a confirmed name comes to.
    struct NameCheck
    {
        enum Outcome { Finish, StayOpen } outcome = Finish;
        // The name the rename ends with (Finish).
        QString name;
        // The alert shown first: its message key and informative key (empty: none).
        QString alertMessageKey;
        QString alertInformativeKey;
    };
    // The longest accepted name is 254 UTF-8 bytes.
    static constexpr qsizetype kMaxNameBytes = 254;
    static NameCheck checkEditedName(const QString &typed, const QString &title, bool forced);

    Q_INVOKABLE explicit ZVFileItemView(QWidget *parent = nullptr);
    ~ZVFileItemView() override;

    ZVFileNameView *labelView() const { return m_labelView; }
    bool needIconShadow() const { return m_needIconShadow; }
    void setNeedIconShadow(bool need) { m_needIconShadow = need; }
    bool isKeyItem() const { return m_isKeyItem; }
    void setIsKeyItem(bool key) { m_isKeyItem = key; }
    bool isVideo() const { return m_isVideo; }
    void setIsVideo(bool video) { m_isVideo = video; }
    bool isHiddenFile() const { return m_isHiddenFile; }
    void setIsHiddenFile(bool hidden) { m_isHiddenFile = hidden; }
    bool dropOn() const { return m_dropOn; }
    // Redraws only on a change.
    void setDropOn(bool dropOn);
    ZVViewModelPtr representedObject() const { return m_representedObject; }
    // Another object also clears the image.
    void setRepresentedObject(const ZVViewModelPtr &object);
    QImage image() const { return m_image; }
    // Does not redraw.
    void setImage(const QImage &image) { m_image = image; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString subTitle() const { return m_subTitle; }
    void setSubTitle(const QString &subTitle);
    EditorFinishBlock editorFinishBlock() const { return m_editorFinishBlock; }
    ZVPieProgressBar *pie() const { return m_pie; }

    // Geometry (see the header comment of the .cpp for the numbers).
    QRectF imageFrameRect() const;
    QRectF imageRect() const;
    QRectF titleFrameRect() const;
    QRectF maxTitleFrameRect() const;
    QRectF titleTextRect() const;
    QRectF subTitleTextRect() const;
    QRectF videoRect() const;
    QRectF pieFrame() const;

    bool clickTest(const QPointF &point) const override;
    bool accpetSelectWithRect(const QRectF &rect) const override;
    void windowStatusChanged() override;
    void setSelected(bool selected) override;
    void mouseDown(QMouseEvent *event) override;
    void mouseUp(QMouseEvent *event) override;

    // Renaming.
    void beginEditTitle(EditorFinishBlock finish);
    void controlTextDidChange();
    void confrimEditingOperationForced(bool forced);
    Q_INVOKABLE void confrimOperation(QObject *sender);
    Q_INVOKABLE void cancelOperation(QObject *sender);
    bool isRenaming() const;
    // The open rename editor anywhere, else null.
    static ZVFileNameEditor *renameEditor();
    bool hasPendingTitleEdit() const;
    void fileNameEditorTextDidChange(ZVFileNameEditor *editor) override;
    void fileNameEditorDidCancel(ZVFileNameEditor *editor) override;

    // QuickLookDownloadItemView
    void startDownloadingAnimation(QObject *sender) override;
    void stopDownloadingAnimation(QObject *sender) override;
    void setMaxValue(double value) override;
    void setDoubleValue(double value) override;

    // A plain tile with the same image, texts, flags and finish block; no represented object.
    ZVFileItemView *copyItemView() const;
    QString debugQuickLookObject() const;

    void drawRect(QPainter &painter);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSizeF labelTitleSize() const;
    void finishWithName(const QString &name);
    void showAlert(const QString &messageKey, const QString &informative) const;

    ZVFileNameView *m_labelView = nullptr;
    bool m_needIconShadow = false;
    bool m_isKeyItem = false;
    bool m_isVideo = false;
    bool m_isHiddenFile = false;
    bool m_dropOn = false;
    ZVViewModelPtr m_representedObject;
    QImage m_image;
    QString m_title;
    QString m_subTitle;
    EditorFinishBlock m_editorFinishBlock;
    QPointer<ZVPieProgressBar> m_pie;
};
