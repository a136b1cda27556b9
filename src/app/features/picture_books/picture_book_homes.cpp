#include "app/features/picture_books/picture_book_homes.h"

#include "app/features/picture_books/ui_names.h"

#include "app/features/picture_books/books_list_view_controller.h"
#include "app/features/picture_books/members_books_view_controller.h"
#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/read_books_view_controllers.h"

#include "app/common/media/audio_book_player.h"

#include "service/cloud_manager.h"

#include "app/common/web/web_address.h"

#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/simple_class_model.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/navigation_controller.h"

#include <nlohmann/json.hpp>

namespace sprout {

using namespace picture_books;

std::optional<int64_t> idValue(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

namespace {

// "消息" on the right of the bar, opening the picture-book messages.
template <typename Home>
void addMessageButton(Home& home)
{
    std::weak_ptr<Home> weak = std::static_pointer_cast<Home>(home.shared_from_this());
    auto item = UIBarButtonItem::withTitle("消息", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->bookMessageClick();
    });
    home.navigationItem().setRightBarButtonItem(item);
}

}

// MARK: - ParentsBookMangerViewController

void ParentsBookMangerViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "childId") {
        if (auto id = idValue(value))
            m_childId = *id;
        return;
    }
    YompSegmentedPager::setValue(key, value);
}

void ParentsBookMangerViewController::viewDidLoad()
{
    YompSegmentedPager::viewDidLoad();
    if (unreadPictureBookMessageCount() > 0)
        CloudManager::sharedInstance().clearClassGroupBookMenuTipCount(12);
    addMessageButton(*this);
    setTitle("绘本阅读");
    auto self = std::static_pointer_cast<YompSegmentedPager>(shared_from_this());

    auto mine = std::make_shared<MyReadBooksViewController>();
    mine->childId = m_childId;
    mine->segmentedPager = self;
    mine->setTitle(MyReadBooksViewController::kTitle);

    auto others = std::make_shared<OtherReadBooksViewController>();
    auto account = CloudManager::sharedInstance().currentAccount();
    others->schoolId = account ? account->getChildSchoolId(m_childId) : 0;
    others->segmentedPager = self;
    others->setTitle(OtherReadBooksViewController::kTitle);

    auto books = std::make_shared<BooksListViewController>();
    books->segmentedPager = self;
    books->setTitle(BooksListViewController::kTitle);

    pages() = { mine, others, books };
}

void ParentsBookMangerViewController::viewDidAppear(bool animated)
{
    YompSegmentedPager::viewDidAppear(animated);
    LumoAudioBookListView::showAudioBookListView();
}

void ParentsBookMangerViewController::bookMessageClick() { pushBookMessages(*this); }

// MARK: - TeacherBooksMangerViewController

void TeacherBooksMangerViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "classId") {
        if (auto id = idValue(value))
            m_classId = *id;
        return;
    }
    YompSegmentedPager::setValue(key, value);
}

void TeacherBooksMangerViewController::viewDidLoad()
{
    YompSegmentedPager::viewDidLoad();
    addMessageButton(*this);
    if (unreadPictureBookMessageCount() > 0)
        CloudManager::sharedInstance().resetClassGroupHeaderBookBadge();
    view()->setBackgroundColor(UIColor::whiteColor());
    setTitle("绘本阅读");
    auto self = std::static_pointer_cast<YompSegmentedPager>(shared_from_this());

    auto desk = std::make_shared<MembersBooksViewController>();
    desk->classId = m_classId;
    desk->segmentedPager = self;
    desk->setTitle(MembersBooksViewController::kTitle);

    auto others = std::make_shared<OtherReadBooksViewController>();
    auto current = SimpleClassModel::getCurrentSimpleClass();
    others->schoolId = current ? current->schoolId : 0;
    others->segmentedPager = self;
    others->setTitle(OtherReadBooksViewController::kTitle);

    auto books = std::make_shared<BooksListViewController>();
    books->segmentedPager = self;
    books->opensLessonPlan = true;
    books->setTitle(BooksListViewController::kTitle);

    pages() = { desk, others, books };
}

void TeacherBooksMangerViewController::viewDidAppear(bool animated)
{
    YompSegmentedPager::viewDidAppear(animated);
    LumoAudioBookListView::showAudioBookListView();
}

void TeacherBooksMangerViewController::bookMessageClick() { pushBookMessages(*this); }

void TeacherBooksMangerViewController::teacherBarItemClick()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto address = webHostAddressWithPath("/xieyi/book_teacher.html");
    if (address)
        navigation->pushViewController(ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", *address } }), true);
}

}
