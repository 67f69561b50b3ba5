#pragma once
// The container of the connect-a-phone page and base of its trust view: a
// white view whose geometry is bottom-left (y upwards), which hands out the
// position tags 1 to 7 of the found phones and maps each tag once, at random,
// to one of seven slots forming an arc over the radar. A phone view added
// with addSubview() takes its slot's frame, and again on every resize.
// Main thread.

#include "Views/ZVColorView.h"

#include <QMap>
#include <QRectF>
#include <functional>

class ZVIntroView : public ZVColorView
{
    Q_OBJECT
public:
    static constexpr int MaxPhones = 7;

    explicit ZVIntroView(QWidget *parent = nullptr);

    // The smallest tag from 1 to 7 that no phone view among the children
    // carries (hidden ones count); -1 when all seven are taken.
    qint64 nextPositionTag() const;
    // The slot rectangle of the tag, bottom-left in this view. The first call
    // draws the tag-to-slot permutation, kept for the life of the view.
    QRectF phoneViewFrameWithPositionTag(qint64 tag);
    QMap<QString, int> positionTagRandomMapping() const { return m_positionTagRandomMapping; }

    // Attaches the view; a phone view gets the frame of its tag.
    void addSubview(QWidget *view);

    // The random source of the permutation (a number below the bound); tests
    // replace it, an empty function restores the system's.
    static void setRandomSource(std::function<int(int bound)> source);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Places each phone view at its slot (Qt geometry from the bottom-left frame).
    void placePhoneViews();

private:
    void drawPermutation();
    QMap<QString, int> m_positionTagRandomMapping;
};
