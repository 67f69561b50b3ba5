#pragma once
// The fields of a file model that most models never use, kept apart from the
// model and made on the first write of any of them (ZVViewModel::ensureExtras).
// The fields that the framework's threads write are guarded by the model's
// lock, as they were when they lived in the model.

#include "content/ZVViewModel.h"
#include "content/ZVViewModelIcons.h"
#include "content/ZVViewModelThumbnails.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <mutex>

struct ZVViewModelExtras
{
    // Main thread.
    ZVViewModelList childrenViewModels;
    QString tempThumbnailPath;
    QUrl previewItemURL;
    QImage previewIcon;

    // Guarded by the model's lock.
    QString thumbnailError;
    QUrl cachedURL;
    QVariant expandState;
    QString iconDownloadUUID;
    ZVOperationPtr loadThumbnailOperation;
    QImage appIcon;
    QString appIconName;

    std::once_flag iconsOnce;
    std::once_flag thumbnailsOnce;
    std::unique_ptr<ZVViewModelIcons> icons;
    std::unique_ptr<ZVViewModelThumbnails> thumbnails;
};
