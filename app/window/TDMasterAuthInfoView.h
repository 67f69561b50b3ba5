#pragma once
// The panel the main window shows on its grey cover when a phone cannot be
// used. In a fixed 726 x 526 box centred in its bounds it lays out a large
// picture on the left and, in a column on the right, a title, an
// explanation, an optional help link, one main button with a small spinning
// gear beside it, and an optional QR code in a framed square above the
// button. It draws nothing of its own (the cover shows through). Made once
// by its owner and refilled for every page; what a page does not set stays
// as the page before left it.
//
// Every rectangle of the layout is described with the origin at the bottom
// left (y grows upwards) and converted once at the widget boundary. The
// layout runs on each resize and after the title or the explanation change;
// hidden or detached subviews keep their frames. Main thread.

#include "Categories/ZVAttributedString.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVHyperlinkTextField.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class TDMasterAuthInfoView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BoxWidth = 726;
    static constexpr int BoxHeight = 526;
    static constexpr qreal InfoLineSpacing = 6;

    // The small spinning progress indicator beside the main button: twelve
    // spokes turning while animated; while stopped it draws nothing unless
    // displayedWhenStopped.
    class Gear : public QWidget
    {
    public:
        static constexpr int Side = 14;
        explicit Gear(QWidget *parent = nullptr);
        void startAnimation();
        void stopAnimation();
        bool isAnimating() const { return m_timer.isActive(); }
        bool displayedWhenStopped() const { return m_displayedWhenStopped; }
        void setDisplayedWhenStopped(bool displayed);

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        QTimer m_timer;
        int m_step = 0;
        bool m_displayedWhenStopped = true;
    };

    explicit TDMasterAuthInfoView(QWidget *parent = nullptr);
    ~TDMasterAuthInfoView() override;

    QLabel *titleField() const { return m_titleField; }
    QLabel *infoTextField() const { return m_infoTextField; }
    ZVHyperlinkTextField *linkTextField() const { return m_linkTextField; }
    ZVButton *authYesButton() const { return m_authYesButton; }
    Gear *authGear() const { return m_authGear; }
    QLabel *autoImageView() const { return m_autoImageView; }
    QFrame *apkQrcodeBodorView() const { return m_apkQrcodeBodorView; }
    QLabel *apkQrcodeView() const { return m_apkQrcodeView; }

    // Title in its colour and font, then relayout.
    void setTitleValue(const QString &title);
    QString titleValue() const;
    // Explanation in its font, colour and line spacing, then relayout (the
    // field grows downwards from under the title).
    void setInfoValue(const QString &info);
    QString infoValue() const { return m_infoValue; }
    // Shows the link when both the text and the address are non-empty,
    // putting the field back when an earlier call removed it; otherwise
    // removes the field from the panel.
    void setLinkValueWithUrl(const QString &text, const QString &url);
    bool hasLink() const;
    QString linkValue() const;
    QString linkURL() const;
    // The picture of the page by resource name (empty: none), scaled down
    // to the picture area when it is larger, kept at its size otherwise.
    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }
    QImage image() const { return m_image; }
    // The QR code shown in the framed square, at full size.
    void setQrcodeImage(const QImage &image);
    QImage qrcodeImage() const { return m_qrcodeImage; }

    static bool isFlipped() { return false; }

    // The layout rules, for the current bounds (bottom-left terms).
    QRectF boxRect() const;
    QRectF autoImageViewRect() const;
    QRectF titleFieldRect() const;
    QRectF infoTextFieldRect() const;
    QRectF linkTextFieldRect() const;
    // Sizes the button to its title, as computing the rule always does.
    QRectF authYesButtonRect() const;
    QRectF authGearRect() const;
    QRectF apkQrcodeBodorViewRect() const;
    // A subview's frame in bottom-left terms of the panel.
    QRectF frameOf(const QWidget *view) const;

    // The layout pass.
    void resizeSubviewsWithOldSize(const QSizeF &oldSize);
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(QWidget *view, const QRectF &frame);
    qreal infoTextHeightForWidth(qreal width) const;

    QPointer<QLabel> m_titleField;
    QPointer<QLabel> m_infoTextField;
    QPointer<ZVHyperlinkTextField> m_linkTextField;
    QPointer<ZVButton> m_authYesButton;
    QPointer<Gear> m_authGear;
    QPointer<QLabel> m_autoImageView;
    QPointer<QFrame> m_apkQrcodeBodorView;
    QPointer<QLabel> m_apkQrcodeView;
    QString m_infoValue;
    QString m_imageName;
    QImage m_image;
    QImage m_qrcodeImage;
};
