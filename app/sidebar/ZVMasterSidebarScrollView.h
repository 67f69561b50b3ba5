#pragma once
// The scroll view around the sidebar table: vertical scrolling only, the
// scroll bar shown only when the rows do not fit, the sidebar background
// behind the rows, and never the keyboard focus.

#include <QScrollArea>

class ZVMasterSidebarScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ZVMasterSidebarScrollView(const QRect &frame = {}, QWidget *parent = nullptr);
};
