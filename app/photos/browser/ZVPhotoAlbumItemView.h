#pragma once
// The tile of an album in the album grids: the cover (or the empty-album
// frame), the album's name with its photo count under it, an optional SD-card
// mark and star mark, highlights for selection and for a drag hovering over
// the album, and renaming the album in place.
//
// Renaming: a second click on the title of a selected tile posts
// ZVEditFileTitleNotification after 0.65 s; the page then starts the rename
// with prepareInputUsingDefaultTitleListeningChangeCallback. Return confirms,
// Escape and removal of the tile cancel, deselection confirms as forced. A
// confirmed name is trimmed and checked here: no leading "." (so never "." or
// ".."), none of / \ ? % * | " < > nor NUL, at most 85 UTF-16 units. A
// refused name is explained in an alert and never reaches the callback; the
// callback is called at most once per rename and gets either an accepted name
// or the old title. One rename editor serves the whole application: starting
// a rename while another tile's rename is open first cancels that one, so a
// finish never acts on another tile's album.
//
// Subclasses (the music album tile) replace drawImage, imageFrameRect and
// imageRect; every other rectangle and the hit tests derive from these.
// Geometry is in the view's own coordinates, origin top left. Main thread only.
// The cover scaled to the tile is kept at the screen's pixel ratio and made
// again only when the cover, the tile's size or the ratio change.

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "content/ZVViewModel.h"
#include "photos/browser/ZVFileNameEditor.h"
#include "photos/browser/ZVTilePixmapCache.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class ZVFileNameView;

// Posted with the tile as object when a delayed click on its title asks for a rename.
inline const QString ZVEditFileTitleNotification = QStringLiteral("ZVEditFileTitleNotification");

class ZVPhotoAlbumItemView : public IBCollectionItemView, public ZVFileNameEditorDelegate
{
    Q_OBJECT
public:
    // Called once when a rename ends with its final text (an accepted name or the old title).
    using EditorFinishBlock = std::function<void(const QString &finalText)>;

    explicit ZVPhotoAlbumItemView(QWidget *parent = nullptr);
    ~ZVPhotoAlbumItemView() override;

    ZVViewModelPtr representedObject() const { return m_representedObject; }
    void setRepresentedObject(const ZVViewModelPtr &object) { m_representedObject = object; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    quint64 number() const { return m_number; }
    void setNumber(quint64 number);
    // Set when making the cover failed: the empty-album frame is drawn.
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &error) { m_error = error; }
    bool imageCoverVisable() const { return m_imageCoverVisable; }
    void setImageCoverVisable(bool visible) { m_imageCoverVisable = visible; }
    bool showSdcardIcon() const { return m_showSdcardIcon; }
    void setShowSdcardIcon(bool show);
    bool isStar() const { return m_isStar; }
    void setIsStar(bool isStar);
    bool isStarButtonVisable() const { return m_isStarButtonVisable; }
    void setIsStarButtonVisable(bool visible) { m_isStarButtonVisable = visible; }
    bool dropOn() const { return m_dropOn; }
    void setDropOn(bool dropOn);
    // Kept for callers; nothing is drawn from it.
    bool loseFocus() const { return m_loseFocus; }
    void setLoseFocus(bool loseFocus) { m_loseFocus = loseFocus; }
    EditorFinishBlock editorFinishBlock() const { return m_editorFinishBlock; }
    void setEditorFinishBlock(EditorFinishBlock block) { m_editorFinishBlock = std::move(block); }
    QLabel *starImageView() const { return m_starImageView; }
    ZVFileNameView *titleLabel() const { return m_titleLabel; }

    // A deselected tile whose rename is open confirms it as forced.
    void setSelected(bool selected) override;

    // The highlight area, where the cover is drawn, and the title's areas.
    virtual QRectF imageFrameRect() const;
    virtual QRectF imageRect() const;
    QRectF titleFrameRect() const;
    QRectF maxTitleFrameRect() const;
    QRectF titleTextRect() const;

    bool clickTest(const QPointF &point) const override;
    bool accpetSelectWithRect(const QRectF &rect) const override;
    void windowStatusChanged() override;
    void mouseDown(QMouseEvent *event) override;
    void mouseUp(QMouseEvent *event) override;

    // Starts renaming with the given text in the editor.
    void prepareInputUsingDefaultTitleListeningChangeCallback(const QString &defaultTitle, EditorFinishBlock callback);
    // The editor's text changed: re-fit it around the tile's centre.
    void controlTextDidChange();
    void fileNameEditorTextDidChange(ZVFileNameEditor *editor) override;
    // Escape in the editor: the rename ends keeping the old name.
    void fileNameEditorDidCancel(ZVFileNameEditor *editor) override;
    // Return in the editor.
    Q_INVOKABLE void confrimOperation(QObject *sender);
    void confrimEditingOperationForced(bool forced);
    // Ends a rename in progress on this tile without calling back.
    void cancelInput();
    // Whether the shared rename editor sits in this tile.
    bool isRenaming() const;
    // The shared rename editor while a rename is open anywhere, else null.
    static ZVFileNameEditor *renameEditor();
    // Whether a title-edit click is waiting for its 0.65 s.
    bool hasPendingTitleEdit() const { return !m_titleEditTimer.isNull(); }

    virtual void drawRect(QPainter &painter);
    virtual void drawImage(QPainter &painter);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTitleLabel();
    void finishWithText(const QString &text);
    void showRenameAlert(const QString &message, const QString &informative) const;

    ZVViewModelPtr m_representedObject;
    QImage m_image;
    QString m_title;
    quint64 m_number = 0;
    std::optional<QString> m_error;
    bool m_imageCoverVisable = false;
    bool m_showSdcardIcon = false;
    bool m_isStar = false;
    bool m_isStarButtonVisable = false;
    bool m_dropOn = false;
    bool m_loseFocus = false;
    EditorFinishBlock m_editorFinishBlock;
    QPointer<QLabel> m_starImageView;
    ZVFileNameView *m_titleLabel = nullptr;
    bool m_selectedAtMouseDown = false;
    QPointer<QTimer> m_titleEditTimer;
    ZVTilePixmapCache m_cover;
};
