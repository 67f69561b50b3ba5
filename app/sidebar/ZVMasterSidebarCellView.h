#pragma once
// The cell of a sidebar row: icon, title, item-count badge, a small spinner
// while the row is counting or syncing, and the drop highlight while files
// are dragged over a row that takes photo drops. It draws from the fields the
// sidebar controller sets each time it hands the cell out; its only reports
// are the expand action (through the table) and the end of a drag over it
// (through the controller's block).
//
// Layout is computed in the cell's bottom-left geometry and flipped once when
// drawn. Badges and spinners show only while the default "ShowLeftBadge" is
// on (missing counts as on). Main thread only.

#include <QImage>
#include <QPointer>
#include <QProgressBar>
#include <QRectF>
#include <QWidget>
#include <functional>

class QLabel;

class ZVMasterSidebarTableView;

class ZVMasterSidebarCellView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Identifier = QStringLiteral("MainCell");

    explicit ZVMasterSidebarCellView(const QRect &frame = {}, QWidget *parent = nullptr);
    ~ZVMasterSidebarCellView() override;

    // Whether badges and spinners are shown ("ShowLeftBadge").
    static bool showsBadges();
    // "%ld" below 1000, "%dK+" from 1000, " " for no count.
    static QString badgeTextForBadge(qint64 badge);
    // True while a mouse press in any sidebar cell is being handled.
    static bool isHandlingMouseDown();

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

    QImage icon() const { return m_icon; }
    void setIcon(const QImage &icon);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    qint64 badge() const { return m_badge; }
    void setBadge(qint64 badge) { m_badge = badge; }
    bool hasChild() const { return m_hasChild; }
    void setHasChild(bool hasChild) { m_hasChild = hasChild; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }

    void startLoadingAnimationBadgeProgress(QObject *sender, qint64 badge, double progress);
    void startLoadingAnimation(QObject *sender);
    void stopLoadingAnimation(QObject *sender);
    // The spinner while one is shown, else null.
    QProgressBar *spinner() const { return m_spinner; }
    bool isSpinnerIndeterminate() const;

    // Reports the cell's row as expanded to the table (moved to the main thread).
    void expandAction();

    bool dragOn() const { return m_dragOn; }
    void setDragOn(bool dragOn);
    std::function<void()> draggingEndAction() const { return m_draggingEndAction; }
    void setDraggingEndAction(std::function<void()> action) { m_draggingEndAction = std::move(action); }
    std::function<bool()> shouldDetectingDrag() const { return m_shouldDetectingDrag; }
    void setShouldDetectingDrag(std::function<bool()> block) { m_shouldDetectingDrag = std::move(block); }
    // Whether the drop highlight is drawn now.
    bool showsDropHighlight() const;

    void resizeSubviewsWithOldSize(const QSize &oldSize);
    // Taken out of its row (for reuse): hidden, without its spinner.
    void removeFromSuperview();

    // Frames in the cell's bottom-left geometry.
    QRectF iconFrame() const;
    QRectF spinnerFrame() const;
    QRectF arrowFrame() const;
    QRectF badgeFrame() const;
    QRectF titleFrame() const;
    // Where the badge is drawn now (bottom-left); empty when it is not drawn.
    QRectF drawnBadgeFrame() const;
    bool isSelected() const;
    QLabel *imageView() const { return m_imageView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ZVMasterSidebarTableView *tableView() const;
    QFont titleFont() const;
    QSizeF badgeTextSize() const;
    void removeSpinner();

    QString m_identifier;
    QImage m_icon;
    QString m_title;
    qint64 m_badge = -1;
    bool m_hasChild = false;
    bool m_expanded = false;
    bool m_dragOn = false;
    std::function<void()> m_draggingEndAction;
    std::function<bool()> m_shouldDetectingDrag;
    QPointer<QProgressBar> m_spinner;
    QLabel *m_imageView = nullptr;
};
