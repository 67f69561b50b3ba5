#pragma once
// The bordered password input: an inner secure field (field1) that never
// leaves password echo mode, an optional icon area on the left, an optional
// right button drawn from pictures that submits like Return, and the red
// error badge. It tells its delegate of text changes and of Return or the
// right button (only with text); it never logs or hands out the password
// except through field1's text. The first change after an error clears it.

#include "Views/ZVOneLineInputField.h"
#include "Views/ZVSecureTextField.h"
#include "platform/ZVWeakDelegate.h"

#include <QPointer>

class ZVPasswordField;

// What the page hears; every operation is optional.
class ZVPasswordFieldDelegate
{
public:
    virtual ~ZVPasswordFieldDelegate() = default;
    virtual void passwordFieldTextDidChange(ZVPasswordField *input) { Q_UNUSED(input); }
    // The input that was submitted, by Return or by the right button.
    virtual void passwordFieldEnterAction(ZVPasswordField *input) { Q_UNUSED(input); }
};

class ZVPasswordField : public ZVOneLineInputField
{
    Q_OBJECT
public:
    explicit ZVPasswordField(QWidget *parent = nullptr);

    ZVSecureTextField *field1() const { return m_field1; }
    QImage rightButtonIcon() const { return m_rightButtonIcon; }
    void setRightButtonIcon(const QImage &icon) { m_rightButtonIcon = icon; }
    ZVPasswordFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVPasswordFieldDelegate *delegate) { m_delegate.set(delegate); }
    bool mouseDownOnRightButton() const { return m_mouseDownOnRightButton; }

    VisualState visualState() const override;
    // Bottom-left rectangles in the input.
    QRectF rightButtonRect() const;
    QRectF rightButtonIconRect() const;
    QRectF errorRect() const;

    void resizeSubviewsWithOldSize(const QSize &oldSize) override;
    void enterAction(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textDidChange();
    QPointF bottomLeft(const QPointF &point) const;

    QPointer<ZVSecureTextField> m_field1;
    QImage m_rightButtonIcon;
    ZVWeakDelegate<ZVPasswordFieldDelegate> m_delegate;
    bool m_mouseDownOnRightButton = false;
};
