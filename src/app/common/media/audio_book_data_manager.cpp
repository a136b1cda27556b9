/*
 * Holds the audio books in memory and extends them page by page from the cloud, with the list's
 * length as the offset of the next page. m_loadingOffsets names the pages under way and
 * m_generation counts cleanings; an answer is appended if both the generation and the length still
 * match those of its request.
 */
#include "app/common/media/audio_book_data_manager.h"

#include "service/cloud_manager.h"

#include "core/model/picture_book_records.h"

namespace sprout {

LumoAudioDataManager& LumoAudioDataManager::sharedInstance()
{
    static LumoAudioDataManager instance;
    return instance;
}

void LumoAudioDataManager::loadAudioDataWithMore(bool more, Completion completion)
{
    std::size_t count = m_audioListDataSource.size();
    if (!more && count != 0) {
        if (completion)
            completion(true, false);
        return;
    }
    // With 20 entries held, more asks from offset 20; a first load asks from 0.
    std::size_t offset = more ? count : 0;
    if (m_loadingOffsets.contains(offset)) {
        if (completion)
            completion(true, false);
        return;
    }
    m_loadingOffsets.insert(offset);
    std::uint64_t generation = m_generation;
    CloudManager::sharedInstance().asyncRequestGetAudioBookListByTitle("", static_cast<int64_t>(offset),
        [this, offset, generation, completion](OptionalRecordList<PictureBook> list, CMErrorPtr) {
            // After a cleaning the set may hold the same offset for a newer request, which an
            // outdated answer must not remove.
            if (generation == m_generation)
                m_loadingOffsets.erase(offset);
            if (!list) {
                if (completion)
                    completion(false, false);
                return;
            }
            // A page that no longer follows the list (cleaned, or another
            // load got there first) would duplicate or misplace entries.
            if (generation != m_generation || m_audioListDataSource.size() != offset) {
                if (completion)
                    completion(true, false);
                return;
            }
            m_audioListDataSource.insert(m_audioListDataSource.end(), list->begin(), list->end());
            if (completion)
                completion(true, true);
        });
}

void LumoAudioDataManager::cleanAudioData()
{
    m_audioListDataSource.clear();
    m_loadingOffsets.clear();
    ++m_generation;
}

}
