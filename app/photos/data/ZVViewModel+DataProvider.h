#pragma once
// A file model for a photo page's source: with the phone provider's client, or
// with no client for the computer-side library. Nothing for a phone provider
// whose phone is gone, for another provider, or for none.

#include "content/ZVViewModel.h"

class ZVPhotoDataProvider;

namespace ZVViewModelDataProvider {

ZVViewModelPtr initWithZVFileDataProvider(const ZVFilePtr &file, ZVPhotoDataProvider *provider);

} // namespace ZVViewModelDataProvider
