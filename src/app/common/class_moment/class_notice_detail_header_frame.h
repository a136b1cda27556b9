#pragma once

#include "app/common/view_frame_model.h"

#include "platform/ui/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct ClassMomentProfile;

// The layout of a notice's (or a parent-child task's) detail header: title,
// kind line, time and sender on one line, the cover, the linked text, and
// each picture with its caption below, for the main screen's width.
//
// Assigning the profile starts the layout. With nothing to fetch it is
// complete when the assignment returns; a cover (used only when there are no
// pictures) must arrive first, so until then noticeHeaderHeight() is 0.
// Pictures start as 300-point slots and are re-stacked as each one arrives,
// in any order; one that cannot be fetched collapses to almost nothing.
// Every complete or changed layout calls reloadNoticeHeaderFrameBlock.
//
// Made with create() and held by shared pointer: a fetch under way keeps the
// model alive until it ends. Main thread only; fetch completions come back
// on the main queue.
class ClassNoticeDetailHeaderFrame : public std::enable_shared_from_this<ClassNoticeDetailHeaderFrame> {
public:
    static constexpr double kPicturePlaceholderHeight = 300;
    static constexpr double kFailedPictureHeight = 0.000001;

    static std::shared_ptr<ClassNoticeDetailHeaderFrame> create();
    ClassNoticeDetailHeaderFrame(const ClassNoticeDetailHeaderFrame&) = delete;
    ClassNoticeDetailHeaderFrame& operator=(const ClassNoticeDetailHeaderFrame&) = delete;

    const std::shared_ptr<ClassMomentProfile>& classMomentProfile() const { return m_profile; }
    const platform::CGRect& noticeTitleF() const { return m_titleF; }
    const platform::CGRect& noticeTypeF() const { return m_typeF; }
    const platform::CGRect& noticeTimeF() const { return m_timeF; }
    const platform::CGRect& noticeSenderF() const { return m_senderF; }
    const platform::CGRect& noticeCoverF() const { return m_coverF; }
    const platform::CGRect& noticecontentF() const { return m_contentF; }
    const std::vector<ViewFrameModel>& noticeImagesF() const { return m_imagesF; }
    const std::vector<ViewFrameModel>& noticeImagesDespF() const { return m_imagesDespF; }
    const platform::CGRect& noticeFooterF() const { return m_footerF; }
    double noticeHeaderHeight() const { return m_headerHeight; }
    // The time line's text (date format type 2).
    std::string noticeTimeText() const;

    // Keeps the profile and lays it out. Assign once per model.
    void setClassMomentProfile(std::shared_ptr<ClassMomentProfile> profile);

    std::function<void()> reloadNoticeHeaderFrameBlock;

    // The display height of a fetched picture for the main screen's width
    // (height x (W - 20) / width); the failed height for none.
    static double displayHeight(double imageWidth, double imageHeight);

private:
    ClassNoticeDetailHeaderFrame() = default;

    void loadCoverDownInfo();
    void getNoticeCoverFrame(const std::string& address);
    void getNoticePictureFrame(const std::string& address, size_t index);
    void pictureArrived(size_t index, double height);
    void finish();

    std::shared_ptr<ClassMomentProfile> m_profile;
    platform::CGRect m_titleF;
    platform::CGRect m_typeF;
    platform::CGRect m_timeF;
    platform::CGRect m_senderF;
    platform::CGRect m_coverF;
    platform::CGRect m_contentF;
    std::vector<ViewFrameModel> m_imagesF;
    std::vector<ViewFrameModel> m_imagesDespF;
    platform::CGRect m_footerF;
    double m_headerHeight { 0 };
};

}
