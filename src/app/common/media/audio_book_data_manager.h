#pragma once

// The one list of audio picture books the player offers, fetched page by
// page (audio books only) and appended. Main thread; completions on the
// main queue.

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace sprout {

struct PictureBook;

class LumoAudioDataManager {
public:
    // success: a request was answered with a list; loaded: a request was made
    // and its entries appended. (YES, NO) no request was needed; (NO, NO) it
    // failed and the list is unchanged.
    using Completion = std::function<void(bool success, bool loaded)>;

    static LumoAudioDataManager& sharedInstance();

    LumoAudioDataManager() = default;
    LumoAudioDataManager(const LumoAudioDataManager&) = delete;
    LumoAudioDataManager& operator=(const LumoAudioDataManager&) = delete;

    // more NO: the first page, only while the list is empty. more YES: the
    // page after the entries held. A page asked for while the same page is
    // on its way, or answered after the list has changed, is not appended
    // (completion (YES, NO)), so overlapping loads never add a page twice.
    void loadAudioDataWithMore(bool more, Completion completion);
    void cleanAudioData();

    std::vector<std::shared_ptr<PictureBook>>& audioListDataSource() { return m_audioListDataSource; }

private:
    std::vector<std::shared_ptr<PictureBook>> m_audioListDataSource;
    std::set<std::size_t> m_loadingOffsets;
    std::uint64_t m_generation { 0 };
};

}
