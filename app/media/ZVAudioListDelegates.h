#pragma once
// The four list interfaces the music page answers for its songs table and
// folders outline, joined so that one page can be both lists' data source
// and delegate. The lists ask their delegate whether a menu item is enabled
// under the same name as the page base's own validation, with another
// answer type; here that question is handed on as validateListMenuItem, so
// the page answers both with its one validation.

#include "Views/ZVOutlineViewDataSource.h"
#include "Views/ZVOutlineViewDelegate.h"
#include "Views/ZVSongTableViewDelegate.h"
#include "Views/ZVTableViewDataSource.h"

class ZVAudioListDelegates : public ZVTableViewDataSource,
                             public ZVSongTableViewDelegate,
                             public ZVOutlineViewDataSource,
                             public ZVOutlineViewDelegate
{
public:
    std::optional<bool> validateMenuItem(QAction *item) final { return validateListMenuItem(item); }
    virtual bool validateListMenuItem(QAction *item) = 0;
};
