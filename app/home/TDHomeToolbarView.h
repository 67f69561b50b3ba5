#pragma once
// The toolbar of the home pages (the device overview and the Mac entry page):
// a 47-point page bar without background that shows one centred title, which
// follows the bar's width. A null title hides the label; any other text shows
// it, with the same text as tool tip. Main thread.

#include "Views/ZVNavbarView.h"

class ZVTextField;

class TDHomeToolbarView : public ZVNavbarView
{
    Q_OBJECT
public:
    explicit TDHomeToolbarView(QWidget *parent = nullptr);

    ZVTextField *toolbarTitle() const { return m_toolbarTitle; }
    void setToolbarTitleString(const QString &title);
    void layoutTitle();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVTextField *m_toolbarTitle = nullptr;
};
