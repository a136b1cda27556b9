#pragma once

// The tabs of the book detail: "电子绘本" (the scanned pages at the screen's
// width, each with its page number) and "心得" (a write bar, the hot and the
// latest reading experiences, each with its writer, like button, text,
// pictures and, for the writer, "删除"). Main thread only.

#include "core/model/picture_book_records.h"

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/web_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// One scanned page, laid out at the screen's width and the page's own
// proportions once its picture is known (320 high before).
class ElectronicBookCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "electronicBookCell";
    static constexpr double kDefaultHeight = 320;
    ElectronicBookCell();

    void setImageUrl(const std::string& url);
    void setPageIndex(int64_t index, int64_t allPages);
    const std::string& imageUrl() const { return m_imageUrl; }
    const std::shared_ptr<platform::UIImageView>& previewImageView() const { return m_preview; }
    const std::shared_ptr<platform::UILabel>& pageLabel() const { return m_pageLabel; }
    // Told once a page's picture has arrived, so the table can size the row.
    std::function<void(const std::string& url)> onImageLoaded;
    std::string className() const override { return "ElectronicBookCell"; }

private:
    void fit(const platform::UIImagePtr& image);

    std::string m_imageUrl;
    std::shared_ptr<platform::UIImageView> m_preview;
    std::shared_ptr<platform::UILabel> m_pageLabel;
};

class BookElectronicTableView : public platform::UITableView,
                                public platform::UITableViewDataSource,
                                public platform::UITableViewDelegate {
public:
    static constexpr const char* kEmptyText = "没有电子绘本";
    static std::shared_ptr<BookElectronicTableView> make();
    BookElectronicTableView();

    std::vector<std::shared_ptr<PictureBookImagesDTO>> dataSourceArray;
    std::function<void(int64_t row)> didElectronicTbSelectedRowHandler;
    void reloadElectronicTB() { reloadData(); }
    // The address a page's picture loads from.
    static std::string pageAddress(const PictureBookImagesDTO& page);
    // The height of a page's row: its cached picture's height at the
    // screen's width, else 320; 200 past the list.
    double heightForRow(int64_t row) const;
    // A page's picture has arrived: the rows on screen take their heights.
    void updateCellImageData(const std::string& url);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, int64_t) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    std::string className() const override { return "BookElectronicTableView"; }
};

// The lesson plan ("绘本教案", display mode 1 only): the book's lesson page
// grown to its full height as the table's header, so the tab scrolls it as a
// whole. Only http(s) pages of the service's own hosts are loaded, the first
// page and every page it goes on to.
class BookTeacherTableView : public platform::UITableView, public platform::UIWebViewDelegate {
public:
    static std::shared_ptr<BookTeacherTableView> make();
    BookTeacherTableView();

    const std::string& techerUrl() const { return m_techerUrl; }
    // Keeps the address; a request is built only for a page of the service.
    void setTecherUrl(const std::string& url);
    const std::optional<platform::NSURLRequest>& request() const { return m_request; }
    // The page view, made on first use.
    const std::shared_ptr<platform::UIWebView>& webView();
    // Loads the request when there is one, then reloads the table.
    void reloadTeacherTB();

    bool webViewShouldStartLoadWithRequest(platform::UIWebView&, const platform::NSURLRequest&,
                                           platform::UIWebViewNavigationType) override;
    void webViewDidFinishLoad(platform::UIWebView& web) override;
    void webViewDidFailLoadWithError(platform::UIWebView&, const platform::NSError&) override;
    std::string className() const override { return "BookTeacherTableView"; }

private:
    std::string m_techerUrl;
    std::optional<platform::NSURLRequest> m_request;
    std::shared_ptr<platform::UIWebView> m_webView;
};

// Where each part of an experience row goes, and the row's height.
class BookCommentCellFrame {
public:
    explicit BookCommentCellFrame(std::shared_ptr<PictureBookReply> reply);

    const std::shared_ptr<PictureBookReply>& bookComment() const { return m_reply; }
    // Recomputes every rectangle (after a like changes the count's width).
    void layout();
    // The like count as the button measures it: "0" for none, "%.1f万" above
    // 9999.
    static std::string likeText(int64_t likeCount);
    std::vector<std::string> pictures() const;
    bool isOwn() const { return m_own; }

    platform::CGRect userHeaderF, userNameF, timeLabelF, hotImageViewF, likeBtnF, contentLabelF, deleteBtnF;
    platform::CGRect imageViewF[3];
    double cellHeight { 0 };

private:
    std::shared_ptr<PictureBookReply> m_reply;
    bool m_own { false };
};

class BookCommentViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "bookCommentView";
    BookCommentViewCell();

    void setBookCommentCellFrame(std::shared_ptr<BookCommentCellFrame> frame, bool hot, bool liked);
    const std::shared_ptr<BookCommentCellFrame>& bookCommentCellFrame() const { return m_frame; }

    std::function<void(int64_t userId)> bookCommentClickUserLogoBlock;
    std::function<void(int64_t rid)> bookCommentDeleteBlock;
    std::function<void(int64_t slot, const std::shared_ptr<PictureBookReply>&)> bookCommentLookPictureBlock;
    std::function<void(const std::shared_ptr<BookCommentCellFrame>&)> likeBlock;

    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_like; }
    const std::shared_ptr<platform::UIButton>& deleteButton() const { return m_delete; }
    std::string className() const override { return "BookCommentViewCell"; }

private:
    std::shared_ptr<BookCommentCellFrame> m_frame;
    std::shared_ptr<platform::UIImageView> m_userLogo;
    std::shared_ptr<platform::UIImageView> m_hot;
    std::shared_ptr<platform::UILabel> m_name;
    std::shared_ptr<platform::UILabel> m_time;
    std::shared_ptr<platform::UIButton> m_like;
    std::shared_ptr<platform::UILabel> m_content;
    std::shared_ptr<platform::UIImageView> m_pictures[3];
    std::shared_ptr<platform::UIButton> m_delete;
};

class BookCommentTableView : public platform::UITableView,
                             public platform::UITableViewDataSource,
                             public platform::UITableViewDelegate {
public:
    static constexpr const char* kEmptyText = "绘本如此精彩，我要留下心得";
    static std::shared_ptr<BookCommentTableView> make();
    BookCommentTableView();

    std::shared_ptr<PictureBook> pictureBook;
    std::vector<std::shared_ptr<BookCommentCellFrame>> hotcommentArray;
    std::vector<std::shared_ptr<BookCommentCellFrame>> bookCommentArray;
    std::function<void(int64_t userId)> didCommentTbLookUserProCardHandler;
    std::function<void()> didPublishCommentHandler;
    std::function<void(int64_t slot, const std::vector<std::string>& pictures)> didCommentTbSelectedRowHandler;
    std::function<void(int64_t rid)> didDeleteCommentHandler;

    void reloadCommentTB();
    // Likes the experience once while this list shows it.
    void likeReply(const std::shared_ptr<BookCommentCellFrame>& frame);
    bool isLiked(int64_t rid) const;

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 3; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::string className() const override { return "BookCommentTableView"; }

private:
    const std::vector<std::shared_ptr<BookCommentCellFrame>>* listOf(int64_t section) const;

    std::vector<int64_t> m_liked;
    std::vector<int64_t> m_liking;
};

}
