/*
 * Records which fields of a note were changed locally and uses that record to settle a merge with
 * the cloud's copy. setModifiedMaskAndTimeCompareModel compares the note with an edited copy and
 * sets a bit in m_modifiedMask for each difference; mergWithCloudQNModel starts from the cloud's
 * values and puts local ones back where their bit is set. Neither method clears a bit, so changes
 * add up over several calls.
 */
#include "core/QuipnoteModel.h"

#include "Categories/NSString+MD5.h"
#include "platform/Clock.h"

#include <cmath>

namespace {

double nowSeconds()
{
    return double(platform::Clock::now().toMSecsSinceEpoch()) / 1000.0;
}

// NaN on either side counts as a change, even when both are NaN.
bool timesDiffer(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace

void QuipnoteModel::setModifiedMaskAndTimeCompareModel(const QuipnoteModel &copy)
{
    // Moves on at every call, even when nothing differs, and must be set before the completion
    // step below, which reuses it.
    m_updated_time = nowSeconds();
    // A note without text differs from any copy, one without text included.
    if (m_text.isNull() || m_text != copy.m_text) {
        m_modifiedMask |= TextChanged;
        m_modified_time = nowSeconds();
        m_text = copy.m_text;
    }
    if (m_is_completed != copy.m_is_completed) {
        m_is_completed = copy.m_is_completed;
        m_modifiedMask |= CompletedChanged;
        m_completed_time = copy.m_is_completed ? m_updated_time : 0;
    }
    if (m_state != copy.m_state) {
        m_modifiedMask |= StateChanged;
        // State 2 stamps the deletion time and state 1 clears it; a change to any other state
        // leaves the earlier time in place.
        if (copy.m_state == 2)
            m_deleted_time = nowSeconds();
        else if (copy.m_state == 1)
            m_deleted_time = 0;
        m_state = copy.m_state;
    }
    if (m_color_tag != copy.m_color_tag) {
        m_modifiedMask |= ColorChanged;
        m_color_tag = copy.m_color_tag;
    }
    if (m_global_order != copy.m_global_order)
        m_modifiedMask |= OrderChanged;
    if (timesDiffer(m_due_time, copy.m_due_time)) {
        m_modifiedMask |= DueTimeChanged;
        m_due_time = copy.m_due_time;
    }
    if (timesDiffer(m_reminder_time, copy.m_reminder_time)) {
        m_modifiedMask |= ReminderTimeChanged;
        m_reminder_time = copy.m_reminder_time;
    }
}

// Builds a new note and leaves both inputs untouched. Row id, uuid, sync id and order stay local,
// and the mask is carried over so the result still knows its local changes.
std::shared_ptr<QuipnoteModel> QuipnoteModel::mergWithCloudQNModel(const QuipnoteModel &cloud) const
{
    auto merged = std::make_shared<QuipnoteModel>();
    merged->setAutoincrement_id(autoincrement_id());
    merged->setLocal_uuid(local_uuid());
    merged->m_sync_id = m_sync_id;
    merged->m_modifiedMask = m_modifiedMask;
    merged->m_global_order = m_global_order;

    // The cloud's values must all be in place before the mask checks below, which overwrite some
    // of them.
    merged->m_version = cloud.m_version;
    merged->m_conflict_syncid = cloud.m_conflict_syncid;
    merged->m_is_completed = cloud.m_is_completed;
    merged->m_color_tag = cloud.m_color_tag;
    merged->m_text = cloud.m_text;
    merged->m_due_time = cloud.m_due_time;
    merged->m_reminder_time = cloud.m_reminder_time;
    merged->m_state = cloud.m_state;
    merged->m_created_time = cloud.m_created_time;
    merged->m_modified_time = cloud.m_modified_time;
    merged->m_updated_time = cloud.m_updated_time;
    merged->m_deleted_time = cloud.m_deleted_time;
    merged->m_completed_time = cloud.m_completed_time;
    // Hashes the cloud's text, not the merged one, even when the local text is put back next.
    if (!cloud.m_text.isNull())
        merged->m_cloudTextMD5 = NSStringMD5::MD5String(cloud.m_text);

    // With only TextChanged set, the text and m_modified_time are local, while colour, state and
    // the other times stay the cloud's.
    if (m_modifiedMask & TextChanged) {
        merged->m_text = m_text;
        merged->m_modified_time = m_modified_time;
    }
    if (m_modifiedMask & CompletedChanged) {
        merged->m_is_completed = m_is_completed;
        merged->m_completed_time = m_completed_time;
    }
    // Colour, due time and reminder have no time of their own, so each brings the local
    // m_updated_time along.
    if (m_modifiedMask & ColorChanged) {
        merged->m_color_tag = m_color_tag;
        merged->m_updated_time = m_updated_time;
    }
    if (m_modifiedMask & DueTimeChanged) {
        merged->m_due_time = m_due_time;
        merged->m_updated_time = m_updated_time;
    }
    if (m_modifiedMask & ReminderTimeChanged) {
        merged->m_reminder_time = m_reminder_time;
        merged->m_updated_time = m_updated_time;
    }
    if (m_modifiedMask & StateChanged) {
        merged->m_state = m_state;
        merged->m_deleted_time = m_deleted_time;
    }
    return merged;
}
