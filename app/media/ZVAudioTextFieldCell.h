#pragma once
// The text cell of the song names in the songs table and of the names in the
// folders outline: an optional icon at the left, the text, and right behind
// the text a speaker for the song that plays. The text is cut short so the
// speaker always fits: a long name ends 23 points before the text area's
// end, a short one has the speaker 6 points after its last letter. A
// highlighted (selected) row draws text and speaker in white.

#include "Views/ZVCenterIconTextFieldCell.h"

#include <QImage>

class ZVAudioTextFieldCell : public ZVCenterIconTextFieldCell
{
    Q_OBJECT
public:
    static constexpr double SpeakerSide = 16;
    static constexpr double SpeakerGap = 6;
    static constexpr double SpeakerRoom = 23;

    explicit ZVAudioTextFieldCell(QObject *parent = nullptr);

    QImage speakerIcon() const { return m_speakerIcon; }
    void setSpeakerIcon(const QImage &icon) { m_speakerIcon = icon; }

    // Where the text goes in a cell frame (with or without an icon).
    QRectF textRectForFrame(const QRectF &frame) const;
    // The width the text is drawn in, given its natural width.
    double textWidthForFrame(const QRectF &frame, double naturalWidth) const;
    // Where the speaker goes for a text of that natural width.
    QRectF speakerRectForFrame(const QRectF &frame, double naturalWidth) const;

    void drawWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView) override;
    ZVTextFieldCell *copy() const override;

private:
    QImage m_speakerIcon;
};
