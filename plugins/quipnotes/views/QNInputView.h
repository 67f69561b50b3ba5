#pragma once
// The input bar under the note list: white with a grey line along its top,
// the record button in the middle and the add button beside it.

#include <QWidget>

class ZVButton;

class QNInputView : public QWidget
{
    Q_OBJECT
public:
    explicit QNInputView(QWidget *parent = nullptr);

    ZVButton *recordButton() const { return m_recordButton; }
    ZVButton *addButton() const { return m_addButton; }
    void resetRecordButton();
    void layoutSubviews();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVButton *m_recordButton = nullptr;
    ZVButton *m_addButton = nullptr;
};
