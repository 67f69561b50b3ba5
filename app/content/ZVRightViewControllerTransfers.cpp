// The transfers of the page base: import, export and save-as, delete, and
// download-and-open, with their conflict questions and progress sheet.

#include "content/ZVRightViewController.h"

void ZVRightViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    (void)items;
    (void)callback;
}
