#pragma once
// One component of the path bar: a folder's name (and optional icon) standing
// for the folder's full device path. The bar remembers where each component was
// last drawn, which is where drags are hit-tested. A temporary component is
// shown after the current folder without being part of the path.

#include <QObject>
#include <QPixmap>
#include <QRectF>

class QPainter;
class ZVPathView;
struct ZVCellText;

class ZVPathViewComponentCell : public QObject
{
    Q_OBJECT
public:
    explicit ZVPathViewComponentCell(const QString &title, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image) { m_image = image; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QRectF frame() const { return m_frame; }
    bool mouseDropOn() const { return m_mouseDropOn; }
    void setMouseDropOn(bool on) { m_mouseDropOn = on; }
    bool isTemporaryDisplay() const { return m_temporary; }
    void setIsTemporaryDisplay(bool temporary) { m_temporary = temporary; }

    bool isFirstItem() const { return m_first; }
    bool isLastItem() const { return m_last; }
    void setPlace(bool first, bool last)
    {
        m_first = first;
        m_last = last;
    }
    // The last component always shows highlighted; others as stored.
    bool isHighlighted() const { return m_last || m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    static qreal overlapAmount() { return 12; }

    QColor textColor() const;
    ZVCellText attributedStringValue() const;
    // Width the component takes in the bar (before the overlap with the next one).
    qreal preferredWidth() const;
    // The narrowest the component gets when the bar is short of room: its
    // icon and an ellipsis in place of its title.
    qreal minimumWidth() const;
    QRectF titleRectForBounds(const QRectF &bounds) const;
    void drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame, ZVPathView *bar) const;
    // Drop shading and separator in place of a plain background; remembers the frame.
    void drawNavigationBarBackgroundWithFrame(QPainter *painter, const QRectF &cellFrame, ZVPathView *bar);

private:
    QString m_title;
    QPixmap m_image;
    QString m_path;
    QRectF m_frame;
    bool m_mouseDropOn = false;
    bool m_temporary = false;
    bool m_highlighted = false;
    bool m_first = false;
    bool m_last = false;
};
