#pragma once
// The one-line text of a collapsed note: white Helvetica 16 with a faint
// shadow, cut at the tail, struck through and faded for a finished note, and
// a faint placeholder drawn while the text is empty. It takes no clicks and
// never the keyboard: the row handles them.

#include <QWidget>

class QNTextField : public QWidget
{
    Q_OBJECT
public:
    explicit QNTextField(QWidget *parent = nullptr);

    QString stringValue() const { return m_text; }
    void setStringValue(const QString &text);
    QString placeholderString() const { return m_placeholder; }
    void setPlaceholderString(const QString &placeholder);
    bool isFinishedLook() const { return m_finished; }
    void setFinishedLook(bool finished);
    // The text as drawn in the field's width.
    QString elidedText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_placeholder;
    bool m_finished = false;
};
