#pragma once
// A plain one-line label for the note cells and the reminder chip: no border,
// no background, not editable or selectable, never the focus, the text cut
// with an ellipsis at its end. It takes no mouse events at all, so clicks
// reach the view below it.

#include <QLabel>

class QNLabelTextField : public QLabel
{
    Q_OBJECT
public:
    explicit QNLabelTextField(QWidget *parent = nullptr);

    QString stringValue() const { return text(); }
    void setStringValue(const QString &value) { setText(value); }
    // Refuses to become the keyboard focus.
    bool acceptsFirstResponder() const { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
