#pragma once
// Base of a grid section's view: an optional header strip that sticks to the
// top of the visible area while the section scrolls past, and an optional
// bottom strip that a subclass creates and places. Item views of the section
// are its children, in the section's own top-left coordinates.

#include <QPointer>
#include <QWidget>

class IBCollectionSectionView : public QWidget
{
    Q_OBJECT
public:
    explicit IBCollectionSectionView(QWidget *parent = nullptr);
    ~IBCollectionSectionView() override;

    bool hasHeader() const { return m_hasHeader; }
    void setHasHeader(bool v) { m_hasHeader = v; }
    bool hasBottom() const { return m_hasBottom; }
    void setHasBottom(bool v) { m_hasBottom = v; }
    QWidget *headerView() const { return m_headerView.data(); }
    void setHeaderView(QWidget *view);
    QWidget *bottomView() const { return m_bottomView.data(); }
    void setBottomView(QWidget *view);
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString &identifier) { m_reuseIdentifier = identifier; }

    // Run whenever the view gets a parent: makes the default header when one is
    // wanted and none is set, and adopts header and bottom views.
    virtual void viewDidMoveToSuperview();
    // Places the header for the visible rectangle (content coordinates).
    virtual void trackHeaderViewWithVisibleRect(const QRectF &visibleRect);

protected:
    bool event(QEvent *event) override;

private:
    bool m_hasHeader = true;
    bool m_hasBottom = false;
    QPointer<QWidget> m_headerView;
    QPointer<QWidget> m_bottomView;
    QString m_reuseIdentifier;
};
