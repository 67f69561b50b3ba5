#pragma once
// Process-wide flags of the photo transfers that are running: the transfer
// code sets and clears them around each import, export and delete; the
// automatic sync start waits while `hasHandlingOperation()` is true. Plain
// values: set and read them on the main thread.

class ZVPhotoHandlingFlag
{
public:
    static ZVPhotoHandlingFlag *shareInstance();

    bool isHandlingLocalDel() const { return m_localDel; }
    void setIsHandlingLocalDel(bool value) { m_localDel = value; }
    bool isHandlingPhoneDel() const { return m_phoneDel; }
    void setIsHandlingPhoneDel(bool value) { m_phoneDel = value; }
    bool isHandlingLocalExport() const { return m_localExport; }
    void setIsHandlingLocalExport(bool value) { m_localExport = value; }
    bool isHandlingPhoneExport() const { return m_phoneExport; }
    void setIsHandlingPhoneExport(bool value) { m_phoneExport = value; }
    bool isHandlingLocalImport() const { return m_localImport; }
    void setIsHandlingLocalImport(bool value) { m_localImport = value; }
    bool isHandlingPhoneImport() const { return m_phoneImport; }
    void setIsHandlingPhoneImport(bool value) { m_phoneImport = value; }

    // True while any of the six is set.
    bool hasHandlingOperation() const;

private:
    ZVPhotoHandlingFlag() = default;
    bool m_localDel = false;
    bool m_phoneDel = false;
    bool m_localExport = false;
    bool m_phoneExport = false;
    bool m_localImport = false;
    bool m_phoneImport = false;
};
