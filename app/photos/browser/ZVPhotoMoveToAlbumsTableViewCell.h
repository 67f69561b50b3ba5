#pragma once
// The cell of one album in the move-to-album list: the album icon 10 points
// from the left, vertically centred, and the album's name 10 points right of
// it, one line, cut at its end with an ellipsis. Setting the title redraws.
// Main thread.

#include <QRectF>
#include <QString>
#include <QWidget>

class ZVPhotoMoveToAlbumsTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit ZVPhotoMoveToAlbumsTableViewCell(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QRectF iconRect() const;
    QRectF titleRect() const;
    // The title as drawn in the title rectangle (elided when it does not fit).
    QString displayedTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};
