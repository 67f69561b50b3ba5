#pragma once
// The texts of one sync record packed into a single heap block: a sync of
// 100,000 photos on each side holds several hundred thousand records at once,
// and five separate UTF-16 strings per record (each with its own header and
// allocation) were most of the memory a plan needed.
//
// Each slot keeps its text exactly, letter case and null-ness included:
// - text whose characters all fit in Latin-1 is kept one byte per character,
//   any other text as UTF-16;
// - 32 hexadecimal digits of one letter case (an identity hash) are kept as
//   their 16 bytes;
// - a path's folder (the text up to its last "/") is held once for the whole
//   process, shared by every record that names it, and the block keeps only
//   its number;
// - a slot given to `setTexts` as sharing may keep only the part before the
//   tail it has in common with slot 0 (a Mac or phone path ends like the
//   uniPath it belongs to), so the same text is not held twice.
// A record with all slots null holds no block. Values are copied deeply; a
// value is used by one thread at a time.

#include <QByteArray>
#include <QString>
#include <memory>

class ZVSyncFileTexts
{
public:
    static constexpr int MaxSlots = 8;

    ZVSyncFileTexts() = default;
    ZVSyncFileTexts(const ZVSyncFileTexts &other);
    ZVSyncFileTexts &operator=(const ZVSyncFileTexts &other);
    ZVSyncFileTexts(ZVSyncFileTexts &&other) noexcept;
    ZVSyncFileTexts &operator=(ZVSyncFileTexts &&other) noexcept;
    ~ZVSyncFileTexts();

    // The text of the slot; a null QString for a slot never set or set null,
    // or one beyond the slots held.
    QString text(int slot) const;
    // What follows the last "/" of the slot's text (all of it without one),
    // told without building the folder the process holds for it: for a
    // path, its name.
    QString textAfterLastSlash(int slot) const;
    // The texts of the first count slots, as text() gives each, in one walk
    // over the block (slot 0 is built once for the tails the others share).
    void texts(QString *out, int count) const;
    bool isEmpty(int slot) const;
    // The same text (a null and an empty text count as the same, as QString's
    // comparison has it), told without building either text where it can.
    bool sameText(int slot, const ZVSyncFileTexts &other) const;

    // Appends to out a form of the first count slots that only the same
    // texts give: a digest of many records is taken over these without
    // building their texts. The same texts packed another way (shared with
    // slot 0 or not) may give another form.
    void appendDigestForm(QByteArray &out, int count) const;

    // Replaces every slot: count texts, and a bit mask of the slots (other
    // than slot 0) that may share their tail with slot 0.
    void setTexts(const QString *texts, int count, unsigned sharingSlots);
    // Replaces one slot, keeping the others (the block is made anew); slots
    // up to it that were never set become null.
    void setText(int slot, const QString &text, int count, unsigned sharingSlots);

private:
    struct Slot;
    bool slotAt(int index, Slot *slot) const;
    // Takes the block, letting go of the folders the old one named.
    void replaceBlock(std::unique_ptr<quint8[]> block);

    std::unique_ptr<quint8[]> m_block;
};
