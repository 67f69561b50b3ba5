#pragma once
// The self-drawn push button of the library: a rounded face in one of three
// styles (plain, blue, red) with an image and a centred title, or, in
// full-image mode, only a state image (normal, pressed, disabled). The click
// reaches the owner through clicked() and through the target and action set
// here; a click on a disabled button reaches the target's disable action
// instead, with the button as argument. Every press on an enabled button is
// counted in the usage log under "BUTTON_EVENT", keyed by the target's class
// and the action name the owner sets (never by the title, which may carry a
// user's data). The button never takes keyboard focus. Widget coordinates
// (the button is flipped). Every button redraws when the active window changes.

#include "Categories/ZVShadow.h"
#include "Views/ZVTargetAction.h"

#include <QImage>
#include <QPushButton>

class ZVButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVButton(QWidget *parent = nullptr);

    bool fullImageButton() const { return m_fullImageButton; }
    void setFullImageButton(bool on) { m_fullImageButton = on; }
    bool blue() const { return m_blue; }
    void setBlue(bool on) { m_blue = on; }
    bool red() const { return m_red; }
    void setRed(bool on) { m_red = on; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }
    QImage disableImage() const { return m_disableImage; }
    void setDisableImage(const QImage &image) { m_disableImage = image; }
    // The plain style's title colour for the current state (see textColorFor).
    QColor textColor() const;
    void setTextColor(const QColor &color) { m_textColor = color; }
    QColor customTextColor() const { return m_textColor; }

    // The action sent on a release inside an enabled button, and its name in the usage log.
    ZVTargetAction &targetAction() { return m_targetAction; }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QObject *target() const { return m_targetAction.target(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }
    QByteArray action() const { return m_targetAction.action(); }
    // Sent to the target, with the button, on a click while disabled.
    QByteArray disableAction() const { return m_disableAction; }
    void setDisableAction(const QByteArray &action) { m_disableAction = action; }

    QString title() const { return text(); }
    void setTitle(const QString &title) { setText(title); }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage &image) { m_alternateImage = image; }
    // 0 none, 1 image only, 2 image left, 3 image right, others as the plain button places them.
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int position) { m_imagePosition = position; }
    // A template image is drawn as a grey gradient shape on the plain style.
    bool imageIsTemplate() const { return m_imageIsTemplate; }
    void setImageIsTemplate(bool on) { m_imageIsTemplate = on; }
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }

    // Changes nothing when the value is unchanged; otherwise redraws.
    void setEnabled(bool enabled);
    bool isPressed() const { return isDown(); }

    // The title colour rule: the custom colour or the control text colour,
    // lighter when disabled, darker when pressed.
    static QColor textColorFor(const QColor &custom, bool enabled, bool pressed);
    // The opacity of the image in the given state (not the full-image mode).
    static qreal imageFraction(bool blueOrRed, bool enabled, bool pressed, bool keyWindow);

    void sizeToFit();
    static bool isFlipped() { return true; }
    ZVShadow shadow(float alpha) const;
    QRectF imageRectForBounds(const QRectF &bounds) const;
    QRectF titleRectForBounds(const QRectF &bounds) const;
    // The image the full-image mode draws now, and its opacity.
    QImage fullImageForState(qreal *opacity) const;

    void drawRect(QPainter &painter);
    void drawBackgroundFrame(QPainter &painter);
    void drawImage(QPainter &painter);
    void drawTitle(QPainter &painter);
    void drawFullImageButton(QPainter &painter);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void logClick();
    bool inKeyWindow() const;

    bool m_fullImageButton = false;
    bool m_blue = false;
    bool m_red = false;
    qreal m_cornerRadius = 4.6;
    QImage m_disableImage;
    QColor m_textColor;
    QByteArray m_disableAction;
    ZVTargetAction m_targetAction;
    QImage m_image;
    QImage m_alternateImage;
    int m_imagePosition = 2;
    bool m_imageIsTemplate = false;
    int m_controlSize = 0;
};
