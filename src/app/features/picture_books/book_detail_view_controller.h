#pragma once

// The book detail ("绘本详情", screen "BookDetailNewViewController", input
// `bookId`): a 105-point header with the cover, title, description and the
// audio play button, over a tab pager of the electronic pages and the
// reading experiences (and the lesson plan in display mode 1). It shares
// the book (outside targets, or a card into a class chat), plays its audio,
// shows pages and experience pictures in the photo viewer, opens a writer's
// profile card and the experience publisher. Main thread only.

#include "app/features/picture_books/book_detail_tabs.h"

#include "app/common/media/zovi_photo_browser.h"
#include "app/common/pagers/orvy_segmented_pager_controller.h"
#include "app/common/share/share_card_info.h"

#include "core/model/picture_book_records.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The header: a banner with the cover, title, description, and the play
// icon with "点击播放" for a book with audio.
class BookDetailHeaderView : public platform::UIView {
public:
    static constexpr double kHeight = 105;
    BookDetailHeaderView();

    void setBook(const std::shared_ptr<PictureBook>& book);
    void setPlayImageViewHidden(bool show);
    std::function<void()> playAudioPictrueBookBlock;

    const std::shared_ptr<platform::UILabel>& bookNameLabel() const { return m_name; }
    const std::shared_ptr<platform::UIImageView>& playImageView() const { return m_play; }
    const std::shared_ptr<platform::UILabel>& playTintlabel() const { return m_playTint; }
    std::string className() const override { return "BookDetailHeaderView"; }

private:
    std::shared_ptr<platform::UIImageView> m_cover;
    std::shared_ptr<platform::UIImageView> m_play;
    std::shared_ptr<platform::UILabel> m_playTint;
    std::shared_ptr<platform::UILabel> m_name;
    std::shared_ptr<platform::UILabel> m_desp;
};

class BookDetailNewViewController : public OrvySegmentedPagerController, public ZoviPhotoBrowserDelegate {
public:
    static constexpr const char* kClassName = "BookDetailNewViewController";
    ~BookDetailNewViewController() override;

    std::string className() const override { return kClassName; }
    int64_t bookId() const { return m_bookId; }
    void setBookId(int64_t bookId) { m_bookId = bookId; }
    int64_t bookDetailFromAppBuild() const { return m_mode; }
    // An opener that wants the lesson plan sets 1 before the view loads;
    // any other value shows the two tabs.
    void setBookDetailFromAppBuild(int64_t mode) { m_mode = mode; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<PictureBook>& book() const { return m_book; }
    const std::shared_ptr<BookDetailHeaderView>& bookHeaderView() const { return m_header; }
    const std::shared_ptr<BookElectronicTableView>& electronicTb() const { return m_electronicTb; }
    const std::shared_ptr<BookCommentTableView>& commentTb() const { return m_commentTb; }
    // The lesson-plan tab; made only in display mode 1.
    const std::shared_ptr<BookTeacherTableView>& teacherTb() const { return m_teacherTb; }

    void rightBarAction();
    void asyncLoadCommentData();
    void headerrefreshCommentData();
    // The header's scroll progress: positive shows the audio player, 0 fades it.
    void receiveCurrentOffsetY(double progress);
    void deleteComment(int64_t rid);
    void openPublisher();

    int64_t numberOfPagesInSegmentedPager(OrvySegmentedPager&) override;
    std::optional<std::string> segmentedPagerTitleForSectionAtIndex(OrvySegmentedPager&, int64_t index) override;
    std::shared_ptr<platform::UIView> segmentedPagerViewForPageAtIndex(OrvySegmentedPager&, int64_t index) override;

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_photos.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void loadBookDetailData();
    void loadElectronicBookData();
    void loadCommentDataByMinDataId(int64_t minDataId, bool replace);
    void openPhotos(const std::vector<std::string>& paths, int64_t index, bool fromPages);
    void shareToClass(const ShareCardInfoPtr& card);

    int64_t m_bookId { 0 };
    int64_t m_mode { 2 };
    std::shared_ptr<PictureBook> m_book;
    std::shared_ptr<ElectronicPictureBook> m_electronicBook;
    std::shared_ptr<BookDetailHeaderView> m_header;
    std::shared_ptr<BookElectronicTableView> m_electronicTb;
    std::shared_ptr<BookCommentTableView> m_commentTb;
    std::shared_ptr<BookTeacherTableView> m_teacherTb;
    std::vector<ZoviPhotoPtr> m_photos;
    bool m_firstIn { true };
    bool m_canOpenAudioView { true };
    bool m_publishComment { false };
    bool m_canRemoveNotification { true };
    bool m_observing { false };
    bool m_loadingComments { false };
    double m_oldScaleH { -100 };
};

}

namespace sprout {
// Registers "BookDetailNewViewController" with the screen registry.
void registerBookDetailScreen();
}
