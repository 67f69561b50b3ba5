#pragma once
// The 46-point strip along the bottom of the connect-a-phone page that tells
// cable users what to do: a USB icon and one centred line, "Connect Your
// Phone via USB Cable" followed by the link "Wireless Can't Connect?", which
// opens the connection troubleshooting page in the browser. The text stays
// centred as the strip widens, the icon just before it. Top-left geometry.
// Main thread.

#include <QWidget>

class QLabel;
class ZVHyperlinkTextField;

class ZVIntroUSBView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StripHeight = 46;
    static QString troubleshootingURL();

    explicit ZVIntroUSBView(QWidget *parent = nullptr);

    QLabel *usbImageView() const { return m_usbImageView; }
    ZVHyperlinkTextField *promptField() const { return m_promptField; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutStrip();

    QLabel *m_usbImageView = nullptr;
    ZVHyperlinkTextField *m_promptField = nullptr;
    int m_fieldY = 0;
};
