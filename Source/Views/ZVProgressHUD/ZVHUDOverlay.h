#pragma once
// A progress and toast overlay laid over a host view: it covers the host,
// follows its size, shows a box with content in one of several modes
// (spinner, progress pie, text only, or a custom view), fades in and out, and
// can hide itself after a delay. Removed from the host and deleted after it
// hides when asked to; a dismissible overlay goes away at once on a mouse
// press. Main thread only.

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QPropertyAnimation;
class QGraphicsOpacityEffect;

class ZVHUDOverlay : public QWidget
{
    Q_OBJECT
public:
    enum Mode { ModeIndeterminate = 0, ModeDeterminate = 1, ModeCustomView = 4, ModeText = 5 };

    explicit ZVHUDOverlay(QWidget *host);

    // Makes an overlay of the class over the host and shows it.
    template <class HUD>
    static HUD *showHUDAddedToAnimated(QWidget *host, bool animated)
    {
        auto *hud = new HUD(host);
        hud->showAnimated(animated);
        return hud;
    }
    // The newest overlay over the host, or none.
    static ZVHUDOverlay *HUDForView(QWidget *host);
    // Hides the newest overlay over the host; answers whether there was one.
    static bool hideHUDForViewAnimated(QWidget *host, bool animated);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QWidget *customView() const { return m_customView; }
    void setCustomView(QWidget *view); // taken over; placed at its own frame in the overlay
    QString labelText() const { return m_labelText; }
    void setLabelText(const QString &text);
    float progress() const { return m_progress; }
    void setProgress(float progress);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool removeFromSuperViewOnHide() const { return m_removeFromSuperViewOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeFromSuperViewOnHide = remove; }
    bool dismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // Fade duration in milliseconds.
    int animationDuration() const { return m_animationDuration; }

    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    void hideAnimatedAfterDelay(bool animated, double seconds);
    bool isHiding() const { return m_hiding; }

Q_SIGNALS:
    void wasHidden();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishHiding();
    QRectF boxRect() const;

    Mode m_mode = ModeIndeterminate;
    QPointer<QWidget> m_customView;
    QString m_labelText;
    float m_progress = 0;
    QColor m_color = QColor::fromRgbF(0, 0, 0, 0.8f);
    bool m_removeFromSuperViewOnHide = false;
    bool m_dismissible = false;
    bool m_hiding = false;
    int m_animationDuration = 300;
    QTimer m_hideTimer;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
