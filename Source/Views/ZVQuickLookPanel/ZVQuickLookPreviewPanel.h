#pragma once
// The preview window: one per process, shared by the application's pages and
// the plug-ins, showing the one item its controller answers. A local file is
// shown by what it holds: a picture, text, or sound and video with a play
// button; a file of any other type, and an item whose file is not there yet,
// is shown as its icon (or its placeholder picture) with its title and facts.
//
// Only one controller has the window at a time: taking control tells the
// previous controller that it lost it, and closing the window tells the
// current one. The window reads local files only, and at most
// kMaximumTextBytes of a text. Main thread only.

#include "Views/ZVQuickLookPanel/ZVMediaPlayback.h"
#include "Views/ZVQuickLookPanel/ZVQuickLookPreviewItem.h"
#include "platform/ZVWeakDelegate.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>

class QEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ZVQuickLookPreviewPanel;

// The side that drives the window: it takes control, answers its items and
// gives control up again.
class ZVQuickLookPreviewPanelController
{
public:
    virtual ~ZVQuickLookPreviewPanelController() = default;
    virtual bool acceptsPreviewPanelControl(ZVQuickLookPreviewPanel *panel) = 0;
    virtual void beginPreviewPanelControl(ZVQuickLookPreviewPanel *panel) = 0;
    virtual void endPreviewPanelControl(ZVQuickLookPreviewPanel *panel) = 0;
    virtual qint64 numberOfPreviewItemsInPreviewPanel(ZVQuickLookPreviewPanel *panel) = 0;
    virtual ZVQuickLookPreviewItemPtr previewPanelPreviewItemAtIndex(ZVQuickLookPreviewPanel *panel, qint64 index) = 0;
    // True when the controller handled the event itself.
    virtual bool previewPanelHandleEvent(ZVQuickLookPreviewPanel *, QEvent *) { return false; }
    // The picture shown while the item's file is not there, when the item has none.
    virtual QImage previewPanelTransitionImageForPreviewItem(ZVQuickLookPreviewPanel *,
                                                             const ZVQuickLookPreviewItemPtr &)
    {
        return {};
    }
};

class ZVQuickLookPreviewPanel : public QWidget
{
    Q_OBJECT
public:
    enum class PreviewKind { None, Placeholder, Image, Text, Media, Details };
    static constexpr qint64 kMaximumTextBytes = 1024 * 1024;

    // The shared window, made on first use (and again after it was
    // destroyed) by the factory the application set, else as a plain window.
    static ZVQuickLookPreviewPanel *sharedPreviewPanel();
    static bool sharedPreviewPanelExists();
    static void setSharedPanelFactory(std::function<ZVQuickLookPreviewPanel *()> factory);
    // Makes a window of a subclass the shared one (the factory's maker calls it).
    static void adoptSharedPreviewPanel(ZVQuickLookPreviewPanel *panel);
    // Where the window's players come from; without one, media are shown as their icon.
    static void setMediaPlaybackFactory(std::function<std::unique_ptr<ZVMediaPlayback>()> factory);

    ~ZVQuickLookPreviewPanel() override;

    ZVQuickLookPreviewPanelController *previewController() const { return m_controller.get(); }
    // Gives the window to the controller (null: to nobody), telling the old one first.
    void setPreviewController(ZVQuickLookPreviewPanelController *controller);

    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }

    // The area below the preview where a page may put a progress bar.
    QWidget *contentView() const { return m_contentView; }

    // Asks the controller for its item again.
    void reloadData();
    // Shows the current item again from its files as they are now.
    void refreshCurrentPreviewItem();
    void makeKeyAndOrderFront();
    // Hides the window and ends the controller's control.
    void orderOut();

    ZVQuickLookPreviewItemPtr currentPreviewPanelItem() const { return m_item; }
    PreviewKind previewKind() const { return m_kind; }
    // The local file shown; empty for a placeholder or no item.
    QString previewedFilePath() const { return m_filePath; }
    QString previewText() const;
    QImage previewImage() const { return m_image; }
    QString detailsText() const;
    // The sound or video shown, and its player once the user played it.
    QString mediaPath() const { return m_kind == PreviewKind::Media ? m_mediaPath : QString(); }
    ZVMediaPlayback *mediaPlayer() const { return m_player.get(); }
    // Why the sound or video shown cannot be played, in words; empty while
    // nothing stands in the way.
    QString mediaMessage() const;
    // The Play button: plays or pauses the sound or video shown.
    void togglePlayback();

protected:
    explicit ZVQuickLookPreviewPanel(QWidget *parent = nullptr);
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture(const QImage &picture);
    void showMedia(const QString &path);
    void showMediaMessage(const QString &message);
    void retryMedia();
    void fitImage();
    void endControl();

    ZVWeakDelegate<ZVQuickLookPreviewPanelController> m_controller;
    bool m_animates = true;
    ZVQuickLookPreviewItemPtr m_item;
    PreviewKind m_kind = PreviewKind::None;
    QString m_filePath;
    QImage m_image;

    QWidget *m_contentView = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_imageLabel = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    QWidget *m_detailsPage = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_detailsLabel = nullptr;
    QWidget *m_mediaPage = nullptr;
    QWidget *m_videoWidget = nullptr;
    QPushButton *m_playButton = nullptr;
    QLabel *m_mediaMessage = nullptr;
    std::unique_ptr<ZVMediaPlayback> m_player;
    QString m_mediaPath;
    // Counts the showings of sounds and videos, so a retry meant for one
    // showing does not start another.
    int m_mediaShowing = 0;
    // Whether the video shown has shown a picture, and whether its start
    // was already tried again.
    bool m_mediaPictureShown = false;
    bool m_mediaRetried = false;
};
