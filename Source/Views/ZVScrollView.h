#pragma once
// The scroll view of the application's lists and tables: borderless, with
// the platform scroll view's optional settings (automatic content insets,
// magnification, elasticity) accepted safely where the system has no such
// setting, and an option to let the content view (the viewport) take the
// whole of the scroll view, so the content runs under the scroll bars.

#include <QScrollArea>

class ZVScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ZVScrollView(QWidget *parent = nullptr);

    void awakeFromNib();

    bool makeContentViewFullWidth() const { return m_makeContentViewFullWidth; }
    void setMakeContentViewFullWidth(bool full);

    // None of these settings exists for Qt's scroll area: each is accepted
    // and does nothing, and raises nothing.
    void setAutomaticallyAdjustsContentInsets(bool adjusts);
    void setAllowsMagnification(bool allows);
    void setVerticalScrollElasticity(qint64 elasticity);
    void setHorizontalScrollElasticity(qint64 elasticity);

    // Lays the viewport and scroll bars out, then gives the viewport the full
    // bounds when asked to.
    void tile();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_makeContentViewFullWidth = false;
};
