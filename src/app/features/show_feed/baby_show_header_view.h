#pragma once

#include "restapi/models.h"

#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

// A prompt of the show header: 140 high, an icon, a title and a subtitle;
// type 1 asks for a first show, any other type for a first child. The whole
// view takes a tap.
class PromptBabyShowView : public platform::UIView {
public:
    static constexpr double kHeight = 140;
    static std::shared_ptr<PromptBabyShowView> initWithPromptType(int64_t promptType, double width);

    int64_t promptType() const { return m_promptType; }
    std::function<void()> tapActionHandler;
    void tapAction();

    std::string className() const override { return "PromptBabyShowView"; }

private:
    void build(double width);
    int64_t m_promptType { 0 };
};

// One child's card: avatar, name and age in the top row (tag 10), a strip
// of pictures from the child's shows (tag 11), or the first-show prompt.
class SingleBabyShowView : public platform::UIView {
public:
    static constexpr int64_t kTopRowTag = 10;
    static constexpr int64_t kStripTag = 11;

    // Lays the card out at once; height() is then its full height.
    static std::shared_ptr<SingleBabyShowView> initWithChildPicDTO(const std::shared_ptr<GenLuMoShowChildPictureDTO>& dto);
    // The strip's height for a picture count, on a screen of that width.
    static double stripHeight(size_t pictureCount, double width);

    const std::shared_ptr<GenLuMoShowChildPictureDTO>& tempDTO() const { return m_dto; }
    double cardHeight() const { return m_height; }

    std::function<void(int64_t tag, int64_t childId)> headerTapActionHandler;
    std::function<void(int64_t childId)> noRecordTapActionHandler;
    void tapAction(int64_t tag);

    std::string className() const override { return "SingleBabyShowView"; }

private:
    void configUIWithChildPicDTO();
    std::shared_ptr<platform::UIImageView> childRecordImageView(const platform::CGRect& frame, const std::string& picture);

    std::shared_ptr<GenLuMoShowChildPictureDTO> m_dto;
    double m_height { 0 };
};

// The block above the show tab's segments: a signed-in parent's child cards
// (or the prompt to add a child) and the banners of the show index. Lays
// itself out in code and reports its height after every layout through the
// completion (the header, first, height); opens nothing itself, taps go to
// the three handlers. Main thread only.
class BabyShowHeaderView : public platform::UIView {
public:
    using Completion = std::function<void(BabyShowHeaderView& header, bool first, double height)>;

    static std::shared_ptr<BabyShowHeaderView> initWithFrame(const platform::CGRect& frame, Completion completion);

    const std::shared_ptr<GenLuMoShowIndexResponse>& tempIndexResp() const { return m_indexResp; }
    double headerHeight() const { return m_headerHeight; }

    void refreshHeaderWithShowIndexResp(std::shared_ptr<GenLuMoShowIndexResponse> indexResp);
    void refreshHeaderWithChildId(int64_t childId);
    static bool haveChild();

    std::function<void(int64_t type, int64_t childId)> headerTapActionHandler;
    std::function<void(int64_t promptType)> promptTapActionHandler;
    std::function<void(const std::shared_ptr<platform::UIViewController>& screen)> loopViewHandler;

    std::string className() const override { return "BabyShowHeaderView"; }

private:
    void configUI();
    void removeAllSubviews();

    std::shared_ptr<GenLuMoShowIndexResponse> m_indexResp;
    Completion m_completion;
    bool m_needSetHeaderView { true };
    double m_headerHeight { 0 };
};

}
