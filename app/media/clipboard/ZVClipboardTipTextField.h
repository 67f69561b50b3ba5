#pragma once
// A label that draws a light rounded key-cap box behind the key names its
// text writes in angle brackets ("Press <command> and <enter>"). Each known
// key name is shown padded by three spaces on either side, with one box at
// its first place in the text; a new text drops the old boxes.

#include <QLabel>
#include <QList>
#include <QRectF>
#include <QStringList>

class ZVClipboardTipTextField : public QLabel
{
    Q_OBJECT
public:
    // A recorded place in the shown text: where the token stood and how long it was.
    struct Range
    {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range &other) const = default;
    };

    explicit ZVClipboardTipTextField(QWidget *parent = nullptr);

    // The key names looked for, in the order they are replaced.
    static QStringList tokens();
    void setStringValue(const QString &text);
    QList<Range> ranges() const { return m_ranges; }
    // The boxes drawn behind the text, in the label's coordinates.
    QList<QRectF> keyCapBoxes() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Range> m_ranges;
};
