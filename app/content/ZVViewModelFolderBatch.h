#pragma once
// While one lives on a thread, the file models set up there for its client
// take the client's root and camera folders as they were first read in its
// lifetime, instead of asking the client once per model: each ask looks at
// the phone's storage (the SD card's presence, the paths made standard), and
// a page that lists a folder or a library makes a model per file. For loops
// that make models in one go; keep it no longer than the loop. Batches nest:
// the inner one holds until it ends, for its own client only.

class ZVDeviceClient;

class ZVViewModelFolderBatch
{
public:
    explicit ZVViewModelFolderBatch(ZVDeviceClient *client);
    ~ZVViewModelFolderBatch();
    ZVViewModelFolderBatch(const ZVViewModelFolderBatch &) = delete;
    ZVViewModelFolderBatch &operator=(const ZVViewModelFolderBatch &) = delete;

private:
    void *m_previous;
};
