#pragma once
// The preview window of the application: one per process, showing the one
// item its controller (a page) answers. A downloaded copy is shown by what it
// holds: a picture, text, or sound and video with a play button; a file of
// any other type, and an item whose copy is not there yet, is shown as its
// icon (or the placeholder picture of its model) with its name and facts.
//
// Only one controller has the window at a time: taking control tells the
// previous controller that it lost it, and closing the window tells the
// current one. The window never reads phone files itself; it reads local
// files only, and at most kMaximumTextBytes of a text. Main thread only.

#include "content/ZVMediaPlayback.h"
#include "content/ZVViewModel.h"
#include "platform/ZVWeakDelegate.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ZVQuickLookPanelController;

class ZVQuickLookPanel : public QWidget
{
    Q_OBJECT
public:
    enum class PreviewKind { None, Placeholder, Image, Text, Media, Details };
    static constexpr qint64 kMaximumTextBytes = 1024 * 1024;

    // The shared window, made on first use (and again after it was destroyed).
    static ZVQuickLookPanel *sharedPreviewPanel();
    static bool sharedPreviewPanelExists();

    ~ZVQuickLookPanel() override;

    ZVQuickLookPanelController *controller() const;
    // Gives the window to the controller (null: to nobody), telling the old one first.
    void setController(ZVQuickLookPanelController *controller);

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

    ZVViewModelPtr currentPreviewItem() const { return m_item; }
    PreviewKind previewKind() const { return m_kind; }
    // The local file shown; empty for a placeholder or no item.
    QString previewedFilePath() const { return m_filePath; }
    QString previewText() const;
    QImage previewImage() const { return m_image; }
    QString detailsText() const;
    // The sound or video shown, and its player once the user played it.
    QString mediaPath() const { return m_kind == PreviewKind::Media ? m_mediaPath : QString(); }
    ZVMediaPlayback *mediaPlayer() const { return m_player.get(); }
    // The Play button: plays or pauses the sound or video shown.
    void togglePlayback();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit ZVQuickLookPanel(QWidget *parent = nullptr);
    void showPicture(const QImage &picture, const ZVViewModelPtr &item);
    void showMedia(const QString &path);
    void fitImage();
    void endControl();

    ZVWeakDelegate<ZVQuickLookPanelController> m_controller;
    bool m_animates = true;
    ZVViewModelPtr m_item;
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
    std::unique_ptr<ZVMediaPlayback> m_player;
    QString m_mediaPath;
};
