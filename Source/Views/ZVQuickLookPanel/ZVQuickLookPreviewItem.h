#pragma once
// One item the preview window shows: its title, the local file that holds
// it (none while it is still being fetched) and what the window shows when
// it cannot show the file itself (its icon, a placeholder picture, facts).

#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>

class ZVQuickLookPreviewItem
{
public:
    virtual ~ZVQuickLookPreviewItem() = default;

    virtual QString previewItemTitle() const = 0;
    // A local file URL; empty while there is no file yet.
    virtual QUrl previewItemURL() const = 0;
    // Shown while there is no file: null for none (the icon is shown then).
    virtual QImage previewItemPlaceholderImage() const { return {}; }
    virtual QImage previewItemIcon() const { return {}; }
    // The lines under the title beside the icon: kind, size, date.
    virtual QStringList previewItemFacts() const { return {}; }
};

using ZVQuickLookPreviewItemPtr = std::shared_ptr<ZVQuickLookPreviewItem>;
