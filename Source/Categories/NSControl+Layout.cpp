/*
 * Shifts a widget within its parent by an offset rounded to whole pixels, halves away from zero; a
 * null widget is ignored.
 */
#include "Categories/NSControl+Layout.h"

#include <cmath>

namespace NSControlLayout {

void addOffset(QWidget *control, const QSizeF &offset)
{
    if (control)
        control->move(control->x() + int(std::lround(offset.width())),
                      control->y() + int(std::lround(offset.height())));
}

} // namespace NSControlLayout
