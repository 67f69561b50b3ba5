#pragma once
// The input bar under the note list: white with a grey line along its top,
// the record button (press-to-speak off) in the middle and the add button
// beside it.

#include <QWidget>

class QNRecordButton;
class ZVButton;

class QNInputView : public QWidget
{
    Q_OBJECT
public:
    explicit QNInputView(QWidget *parent = nullptr);

    QNRecordButton *recordButton() const { return m_recordButton; }
    ZVButton *addButton() const { return m_addButton; }
    // The idle record button: not recording, its three images.
    void resetRecordButton();
    void layoutSubviews();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QNRecordButton *m_recordButton = nullptr;
    ZVButton *m_addButton = nullptr;
};
