#pragma once
// The bordered one-line input for a phone number, an e-mail address or a
// verification code: an inner text field (field1) with an optional icon area
// on the left, an optional selector button at the right end (hidden while an
// error is shown), an optional accessory label in front of the text, and the
// red error badge. It tells its delegate of text changes, of Return (only
// with text) and of the end of editing; the first change after an error
// clears the error. An empty input that is neither edited nor hovered is
// drawn at opacity 0.6. Inner geometry is bottom-left, as the rectangle
// operations answer it.

#include "Views/ZVOneLineInputField.h"
#include "platform/ZVWeakDelegate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>

// A text field that runs a stored action as it takes focus.
class ZVATextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZVATextField(QWidget *parent = nullptr);
    void setBecomeFirstResponderBlk(std::function<void()> block) { m_becomeFirstResponderBlk = std::move(block); }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_becomeFirstResponderBlk;
};

class ZVAccountField;

// What the page hears; every operation is optional.
class ZVAccountFieldDelegate
{
public:
    virtual ~ZVAccountFieldDelegate() = default;
    // field is the inner field that changed (pages tell their inputs apart by it).
    virtual void accountFieldTextDidChange(QObject *field) { Q_UNUSED(field); }
    virtual void accountFieldEnterAction(ZVAccountField *input) { Q_UNUSED(input); }
    virtual void accountFieldEndEditing(QObject *field) { Q_UNUSED(field); }
};

class ZVAccountField : public ZVOneLineInputField
{
    Q_OBJECT
public:
    explicit ZVAccountField(QWidget *parent = nullptr);

    ZVATextField *field1() const { return m_field1; }
    QAbstractButton *rightSelBtn() const { return m_rightSelBtn; }
    // Sizes the button to its content, at most 82 wide, and adds it.
    void setRightSelBtn(QAbstractButton *button);
    QLabel *leftAccessoryTF() const { return m_leftAccessoryTF; }
    void setLeftAccessoryTF(QLabel *label) { m_leftAccessoryTF = label; }
    void displayAccessoryTF();
    ZVAccountFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVAccountFieldDelegate *delegate) { m_delegate.set(delegate); }

    // Bottom-left rectangles in the input.
    QRectF rightButtonRect() const;
    QRectF errorRect() const;

    void resizeSubviewsWithOldSize(const QSize &oldSize) override;
    void enterAction(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textDidChange();
    void endEditing();
    void placeRightButton();

    QPointer<ZVATextField> m_field1;
    QPointer<QAbstractButton> m_rightSelBtn;
    QPointer<QLabel> m_leftAccessoryTF;
    ZVWeakDelegate<ZVAccountFieldDelegate> m_delegate;
};
