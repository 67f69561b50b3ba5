#pragma once
// A deletion of phone items. Six or more items bring up the sheet after the
// delay, with the share deleted so far; Stop ends the deletion after the
// item under way. A deletion the user stopped answers the page and the
// caller with TransferErrorStopped, telling what was deleted before.

#include "content/ZVPageTransfer.h"

#include "zorviacore/ZVFile.h"

#include <functional>

class ZVPageDeleteTransfer : public ZVPageTransfer
{
public:
    using Completion = std::function<void(const platform::Error &error)>;

    static std::shared_ptr<ZVPageDeleteTransfer> create(ZVRightViewController *page, const ZVViewModelList &items,
                                                        bool needUpdateMediaLibrary, const Completion &completion);

protected:
    void run(ZVDeviceClient *phone) override;
    void failWithoutPhone(const platform::Error &error) override;

private:
    ZVPageDeleteTransfer(ZVRightViewController *page, const ZVFileList &files, bool needUpdateMediaLibrary,
                         const Completion &completion);

    void analysis(quint64 count);
    void progress(const ZVFilePtr &file, bool *stop);
    void finish(const platform::Error &error);
    // Tells the user which item the phone refused to delete, and what was
    // deleted before it.
    void tellRefusal(ZVRightViewController *owner, const platform::Error &error) const;

    ZVFileList m_files;
    bool m_needUpdateMediaLibrary;
    Completion m_completion;
};
