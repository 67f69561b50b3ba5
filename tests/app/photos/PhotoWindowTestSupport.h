#pragma once
// What the photo tests that drive the main window share: the real photo
// pages in place of the window fixture's page doubles, and a photo row
// opened by a click on the sidebar, waited on until its library is loaded.

#include "app/window/WindowTestSupport.h"
#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "support/TestSupport.h"
#include "window/TDViewControllerRegistry.h"

#include <gtest/gtest.h>

namespace photowindowtest {

inline void registerRealPhotoPages()
{
    TDViewControllerRegistry::registerClass(QStringLiteral("ZVPhotoLocalViewController"),
                                            [] { return new ZVPhotoLocalViewController(); });
    TDViewControllerRegistry::registerClass(QStringLiteral("ZVPhotoPhoneViewController"),
                                            [] { return new ZVPhotoPhoneViewController(); });
}

// Clicks the row and waits until the page shows all its photos.
inline ZVPhotoViewController *openPhotoPage(windowtest::WindowFixture &f, const QString &url, int photos)
{
    EXPECT_TRUE(windowtest::clickSidebarRow(f.window, url));
    auto *page = qobject_cast<ZVPhotoViewController *>(f.window->managedViewControllerWithURL(url));
    EXPECT_NE(page, nullptr);
    if (!page)
        return nullptr;
    EXPECT_TRUE(page->view()->isVisible());
    const auto shown = [page] {
        return page->pmodelAlbums() && page->pmodelAlbums()->entireAlbum()
                   ? page->pmodelAlbums()->entireAlbum()->totalItemNumber()
                   : -1;
    };
    EXPECT_TRUE(testsupport::waitFor([&] { return shown() == photos; }, 30000)) << shown();
    EXPECT_TRUE(testsupport::runQueuedEvents());
    return page;
}

} // namespace photowindowtest
