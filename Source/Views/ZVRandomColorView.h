#pragma once
// A colour view that paints itself in a random light colour picked when it is
// made (saturation and brightness at least one half): a placeholder while a
// layout is being worked out.

#include "Views/ZVColorView.h"

class ZVRandomColorView : public ZVColorView
{
    Q_OBJECT
public:
    explicit ZVRandomColorView(QWidget *parent = nullptr);
};
