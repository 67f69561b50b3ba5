#pragma once
// The plug-in's page of the preferences window: what the Enter key does in
// the note editor, collapse the note ("left") or start a new line ("right").
// Two radio buttons one above the other, each with its label; a click on a
// label is a click on its button. The choice lives under "QNEnterKeyFun" in
// the standard settings (1 collapse, 2 new line; missing reads as collapse).
// Geometry follows the page's drawing, origin at the bottom left of the view.

#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

class QNPreferenceView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString QNEnterKeyFun = QStringLiteral("QNEnterKeyFun");

    // frame: (x, y, width, height) of the view.
    explicit QNPreferenceView(const QRect &frame, QWidget *parent = nullptr);

    QRadioButton *leftButton() const { return m_leftButton; }
    QRadioButton *rightButton() const { return m_rightButton; }
    QLabel *titleField() const { return m_titleField; }
    QLabel *leftField() const { return m_leftField; }
    QLabel *rightField() const { return m_rightField; }

    // Widens the view to the collapse text: 110 + max(100, its width).
    void sizeToFit();
    // A rectangle given with its origin at the bottom left, as a widget rectangle.
    QRect flipped(const QRect &bottomLeftRect) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *makeLabel(const QString &text, const QFont &font);

    QPointer<QLabel> m_titleField;
    QPointer<QRadioButton> m_leftButton;
    QPointer<QRadioButton> m_rightButton;
    QPointer<QLabel> m_leftField;
    QPointer<QLabel> m_rightField;
    // Frames with the origin at the bottom left.
    QRect m_title;
    QRect m_left;
    QRect m_right;
};
