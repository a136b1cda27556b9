/*
 * Builds a stack of child cards, prompts and banners from the signed-in account and the show index
 * response. BabyShowHeaderView::configUI() decides what appears, places it from the top down while
 * adding up the height, sets its own frame and then runs the completion. Both refresh methods
 * empty the view and come back to configUI(), so each refresh draws from scratch. Taps travel
 * upward: a card or prompt calls its handler, and the header's closure passes the tap to the
 * header's own handler, which is read at tap time and so may be set after creation. The closures
 * hold weak pointers and don't keep their views alive.
 */
#include "app/features/show_feed/baby_show_header_view.h"

#include "app/common/app_image.h"

#include "app/features/show_feed/show_feed_support.h"
#include "app/common/share/loop_view.h"

#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

using namespace platform;
using namespace show_feed;

namespace {

// The five-picture layout needs exactly this many pictures: three small ones above two large ones.
// It is both the cap on what a card shows and the count at which the second row appears.
constexpr size_t kMostCardPictures = 5;


std::shared_ptr<UILabel> label(const std::string& text, double fontSize, const UIColor& color, const CGRect& frame)
{
    auto made = UIView::make<UILabel>(frame);
    made->setText(text);
    made->setFont(UIFont::systemFontOfSize(fontSize));
    made->setTextColor(color);
    return made;
}


// A parent signed in: the header shows children's cards or the prompt.
bool isSignedInParent()
{
    // Each pointer is tested before the next is read, so an account without a profile or login
    // record counts as not signed in.
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->userProfile && account->userProfile->userType == 1 && account->loginInfo && account->loginInfo->isLogined;
}

}

// MARK: - PromptBabyShowView

std::shared_ptr<PromptBabyShowView> PromptBabyShowView::initWithPromptType(int64_t promptType, double width)
{
    // The object must already be owned by a shared_ptr when build() runs, because build() calls
    // shared_from_this(). The type is set first since it picks the icon and texts.
    auto prompt = std::make_shared<PromptBabyShowView>();
    prompt->m_promptType = promptType;
    prompt->build(width);
    return prompt;
}

void PromptBabyShowView::build(double width)
{
    setFrame(CGRect(0, 0, width, kHeight));
    setBackgroundColor(kGroupedBackground);
    const bool noShow = m_promptType == 1;
    // Half of what the icon leaves over goes on each side: at a width of 355 it starts at 152.5.
    auto icon = UIView::make<UIImageView>(CGRect((width - 50) / 2, 20, 50, 50));
    icon->setImage(appImageNamed(noShow ? "babyShowCamera" : "babyShowAdd"));
    addSubview(icon);
    auto title = label(noShow ? "您还没有发布露莫秀" : "您还没有添加孩子", 15, kText, CGRect(0, 80, width, 25));
    title->setTextAlignment(NSTextAlignment::Center);
    addSubview(title);
    auto subtitle = label(noShow ? "赶紧去发布吧" : "赶紧去添加吧", 13, kDimmed, CGRect(0, 105, width, 25));
    subtitle->setTextAlignment(NSTextAlignment::Center);
    addSubview(subtitle);
    // The tap closure belongs to this same view, so it gets a weak pointer rather than one that
    // would make the view own itself.
    std::weak_ptr<PromptBabyShowView> weak = std::static_pointer_cast<PromptBabyShowView>(shared_from_this());
    addTapAction(shared_from_this(), [weak] {
        if (auto prompt = weak.lock())
            prompt->tapAction();
    });
}

void PromptBabyShowView::tapAction()
{
    if (tapActionHandler)
        tapActionHandler();
}

// MARK: - SingleBabyShowView

double SingleBabyShowView::stripHeight(size_t pictureCount, double width)
{
    // The widths leave 3 between pictures in a strip of width - 6. At 375 the strip is 369: three
    // small ones take 3 * 121 + 2 * 3, and two large ones 2 * 183 + 3.
    const double small = (width - 12) / 3;
    const double large = (width - 9) / 2;
    const double smallHeight = small * 19 / 24;
    // At a width of 375 a small row is 121 * 19 / 24, about 95.8 high. Five pictures add a gap of
    // 2 and a large row of about 100.3, roughly 198.1 in all. A count of 0 gives the small row's
    // height too; the card replaces that with the prompt's height.
    return pictureCount < kMostCardPictures ? smallHeight : smallHeight + large * 194 / 354 + 2;
}

std::shared_ptr<SingleBabyShowView> SingleBabyShowView::initWithChildPicDTO(const std::shared_ptr<GenLuMoShowChildPictureDTO>& dto)
{
    auto card = std::make_shared<SingleBabyShowView>();
    // A null dto becomes an empty one, so m_dto is never null once the card is laid out and the
    // other methods read it unchecked.
    card->m_dto = dto ? dto : std::make_shared<GenLuMoShowChildPictureDTO>();
    card->setBackgroundColor(UIColor::whiteColor());
    card->setUserInteractionEnabled(true);
    card->configUIWithChildPicDTO();
    return card;
}

std::shared_ptr<UIImageView> SingleBabyShowView::childRecordImageView(const CGRect& frame, const std::string& picture)
{
    auto image = UIView::make<UIImageView>(frame);
    image->setContentMode(UIViewContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    // When no URL can be made from the picture, an empty string is passed along with the
    // placeholder image.
    UIImageViewExpandWebCache::setImageWithURLStr(image, MyHelper::createImageUrl(picture, 5).value_or(""), appImageNamed("placeholder"));
    return image;
}

// Works from the top down with a running height: the top row ends at 52, then come a gap of 10,
// the strip or prompt, and 10 below. A card without pictures is therefore 52 + 10 + 140 + 10 = 212
// high. Sizes come from the screen's width, not from the card's frame, which is set only at the
// end.
void SingleBabyShowView::configUIWithChildPicDTO()
{
    const double width = screenWidth();
    std::weak_ptr<SingleBabyShowView> weak = std::static_pointer_cast<SingleBabyShowView>(shared_from_this());

    auto top = UIView::make<UIView>(CGRect(10, 12, width - 20, 40));
    top->setTag(kTopRowTag);
    addTapAction(top, [weak] {
        if (auto card = weak.lock())
            card->tapAction(kTopRowTag);
    });
    // A corner radius of half the side turns the 40 by 40 picture into a circle; clipping makes
    // the image follow it.
    auto avatar = UIView::make<UIImageView>(CGRect(0, 0, 40, 40));
    avatar->layer().cornerRadius = 20;
    avatar->setClipsToBounds(true);
    UIImageViewExpandWebCache::setImageWithURLStr(avatar, MyHelper::createImageUrl(m_dto->childPicture, 4).value_or(""),
        appImageNamed("child_header_default"));
    top->addSubview(avatar);
    const std::string ageText = DateHelper::formaterAge(static_cast<double>(m_dto->childBirthday), 1);
    // A long name ends with "…" where the age begins rather than running
    // through it.
    const double ageLeft = width - 20 - MyHelper::textFrameWithString(ageText, static_cast<float>(width), 13).width;
    // The name starts at 45, right of the avatar, and stops 5 before the age. With a width of 375
    // and an age text 60 wide, the age begins at 295 and the name gets at most 245. The outer max
    // keeps the width from going negative when the age leaves no room.
    auto nameSize = MyHelper::textFrameWithString(m_dto->childName, static_cast<float>(width), 15);
    const double nameWidth = std::max(0.0, std::min(nameSize.width + 5, ageLeft - 5 - 45));
    top->addSubview(label(m_dto->childName, 15, kText, CGRect(45, 20 - (nameSize.height + 2) / 2, nameWidth, nameSize.height + 2)));
    auto age = label(ageText, 13, kText, CGRect(0, 10, width - 20, 20));
    age->setTextAlignment(NSTextAlignment::Right);
    top->addSubview(age);
    addSubview(top);
    double height = 52;

    // More than five pictures show their first five in the five-picture layout.
    const size_t count = std::min(m_dto->pictures.size(), kMostCardPictures);
    // These repeat the sums in stripHeight(), which sets the strip's height; change both together
    // or the pictures will no longer fit their strip.
    const double small = (width - 12) / 3;
    const double smallHeight = small * 19 / 24;
    const double large = (width - 9) / 2;
    const double largeHeight = large * 194 / 354;
    const double strip = stripHeight(count, width);
    auto stripView = UIView::make<UIView>(CGRect(3, height + 10, width - 6, strip));
    stripView->setTag(kStripTag);
    addSubview(stripView);
    // Without pictures the prompt takes the taps and they go to noRecordTapActionHandler, so the
    // strip gets no tap action of its own.
    if (count == 0) {
        auto prompt = PromptBabyShowView::initWithPromptType(1, width - 6);
        const int64_t childId = m_dto->childId;
        prompt->tapActionHandler = [weak, childId] {
            auto card = weak.lock();
            if (card && card->noRecordTapActionHandler)
                card->noRecordTapActionHandler(childId);
        };
        // The strip was made with a picture row's height and has to grow to the prompt's 140.
        stripView->setFrame(CGRect(3, height + 10, width - 6, PromptBabyShowView::kHeight));
        stripView->addSubview(prompt);
        height += 10 + PromptBabyShowView::kHeight;
    } else {
        addTapAction(stripView, [weak] {
            if (auto card = weak.lock())
                card->tapAction(kStripTag);
        });
        // The first three places are the same in both layouts. With five pictures, indexes 3 and 4
        // start again from the left in the lower row, 2 below the small one.
        for (size_t i = 0; i < count; ++i) {
            CGRect frame;
            if (count < kMostCardPictures)
                frame = CGRect(static_cast<double>(i) * (small + 3), 0, small, smallHeight);
            else if (i < 3)
                frame = CGRect(static_cast<double>(i) * (small + 3), 0, small, smallHeight);
            else
                frame = CGRect(static_cast<double>(i - 3) * (large + 3), smallHeight + 2, large, largeHeight);
            stripView->addSubview(childRecordImageView(frame, m_dto->pictures[i]));
        }
        height += strip + 10;
    }
    // m_height is what cardHeight() returns, and the header uses it to place the next card.
    m_height = height + 10;
    setFrame(CGRect(0, 0, width, m_height));
}

// The tag tells the listener which part was touched, the top row (10) or the strip (11); the
// child's id comes from the card's own record.
void SingleBabyShowView::tapAction(int64_t tag)
{
    if (headerTapActionHandler)
        headerTapActionHandler(tag, m_dto->childId);
}

// MARK: - BabyShowHeaderView

std::shared_ptr<BabyShowHeaderView> BabyShowHeaderView::initWithFrame(const CGRect& frame, Completion completion)
{
    // configUI() runs last because it needs a shared_ptr owner, the completion and the
    // first-layout flag. The completion is therefore called before this function returns, which is
    // why it receives the header as an argument.
    auto header = std::make_shared<BabyShowHeaderView>();
    header->setFrame(frame);
    header->setBackgroundColor(kGroupedBackground);
    header->m_completion = std::move(completion);
    header->m_needSetHeaderView = true;
    header->configUI();
    return header;
}

bool BabyShowHeaderView::haveChild()
{
    // Looks only at the account's list of children and not at the sign-in state, which configUI()
    // tests separately.
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && !account->children.empty();
}

void BabyShowHeaderView::removeAllSubviews()
{
    // Works on a copy, since removing a view changes the parent's own list during the loop.
    auto views = subviews();
    for (const auto& view : views)
        view->removeFromSuperview();
}

// Replaces the whole response and lays out at once. A null response is allowed: cards and banners
// are then left out, while the prompt to add a child can still appear.
void BabyShowHeaderView::refreshHeaderWithShowIndexResp(std::shared_ptr<GenLuMoShowIndexResponse> indexResp)
{
    m_indexResp = std::move(indexResp);
    removeAllSubviews();
    m_needSetHeaderView = false;
    configUI();
}

// Fetches one child's pictures again and swaps that card into the stored response. The view is
// emptied at once and stays so until the reply has been handled; headerHeight() keeps its old
// value and the completion isn't called in the meantime.
void BabyShowHeaderView::refreshHeaderWithChildId(int64_t childId)
{
    removeAllSubviews();
    m_needSetHeaderView = false;
    std::weak_ptr<BabyShowHeaderView> weak = std::static_pointer_cast<BabyShowHeaderView>(shared_from_this());
    LuMoShowResource::getLuMoShowChildPicture_rdWithChildId(childId, nullptr, [weak](bool, std::shared_ptr<GenLuMoShowChildPictureDTO> reply) {
        auto header = weak.lock();
        if (!header)
            return;
        auto cards = header->m_indexResp ? header->m_indexResp->childPictures : std::vector<std::shared_ptr<GenLuMoShowChildPictureDTO>> {};
        // The background block changes only its own copy of the card list; the header itself is
        // updated back on the main thread.
        dispatchAsyncGlobal([weak, cards, reply]() mutable {
            // With no reply the list goes on unchanged, and the header is still rebuilt from what
            // it had. A reply for a child who isn't in the list is not added.
            if (reply) {
                auto found = std::find_if(cards.begin(), cards.end(), [&](const auto& card) { return card && card->childId == reply->childId; });
                if (found != cards.end())
                    *found = reply;
            }
            dispatchAsyncMain([weak, cards] {
                auto header = weak.lock();
                if (!header)
                    return;
                if (header->m_indexResp) {
                    // A fresh response object is stored rather than the old one edited, so a
                    // caller still holding the pointer from tempIndexResp() keeps seeing the
                    // former cards.
                    auto merged = std::make_shared<GenLuMoShowIndexResponse>(*header->m_indexResp);
                    merged->childPictures = cards;
                    header->m_indexResp = merged;
                }
                header->removeAllSubviews();
                header->configUI();
            });
        });
    });
}

// Expects an empty view: it only adds subviews, so callers that lay out again must run
// removeAllSubviews() first.
void BabyShowHeaderView::configUI()
{
    const double width = screenWidth();
    double height = 0;
    const bool parent = isSignedInParent();
    std::weak_ptr<BabyShowHeaderView> weak = std::static_pointer_cast<BabyShowHeaderView>(shared_from_this());
    if (parent && haveChild()) {
        // A parent with children but no response yet gets neither cards nor prompt, and the header
        // is just 10 high.
        if (m_indexResp) {
            for (const auto& dto : m_indexResp->childPictures) {
                if (!dto)
                    continue;
                auto card = SingleBabyShowView::initWithChildPicDTO(dto);
                // The card has laid itself out at the origin; this only moves it, 10 below
                // whatever came before. A card of 212 thus advances the height by 222.
                card->setFrame(CGRect(0, height + 10, width, card->cardHeight()));
                card->headerTapActionHandler = [weak](int64_t tag, int64_t childId) {
                    auto header = weak.lock();
                    if (header && header->headerTapActionHandler)
                        header->headerTapActionHandler(tag, childId);
                };
                card->noRecordTapActionHandler = [weak](int64_t childId) {
                    // The current child is switched before the handler runs, so whatever the
                    // handler opens already finds the child whose prompt was tapped.
                    AccountInfo::changeCurrentChildWithChildId(childId);
                    auto header = weak.lock();
                    if (header && header->promptTapActionHandler)
                        header->promptTapActionHandler(1);
                };
                addSubview(card);
                height += card->cardHeight() + 10;
            }
        }
    } else if (parent) {
        auto prompt = PromptBabyShowView::initWithPromptType(2, width - 20);
        // The width must equal the one given to initWithPromptType(), because the prompt's
        // contents were centred for it.
        prompt->setFrame(CGRect(10, 0, width - 20, PromptBabyShowView::kHeight));
        prompt->tapActionHandler = [weak] {
            auto header = weak.lock();
            if (header && header->promptTapActionHandler)
                header->promptTapActionHandler(2);
        };
        addSubview(prompt);
        height += PromptBabyShowView::kHeight + 10;
    }
    height += 10;
    const bool banners = m_indexResp && !m_indexResp->loopPictures.empty();
    if (banners) {
        std::vector<std::string> urls;
        std::vector<std::string> locations;
        // A null banner still adds an empty string to both lists, keeping each image and its
        // location at the same index.
        for (const auto& banner : m_indexResp->loopPictures) {
            urls.push_back(banner ? banner->imageUrl : "");
            locations.push_back(banner ? banner->location : "");
        }
        auto loop = LoopView::create(CGRect(0, height, width, 100), urls, locations, [weak](const UIViewControllerPtr& screen) {
            auto header = weak.lock();
            if (screen && header && header->loopViewHandler)
                header->loopViewHandler(screen);
        });
        addSubview(loop);
        height += 100;
    }
    height += 10;
    // Takes back the margin meant for banners, and without a signed-in parent the one above them
    // too. A visitor without banners ends at 0, and with them at 10 + 100 + 10 = 120; the
    // add-child prompt alone gives 150 + 10 = 160.
    if (!banners) {
        height -= 10;
        if (!parent)
            height -= 10;
    }
    m_headerHeight = height;
    // Keeps the origin but replaces the size, so the width and height passed to initWithFrame()
    // don't last beyond the first layout.
    setFrame(CGRect(frame().minX(), frame().minY(), width, height));
    // Comes after the frame and m_headerHeight are set, so the completion can read either from the
    // header.
    if (m_completion)
        m_completion(*this, m_needSetHeaderView, height);
}

}
