#pragma once

// The one audio picture-book player of the process: a view laid over every
// screen (found in the key window by its tag) and the owner of the stream.
// Screens of every area reach it only through the class operations below.
// Main thread only.

#include "app/common/media/audio_book_stream.h"

#include "platform/foundation/timer.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/image.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct PictureBook;

inline constexpr const char* kRemoteControlPlayTapped = "kRemoteControlPlayTapped";
inline constexpr const char* kRemoteControlPauseTapped = "kRemoteControlPauseTapped";
inline constexpr const char* kRemoteControlNextTapped = "kRemoteControlNextTapped";
inline constexpr const char* kRemoteControlPreviousTapped = "kRemoteControlPreviousTapped";
// Set to 1 on an ended interruption the system says playback may resume
// after (the should-resume option).
inline constexpr const char* kAudioSessionInterruptionShouldResumeKey = "AVAudioSessionInterruptionOptionKey";

// The bar: cover, title, subtitle, list (tag 3), play and pause (1), next (2)
// and the progress line.
class LumoAudioToolBar : public platform::UIView {
public:
    LumoAudioToolBar();
    std::string className() const override { return "LumoAudioToolBar"; }

    std::function<void(std::int64_t tag)> audioButtonHandler;
    std::function<void()> audioToolBarHandler;

    // Nothing when given nothing.
    void setAudioPictrureBook(const std::shared_ptr<PictureBook>& book);
    void refreshPlayOrPauseBtnState(bool playing);
    void setAudioDuration(const std::string& duration);
    // YES: the subtitle shows the duration; NO: the book's publisher.
    void setRecoverAuthorLabel(bool showDuration);
    void setProgress(double progress);

    const std::shared_ptr<PictureBook>& audioPictrureBook() const { return m_book; }
    const std::shared_ptr<platform::UIImageView>& bookCover() const { return m_bookCover; }
    const std::shared_ptr<platform::UILabel>& bookTitle() const { return m_bookTitle; }
    const std::shared_ptr<platform::UILabel>& bookAuthor() const { return m_bookAuthor; }
    const std::shared_ptr<platform::UIButton>& playAndPauseButton() const { return m_playAndPauseButton; }
    const std::shared_ptr<platform::UIProgressView>& progressView() const { return m_progressView; }

private:
    std::shared_ptr<platform::UIButton> makeButton(std::int64_t tag, const char* image, const char* identifier);

    std::shared_ptr<PictureBook> m_book;
    std::string m_audioDuration;
    std::shared_ptr<platform::UIImageView> m_bookCover;
    std::shared_ptr<platform::UILabel> m_bookTitle;
    std::shared_ptr<platform::UILabel> m_bookAuthor;
    std::shared_ptr<platform::UIButton> m_menuButton;
    std::shared_ptr<platform::UIButton> m_playAndPauseButton;
    std::shared_ptr<platform::UIButton> m_nextButton;
    std::shared_ptr<platform::UIProgressView> m_progressView;
};

// A row of the list: the playing mark, the title and the play mark.
class AudioBookCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "audioBookCell";

    AudioBookCell();
    std::string className() const override { return "AudioBookCell"; }
    static std::shared_ptr<AudioBookCell> cellWithTableView(platform::UITableView& tableView);

    // Nothing when given nothing.
    void setAudioPictureBook(const std::shared_ptr<PictureBook>& book);
    const std::shared_ptr<PictureBook>& audioPictureBook() const { return m_book; }
    const std::shared_ptr<platform::UILabel>& bookTitle() const { return m_bookTitle; }
    const std::shared_ptr<platform::UIImageView>& playImage() const { return m_playImage; }
    const std::shared_ptr<platform::UIImageView>& playListImage() const { return m_playListImage; }

private:
    std::shared_ptr<PictureBook> m_book;
    std::shared_ptr<platform::UIImageView> m_playImage;
    std::shared_ptr<platform::UILabel> m_bookTitle;
    std::shared_ptr<platform::UIImageView> m_playListImage;
};

// The list panel: a title with the count, a close button and the books,
// with a load-more footer.
class LumoAudioListView : public platform::UIView,
                          public platform::UITableViewDataSource,
                          public platform::UITableViewDelegate {
public:
    LumoAudioListView();
    std::string className() const override { return "LumoAudioListView"; }
    // Makes this panel its table's data source and delegate (after it is
    // held by a shared pointer).
    void attachTable();

    std::function<void(const std::shared_ptr<PictureBook>&)> selectAudioHandler;
    std::function<void()> loadMoreDataHandler;
    std::function<void()> closeBtnHandler;

    std::vector<std::shared_ptr<PictureBook>> listDataSource;

    void refreshTitle(const std::string& title);
    void reloadTable();
    void resetListViewContentOffsetZero();
    // Ends the load-more footer's loading state.
    void endRefresh();
    // The footer reached the end: asks for the next page.
    void loadMoreData();
    void closeBtnAction();
    // A row chosen; rows past the list are ignored.
    void selectRow(std::size_t row);

    void setFrame(const platform::CGRect& frame) override;

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    bool isLoadingMore() const { return m_loadingMore; }
    // The titles of the rows as shown, the playing one marked "▶ ".
    const std::vector<std::string>& rowTexts() const { return m_rowTexts; }

    std::int64_t tableViewNumberOfRowsInSection(platform::UITableView&, std::int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
        const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;

private:
    std::shared_ptr<platform::UIView> m_header;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIButton> m_closeBtn;
    std::shared_ptr<platform::UIView> m_line;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::RefreshFooter> m_footer;
    std::vector<std::string> m_rowTexts;
    bool m_loadingMore { false };
};

class LumoAudioBookListView : public platform::UIView {
public:
    static constexpr std::int64_t kPlayerTag = 12345;
    static constexpr std::int64_t kTypeBar = 12345;
    static constexpr std::int64_t kTypeTogether = 12346;
    static constexpr std::int64_t kTabBarAudioButtonTag = 3456789;

    LumoAudioBookListView();
    ~LumoAudioBookListView() override;
    std::string className() const override { return "LumoAudioBookListView"; }

    // --- Class operations, for any screen --------------------------------
    static std::shared_ptr<LumoAudioBookListView> sharedInstance();
    static std::shared_ptr<LumoAudioBookListView> getAudioBookListView();
    static void showAudioBookListView();
    static void showAudioBookListViewWithAudioListViewTypeTogether();
    static void dismissAudioBookListView();
    static void pauseCurrentAudio();
    static void resumeCurrentAudio();
    static void playCurrentAudio();
    static void stopCurrentAudio();
    static AudioBookStream& getBookAudioStream();
    static std::int64_t getCurrentAudioSteamState();
    static void logoffCleanMsg();
    static void initAudioData();
    // Drops the player (tests).
    static void resetForTesting();

    // --- For other screens --------------------------------------------------
    void playAppointAudioBook(const std::shared_ptr<PictureBook>& book);
    void changeAudioBookWithPicBook(const std::shared_ptr<PictureBook>& book);
    // 1 playing, 2 paused, 3 stopped.
    int getCurrentAudioState() const;

    // --- The player's own views -------------------------------------------
    void playOrPause();
    void next();
    void previous();
    void showList();
    void selectListView(const std::shared_ptr<PictureBook>& book);
    void loadDataWithMore(bool more);
    void showInWindow();
    void showInWindowWithAudioListViewTypeTogether();
    void showAnimation();
    void dismissAnimation();
    void jumpPictureBookVC();

    const std::shared_ptr<PictureBook>& selectPictureBook() const { return m_selectPictureBook; }
    const std::vector<std::shared_ptr<PictureBook>>& audioArrays() const { return m_audioArrays; }
    bool needResume() const { return m_needResume; }
    bool isPlayingNow() const { return m_isPlayingNow; }
    std::int64_t audioListViewType() const { return m_audioListViewType; }
    bool hasProgressTimer() const { return m_timer != nullptr; }
    const std::shared_ptr<LumoAudioToolBar>& audioToolBar() const { return m_audioToolBar; }
    const std::shared_ptr<LumoAudioListView>& listView() const { return m_listView; }
    const std::shared_ptr<platform::UIControl>& controlDismiss() const { return m_controlDismiss; }

private:
    void configUI();
    void playFromUrl(const std::shared_ptr<PictureBook>& book);
    void notCanPlayJumpWebView();
    void audioStateChanged(std::int64_t code);
    void updateListViewState();
    void markSelectedInList();
    void updateToolBarAndList();
    void refreshListTitle();
    void updateAudioToolBarState();
    void setRemoteControlPlayingAudioInfo();
    void pauseMpMediaPlayProgress();
    void stopMpMediaPlayProgress();
    void addCurrentTimer();
    void removeCurrentTimer();
    void onRemoteControlNotification(const std::string& name);
    void handleAudioSessionInterruption(int state, bool shouldResume);
    void routeChanged(int reason);
    void observeSystem();
    static std::shared_ptr<platform::UIWindow> overlayWindow();
    static std::shared_ptr<platform::UIViewController> getCurrentVisibleViewController();

    std::unique_ptr<AudioBookStream> m_audioStream;
    std::int64_t m_audioSteamSate { 0 };
    bool m_isPlayingNow { false };
    bool m_needResume { false };
    bool m_needReloadData { false };
    std::shared_ptr<PictureBook> m_selectPictureBook;
    std::vector<std::shared_ptr<PictureBook>> m_audioArrays;
    std::shared_ptr<platform::Timer> m_timer;
    std::shared_ptr<LumoAudioToolBar> m_audioToolBar;
    std::shared_ptr<LumoAudioListView> m_listView;
    std::shared_ptr<platform::UIControl> m_controlDismiss;
    std::int64_t m_audioListViewType { 0 };
};

// The dashboard's tab-bar audio button.
class LumoAudioButton : public platform::UIControl {
public:
    explicit LumoAudioButton(const platform::CGRect& frame);
    std::string className() const override { return "LumoAudioButton"; }

    std::function<void()> lumoAudioMenuOpenBlock;

    void playButtonClick();
    // Adds the button to the key window unless one with its tag is there.
    void showInWindow();
    // For the account with the audio tab: the dashboard's button shows the
    // pause picture while a book plays, else the play picture.
    static void refreshAudioBtnState(bool playing);

    const std::shared_ptr<platform::UIImageView>& playImageView() const { return m_playImageView; }

private:
    std::shared_ptr<platform::UIImageView> m_playImageView;
};

}
