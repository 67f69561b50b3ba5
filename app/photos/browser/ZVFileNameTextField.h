#pragma once
// The input field a name label carries for typing a new name (an album's
// name, say). It reports every change of its text to one block and never
// closes itself: Return does nothing, so the owner decides when typing ends
// and closes the field with the label's cancelInput.

#include <QLineEdit>
#include <QMutex>
#include <functional>

class ZVFileNameTextField : public QLineEdit
{
    Q_OBJECT
public:
    using ListeningChange = std::function<void(const QString &text)>;

    explicit ZVFileNameTextField(QWidget *parent = nullptr);

    // Read and written under a lock: a caller may swap it from any thread.
    ListeningChange listeningChange() const;
    void setListeningChange(ListeningChange block);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void textDidChange(const QString &text);

    mutable QMutex m_lock;
    ListeningChange m_listeningChange;
};
