/*
 * Runs a floating audio-book player: a bar at the bottom of the window, a list panel that slides
 * up and a tab-bar button that mirrors playback. Commands from taps, remote control and audio
 * session events reach one AudioBookStream, whose state changes return through audioStateChanged,
 * where timer, now-playing info, bar and button are brought into line. Books travel from
 * LumoAudioDataManager into m_audioArrays and on to the panel as shared pointers, so an isPlaying
 * mark shows in each copy. A shared_ptr must own the player before configUI, since its callbacks
 * capture weak pointers.
 */
#include "app/common/media/audio_book_player.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_data_manager.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/picture_book_records.h"

#include "service/cloud_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/audio_session.h"
#include "platform/media/now_playing.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

#include <cstdio>

namespace sprout {

namespace {

// Kept outside sharedInstance so that resetForTesting and logoffCleanMsg can look at the player
// without making one.
std::shared_ptr<LumoAudioBookListView> s_audioBookPlayer;

CGRect audioBookScreenBounds() { return platform::UIScreen::mainScreen().bounds(); }

std::string audioBookTwoDigits(const char* format, std::uint32_t a, std::uint32_t b)
{
    // The format must take exactly two unsigned values: "%02u : %02u" with 3 and 7 gives "03 :
    // 07". Longer results are cut to fit the buffer.
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Lock-screen and headset buttons reach the player as notifications, like
// the application's remote-control category posts them.
void audioBookObserveRemoteControl()
{
    // The handler captures nothing and just posts a name, so it does not depend on a player being
    // alive; observeSystem connects the player to these names.
    platform::RemoteControlEvents::shared().onRemoteControlEvent = [](platform::UIEventSubtype subtype) {
        const char* name = nullptr;
        switch (subtype) {
        case platform::UIEventSubtype::RemoteControlPlay: name = kRemoteControlPlayTapped; break;
        case platform::UIEventSubtype::RemoteControlPause: name = kRemoteControlPauseTapped; break;
        case platform::UIEventSubtype::RemoteControlNextTrack: name = kRemoteControlNextTapped; break;
        case platform::UIEventSubtype::RemoteControlPreviousTrack: name = kRemoteControlPreviousTapped; break;
        default: return;
        }
        platform::NotificationCenter::defaultCenter().postNotificationName(name);
    };
}

}

// --- Bar ---------------------------------------------------------------------

LumoAudioToolBar::LumoAudioToolBar()
{
    // The layout is computed once from the screen width at construction; later frame changes do
    // not recompute the positions set here.
    double width = audioBookScreenBounds().size.width;
    setBackgroundColor(UIColor::whiteColor());
    m_bookCover = std::make_shared<platform::UIImageView>(CGRect(8, 4, 40, 40));
    m_bookCover->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_bookCover->setClipsToBounds(true);
    addSubview(m_bookCover);
    // The whole bar takes taps: it opens the selected book's page.
    addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([this](platform::UITapGestureRecognizer&) {
        if (audioToolBarHandler)
            audioToolBarHandler();
    }));
    double textWidth = width - 119.3878 - 48;
    m_bookTitle = std::make_shared<platform::UILabel>(CGRect(53, 2, textWidth, 20));
    m_bookTitle->setFont(UIFont::systemFontOfSize(14));
    m_bookTitle->setTextColor(UIColor::white(0, 0.8));
    addSubview(m_bookTitle);
    m_bookAuthor = std::make_shared<platform::UILabel>(CGRect(53, 24, textWidth, 15));
    m_bookAuthor->setFont(UIFont::systemFontOfSize(12));
    m_bookAuthor->setTextColor(UIColor::white(0, 0.8));
    addSubview(m_bookAuthor);
    // The tags are a contract with the audioButtonHandler set in configUI: 1 plays or pauses, 2
    // goes to the next book, 3 opens the list. A changed tag must be changed there too.
    m_menuButton = makeButton(3, "toolbar_list_h", "audioListButton");
    m_menuButton->setFrame(CGRect(width - 119.3878, 2, 39.7959, 45));
    m_playAndPauseButton = makeButton(1, "toolbar_play_h", "audioPlayButton");
    // Buttons are 39.7959 wide with a gap of 1. On a 320-point screen they start at 200.6122,
    // 241.4081 and 282.204.
    m_playAndPauseButton->setFrame(CGRect(width - 119.3878 + 39.7959 + 1, 2, 39.7959, 45));
    m_playAndPauseButton->setBackgroundColor(UIColor::whiteColor());
    m_nextButton = makeButton(2, "toolbar_next_h", "audioNextButton");
    m_nextButton->setFrame(CGRect(width - 119.3878 + 2 * (39.7959 + 1), 2, 39.7959, 45));
    auto line = std::make_shared<platform::UIView>(CGRect(0, 0, width, 0.6));
    line->setBackgroundColor(UIColor::rgb(208, 208, 208));
    addSubview(line);
    m_progressView = std::make_shared<platform::UIProgressView>();
    m_progressView->setFrame(CGRect(0, 46, width, 3));
    m_progressView->setProgressTintColor(kAccentColor);
    m_progressView->setTrackTintColor(UIColor::whiteColor());
    addSubview(m_progressView);
    setAccessibilityIdentifier("audioToolBar");
}

std::shared_ptr<platform::UIButton> LumoAudioToolBar::makeButton(std::int64_t tag, const char* image, const char* identifier)
{
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setTag(tag);
    button->setImage(appImageNamed(image), platform::UIControlStateNormal);
    button->setAccessibilityIdentifier(identifier);
    button->addTarget(
        [this, tag](platform::UIControl&) {
            // The handler is looked up at the tap, because it is assigned after the bar has been
            // built.
            if (audioButtonHandler)
                audioButtonHandler(tag);
        },
        platform::UIControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void LumoAudioToolBar::setAudioPictrureBook(const std::shared_ptr<PictureBook>& book)
{
    if (!book)
        return;
    m_book = book;
    m_bookTitle->setText(book->title);
    // This label is shared with the duration, so setting a book brings the publisher back even
    // during playback, until the next state change runs setRecoverAuthorLabel.
    m_bookAuthor->setText(book->publisher);
    UIImageViewExpandWebCache::setImageWithURL(m_bookCover, MyHelper::createImageUrl(book->cover, 4),
        appImageNamed("childshow_placeholder"));
}

void LumoAudioToolBar::refreshPlayOrPauseBtnState(bool playing)
{
    m_playAndPauseButton->setSelected(playing);
    m_playAndPauseButton->setImage(appImageNamed(playing ? "toolbar_pause_h" : "toolbar_play_h"),
        platform::UIControlStateNormal);
}

void LumoAudioToolBar::setAudioDuration(const std::string& duration)
{
    // Remembered as well as shown, so setRecoverAuthorLabel can bring the duration back after a
    // pause has put the publisher there.
    m_audioDuration = duration;
    m_bookAuthor->setText(duration);
}

void LumoAudioToolBar::setRecoverAuthorLabel(bool showDuration)
{
    m_bookAuthor->setText(showDuration ? m_audioDuration : (m_book ? m_book->publisher : std::string()));
}

void LumoAudioToolBar::setProgress(double progress) { m_progressView->setProgress(progress); }

// --- List row -------------------------------------------------------------------

AudioBookCell::AudioBookCell()
    : UITableViewCell(platform::UITableViewCellStyle::Default, kReuseIdentifier)
{
    double width = audioBookScreenBounds().size.width;
    m_playImage = std::make_shared<platform::UIImageView>(CGRect(13, 15, 20, 20));
    m_playImage->setImage(appImageNamed("cm2_icn_volume"));
    m_bookTitle = std::make_shared<platform::UILabel>(CGRect(35, 12, width - 75, 25));
    m_bookTitle->setFont(UIFont::systemFontOfSize(15));
    m_bookTitle->setTextColor(UIColor::white(0, 0.8));
    m_playListImage = std::make_shared<platform::UIImageView>(CGRect(width - 35, 10, 35, 35));
    m_playListImage->setImage(appImageNamed("playlist_btn_play"));
    contentView()->addSubview(m_playImage);
    contentView()->addSubview(m_bookTitle);
    contentView()->addSubview(m_playListImage);
}

std::shared_ptr<AudioBookCell> AudioBookCell::cellWithTableView(platform::UITableView& tableView)
{
    // A recycled row still carries the look of its former book; setAudioPictureBook therefore has
    // to set the icons, colour and frame for both states.
    if (auto reused = std::dynamic_pointer_cast<AudioBookCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return std::make_shared<AudioBookCell>();
}

void AudioBookCell::setAudioPictureBook(const std::shared_ptr<PictureBook>& book)
{
    if (!book)
        return;
    m_book = book;
    double width = audioBookScreenBounds().size.width;
    m_bookTitle->setText(book->title);
    m_playImage->setHidden(!book->isPlaying);
    m_playListImage->setHidden(book->isPlaying);
    // The playing row makes room for the volume icon on the left; the other row starts further
    // left. The right edge stays put: on a 320-point screen 35 + 245 and 13 + 267 both end at 280.
    if (book->isPlaying) {
        m_bookTitle->setTextColor(kAccentColor);
        m_bookTitle->setFrame(CGRect(35, 12, width - 75, 25));
    } else {
        m_bookTitle->setTextColor(UIColor::white(0, 0.8));
        m_bookTitle->setFrame(CGRect(13, 12, width - 53, 25));
    }
}

// --- List panel ----------------------------------------------------------------

LumoAudioListView::LumoAudioListView()
{
    double width = audioBookScreenBounds().size.width;
    setBackgroundColor(UIColor::whiteColor());
    m_header = std::make_shared<platform::UIView>(CGRect(0, 0, width, 50));
    m_header->setBackgroundColor(UIColor::whiteColor());
    addSubview(m_header);
    m_titleLabel = std::make_shared<platform::UILabel>(CGRect(80, 0, width - 160, 50));
    m_titleLabel->setFont(UIFont::systemFontOfSize(15));
    m_titleLabel->setTextColor(kDarkTextColor);
    m_titleLabel->setTextAlignment(platform::NSTextAlignment::Center);
    m_header->addSubview(m_titleLabel);
    m_closeBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_closeBtn->setFrame(CGRect(width - 50, 0, 50, 50));
    m_closeBtn->setTitle("关闭", platform::UIControlStateNormal);
    m_closeBtn->setTitleColor(UIColor { 0.644, 0.687, 0.708, 1 }, platform::UIControlStateNormal);
    m_closeBtn->setTitleFont(UIFont::systemFontOfSize(14));
    m_closeBtn->addTarget([this](platform::UIControl&) { closeBtnAction(); }, platform::UIControlEventTouchUpInside);
    m_header->addSubview(m_closeBtn);
    m_line = std::make_shared<platform::UIView>(CGRect(0, 49, width, 0.6));
    m_line->setBackgroundColor(UIColor::rgb(208, 208, 208));
    addSubview(m_line);
    // The height is 0 until setFrame gives the table what the 50-point header leaves over.
    m_tableView = std::make_shared<platform::UITableView>(CGRect(0, 50, width, 0), platform::UITableViewStyle::Plain);
    m_tableView->setBackgroundColor(UIColor::whiteColor());
    m_tableView->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::SingleLine);
    // An empty footer keeps the table from drawing separator lines below the last book.
    m_tableView->setTableFooterView(std::make_shared<platform::UIView>());
    m_tableView->setRowHeight(50);
    addSubview(m_tableView);
}

void LumoAudioListView::attachTable()
{
    // shared_from_this needs an owner, so this cannot move into the constructor; configUI calls it
    // right after make_shared.
    auto self = std::static_pointer_cast<LumoAudioListView>(shared_from_this());
    m_tableView->setDataSource(std::shared_ptr<platform::UITableViewDataSource>(self, self.get()));
    m_tableView->setDelegate(std::shared_ptr<platform::UITableViewDelegate>(self, self.get()));
    // The panel owns the footer, so the footer's block holds the panel weakly to avoid a cycle.
    std::weak_ptr<LumoAudioListView> weak = self;
    m_footer = platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto panel = weak.lock())
            panel->loadMoreData();
    });
    m_tableView->setRefreshFooter(m_footer);
}

void LumoAudioListView::setFrame(const CGRect& frame)
{
    UIView::setFrame(frame);
    // Clamped because a panel lower than its header would give a negative height: 30 points give
    // 0, not -20.
    m_tableView->setFrame(CGRect(0, 50, frame.size.width, std::max(0.0, frame.size.height - 50)));
}

void LumoAudioListView::refreshTitle(const std::string& title) { m_titleLabel->setText(title); }

void LumoAudioListView::reloadTable()
{
    // m_rowTexts is rebuilt with one entry per book, an empty one for a null book, so its indexes
    // match the table rows. Assign listDataSource before calling this, as the table reads its rows
    // from there.
    m_rowTexts.clear();
    for (const auto& book : listDataSource)
        m_rowTexts.push_back(book ? (book->isPlaying ? "▶ " : "") + book->title : std::string());
    m_tableView->reloadData();
}

void LumoAudioListView::resetListViewContentOffsetZero() { m_tableView->setContentOffset({ 0, 0 }, false); }

void LumoAudioListView::endRefresh()
{
    m_loadingMore = false;
    // m_footer is null until attachTable has run, and a load that did not start from the footer
    // leaves nothing to end.
    if (m_footer && m_footer->isRefreshing())
        m_footer->endRefreshing();
}

void LumoAudioListView::loadMoreData()
{
    // Raised before the handler runs, so an endRefresh made from inside the handler is not
    // overwritten.
    m_loadingMore = true;
    if (loadMoreDataHandler)
        loadMoreDataHandler();
}

void LumoAudioListView::closeBtnAction()
{
    if (closeBtnHandler)
        closeBtnHandler();
}

void LumoAudioListView::selectRow(std::size_t row)
{
    // Stale rows and null entries are ignored here, so the handler receives a real book.
    if (row < listDataSource.size() && listDataSource[row] && selectAudioHandler)
        selectAudioHandler(listDataSource[row]);
}

std::int64_t LumoAudioListView::tableViewNumberOfRowsInSection(platform::UITableView&, std::int64_t)
{
    return static_cast<std::int64_t>(listDataSource.size());
}

std::shared_ptr<platform::UITableViewCell> LumoAudioListView::tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
    const platform::NSIndexPath& indexPath)
{
    auto cell = AudioBookCell::cellWithTableView(tableView);
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    auto row = static_cast<std::size_t>(indexPath.row);
    if (row < listDataSource.size())
        cell->setAudioPictureBook(listDataSource[row]);
    return cell;
}

void LumoAudioListView::tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath)
{
    // A negative row cast to size_t would become a huge index, so it is turned away before the
    // cast.
    if (indexPath.row >= 0)
        selectRow(static_cast<std::size_t>(indexPath.row));
}

// --- Player: class operations ----------------------------------------------------

LumoAudioBookListView::LumoAudioBookListView()
{
    setTag(kPlayerTag);
}

LumoAudioBookListView::~LumoAudioBookListView()
{
    // The observers were registered under this address, so they are removed before it becomes
    // invalid. The repeating timer is ended as well, since its weak capture would merely make its
    // ticks empty.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_timer)
        m_timer->invalidate();
}

std::shared_ptr<LumoAudioBookListView> LumoAudioBookListView::sharedInstance()
{
    if (!s_audioBookPlayer) {
        auto player = std::make_shared<LumoAudioBookListView>();
        // Stored before set-up, so a lookup made while the player is being built finds this one
        // and does not start a second. configUI comes next because the load's completion writes to
        // the panel and the bar it creates.
        s_audioBookPlayer = player;
        player->configUI();
        player->loadDataWithMore(false);
        player->observeSystem();
    }
    return s_audioBookPlayer;
}

void LumoAudioBookListView::resetForTesting()
{
    if (s_audioBookPlayer) {
        s_audioBookPlayer->removeFromSuperview();
        // The stream is released explicitly, so it goes even if another owner still holds the
        // view.
        s_audioBookPlayer->m_audioStream.reset();
    }
    s_audioBookPlayer.reset();
    LumoAudioDataManager::sharedInstance().cleanAudioData();
    platform::RemoteControlEvents::shared().onRemoteControlEvent = nullptr;
}

std::shared_ptr<platform::UIWindow> LumoAudioBookListView::overlayWindow()
{
    auto& application = platform::UIApplication::sharedApplication();
    // The key window is preferred, then the first window. With no window the result is null and
    // the show methods return without doing anything.
    if (auto key = application.keyWindow())
        return key;
    auto windows = application.windows();
    return windows.empty() ? nullptr : windows.front();
}

std::shared_ptr<LumoAudioBookListView> LumoAudioBookListView::getAudioBookListView()
{
    // A player already in the key window is returned as it stands, without the reload check below;
    // that check concerns a player reached through sharedInstance.
    if (auto window = platform::UIApplication::sharedApplication().keyWindow())
        if (auto found = std::dynamic_pointer_cast<LumoAudioBookListView>(window->viewWithTag(kPlayerTag)))
            return found;
    auto player = sharedInstance();
    if (player->m_needReloadData) {
        // The selection is dropped first because the load's completion picks the first book only
        // when none is selected; otherwise the book from before the reload would remain chosen.
        player->m_selectPictureBook.reset();
        player->loadDataWithMore(false);
        player->m_listView->resetListViewContentOffsetZero();
        player->m_needReloadData = false;
    }
    return player;
}

void LumoAudioBookListView::showAudioBookListView() { getAudioBookListView()->showInWindow(); }

void LumoAudioBookListView::showAudioBookListViewWithAudioListViewTypeTogether()
{
    getAudioBookListView()->showInWindowWithAudioListViewTypeTogether();
}

void LumoAudioBookListView::dismissAudioBookListView()
{
    // Only a player on screen is faded: making one here would load the
    // book list just to hide it.
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    auto player = window ? std::dynamic_pointer_cast<LumoAudioBookListView>(window->viewWithTag(kPlayerTag)) : nullptr;
    if (!player)
        return;
    // The capture keeps the player alive during the fade. It stays in the window at alpha 0, where
    // showInWindow finds it by tag and brings alpha back to 1.
    platform::animateWithDuration(0.25, [player] { player->setAlpha(0); });
}

void LumoAudioBookListView::pauseCurrentAudio()
{
    auto player = getAudioBookListView();
    auto state = player->m_audioSteamSate;
    // End of file counts as sounding here, as it does in getCurrentAudioState. m_needResume is
    // raised just in these states, so a book the user had already paused is not marked for
    // resuming.
    if (state == AudioBookStreamBuffering || state == AudioBookStreamPlaying || state == AudioBookStreamEndOfFile) {
        player->m_needResume = true;
        player->m_audioStream->pause();
    }
}

void LumoAudioBookListView::resumeCurrentAudio()
{
    auto player = getAudioBookListView();
    if (player->m_audioSteamSate == AudioBookStreamPaused && player->m_needResume) {
        // The stream's pause is used as a toggle: called on a paused stream it continues. If the
        // user paused first and an interruption followed, m_needResume was not raised by it and
        // the book stays paused.
        player->m_audioStream->pause();
        player->m_needResume = false;
    }
}

void LumoAudioBookListView::playCurrentAudio()
{
    auto player = getAudioBookListView();
    // Unlike resumeCurrentAudio this ignores m_needResume, so it also continues a book the user
    // paused. In other states it does nothing.
    if (player->m_audioSteamSate == AudioBookStreamPaused)
        player->m_audioStream->pause();
}

void LumoAudioBookListView::stopCurrentAudio() { getAudioBookListView()->m_audioStream->stop(); }

// The reference points into the player, so it must not be kept beyond the player's life or a
// resetForTesting.
AudioBookStream& LumoAudioBookListView::getBookAudioStream() { return *getAudioBookListView()->m_audioStream; }

std::int64_t LumoAudioBookListView::getCurrentAudioSteamState() { return getAudioBookListView()->m_audioSteamSate; }

void LumoAudioBookListView::logoffCleanMsg()
{
    // The player as it stands: a lookup would make one, or reload a list
    // marked for reloading, and ask for books with the session now ending.
    auto player = s_audioBookPlayer;
    if (!player) {
        LumoAudioDataManager::sharedInstance().cleanAudioData();
        return;
    }
    player->m_audioStream->stop();
    // The flag puts the reload off until the next getAudioBookListView. Removing the view from its
    // window matters for that: while on screen, the lookup would return it before it reads the
    // flag. The list is emptied below, so the later load starts from offset 0 instead of finding
    // entries and asking for nothing.
    player->m_needReloadData = true;
    player->removeFromSuperview();
    LumoAudioDataManager::sharedInstance().cleanAudioData();
}

void LumoAudioBookListView::initAudioData() { getAudioBookListView()->loadDataWithMore(false); }

// --- Player: building and presentation ----------------------------------------------

void LumoAudioBookListView::configUI()
{
    m_audioStream = AudioBookStream::make();
    m_controlDismiss = std::make_shared<platform::UIControl>();
    m_controlDismiss->setBackgroundColor(UIColor { 0, 0, 0, 0.3 });
    // It dims the screen behind the open list only; until the list first
    // opens it has no frame and must take no touch.
    m_controlDismiss->setHidden(true);
    m_listView = std::make_shared<LumoAudioListView>();
    m_listView->attachTable();
    m_audioToolBar = std::make_shared<LumoAudioToolBar>();
    // Later subviews lie on top: the dimming control goes in first so that the list and the bar
    // receive their own touches and a tap beside them closes the list.
    addSubview(m_controlDismiss);
    addSubview(m_listView);
    addSubview(m_audioToolBar);

    // The player owns the bar, the panel and the stream, and these store the handlers below; a
    // strong capture would keep the player alive forever.
    std::weak_ptr<LumoAudioBookListView> weak = std::static_pointer_cast<LumoAudioBookListView>(shared_from_this());
    m_controlDismiss->addTarget(
        [weak](platform::UIControl&) {
            if (auto self = weak.lock())
                self->dismissAnimation();
        },
        platform::UIControlEventTouchUpInside);
    m_audioToolBar->audioButtonHandler = [weak](std::int64_t tag) {
        auto self = weak.lock();
        if (!self)
            return;
        if (tag == 1)
            self->playOrPause();
        else if (tag == 2)
            self->next();
        else if (tag == 3)
            self->showList();
    };
    m_audioToolBar->audioToolBarHandler = [weak] {
        if (auto self = weak.lock())
            self->jumpPictureBookVC();
    };
    m_listView->selectAudioHandler = [weak](const std::shared_ptr<PictureBook>& book) {
        if (auto self = weak.lock())
            self->selectListView(book);
    };
    m_listView->loadMoreDataHandler = [weak] {
        if (auto self = weak.lock())
            self->loadDataWithMore(true);
    };
    m_listView->closeBtnHandler = [weak] {
        if (auto self = weak.lock())
            self->dismissAnimation();
    };
    m_audioStream->onFailed = [](const std::string& error) {
        platform::NSLog("播放过程中发生错误，错误信息：%s", error.c_str());
    };
    m_audioStream->onStateChanged = [weak](std::int64_t code) {
        if (auto self = weak.lock())
            self->audioStateChanged(code);
    };
    // Clearing the address at the end of a book sends the next playOrPause to playFromUrl, since
    // its toggle branch requires a url.
    m_audioStream->onCompleted = [weak] {
        if (auto self = weak.lock())
            self->m_audioStream->clearURL();
    };
}

void LumoAudioBookListView::observeSystem()
{
    audioBookObserveRemoteControl();
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<LumoAudioBookListView> weak = std::static_pointer_cast<LumoAudioBookListView>(shared_from_this());
    // Registered under this, the key the destructor passes to removeObserver.
    for (const char* name : { kRemoteControlNextTapped, kRemoteControlPauseTapped, kRemoteControlPlayTapped,
             kRemoteControlPreviousTapped })
        center.addObserver(this, name, [weak](const platform::Notification& note) {
            if (auto self = weak.lock())
                self->onRemoteControlNotification(note.name);
        });
    center.addObserver(this, platform::AVAudioSessionInterruptionNotification, [weak](const platform::Notification& note) {
        auto self = weak.lock();
        auto type = note.userInfo.find(platform::AVAudioSessionInterruptionTypeKey);
        // A note without an integer type cannot be told apart as begin or end, so it is dropped.
        if (!self || type == note.userInfo.end() || !type->second.is_number_integer())
            return;
        auto option = note.userInfo.find(kAudioSessionInterruptionShouldResumeKey);
        // A missing or non-integer option counts as no, so playback comes back only when the
        // system says 1.
        bool shouldResume = option != note.userInfo.end() && option->second.is_number_integer() && option->second.get<int>() == 1;
        // Sessions post on their own thread; the player lives on the main one.
        int state = type->second.get<int>();
        platform::dispatchAsyncMain([weak, state, shouldResume] {
            if (auto player = weak.lock())
                player->handleAudioSessionInterruption(state, shouldResume);
        });
    });
    center.addObserver(this, platform::AVAudioSessionRouteChangeNotification, [weak](const platform::Notification& note) {
        auto reason = note.userInfo.find(platform::AVAudioSessionRouteChangeReasonKey);
        // A missing reason becomes 0, which routeChanged logs without pausing.
        int value = reason != note.userInfo.end() && reason->second.is_number_integer() ? reason->second.get<int>() : 0;
        platform::dispatchAsyncMain([weak, value] {
            if (auto player = weak.lock())
                player->routeChanged(value);
        });
    });
}

void LumoAudioBookListView::showInWindow()
{
    auto window = overlayWindow();
    if (!window)
        return;
    // The tag test keeps a player that was merely faded or moved off screen from being added
    // again.
    if (!window->viewWithTag(kPlayerTag))
        window->addSubview(shared_from_this());
    auto bounds = audioBookScreenBounds();
    // Docks a strip of 50 points at the bottom: on a screen 568 high it starts at 518. The frame
    // is set before the bar's, because the bar copies the player's new bounds.
    setFrame(CGRect(0, bounds.size.height - 50, bounds.size.width, 50));
    m_audioToolBar->setFrame(this->bounds());
    m_audioListViewType = kTypeBar;
    platform::animateWithDuration(0.3, [this] { setAlpha(1); });
}

void LumoAudioBookListView::showInWindowWithAudioListViewTypeTogether()
{
    auto window = overlayWindow();
    if (!window)
        return;
    if (!window->viewWithTag(kPlayerTag))
        window->addSubview(shared_from_this());
    setAlpha(1);
    // Set before showAnimation, which chooses its layout and movement by this type;
    // dismissAnimation later reads it to undo the same one.
    m_audioListViewType = kTypeTogether;
    showAnimation();
}

void LumoAudioBookListView::showAnimation()
{
    m_listView->reloadTable();
    auto bounds = audioBookScreenBounds();
    double w = bounds.size.width;
    double h = bounds.size.height;
    m_controlDismiss->setHidden(false);
    // The player grows from the strip to the whole screen, as a touch outside a view's bounds does
    // not reach its subviews.
    setFrame(CGRect(0, 0, w, h));
    m_controlDismiss->setFrame(CGRect(0, 0, w, h));
    // The panel starts just below the screen. With a height of 600 it is 360 high and starts at
    // 600.
    m_listView->setFrame(CGRect(0, h, w, 3 * h / 5));
    if (m_audioListViewType == kTypeBar) {
        m_audioToolBar->setFrame(CGRect(0, h - 50, w, 50));
        // Two steps in sequence: the bar first sinks out of sight, then the panel rises to 2/5 of
        // the height. On 600 that is 240, so 240 + 360 ends exactly at the bottom.
        platform::animateWithDuration(0.25, [this, h] { m_audioToolBar->setOrigin({ 0, h }); },
            [this, h](bool) { platform::animateWithDuration(0.25, [this, h] { m_listView->setOrigin({ 0, 2 * h / 5 }); }); });
    } else {
        m_audioToolBar->setFrame(CGRect(0, h + 50, w, 50));
        platform::animateWithDuration(0.25, [this, h] {
            // Here bar and panel stay visible together, so the panel stops 50 points higher. On
            // 600 it covers 190 to 550 and the bar 550 to 600.
            m_listView->setOrigin({ 0, 2 * h / 5 - 50 });
            m_audioToolBar->setOrigin({ 0, h - 50 });
        });
    }
}

void LumoAudioBookListView::dismissAnimation()
{
    auto bounds = audioBookScreenBounds();
    double w = bounds.size.width;
    double h = bounds.size.height;
    if (m_audioListViewType == kTypeBar) {
        platform::animateWithDuration(0.25, [this, h] {
            m_controlDismiss->setHidden(true);
            m_listView->setOrigin({ 0, h });
        }, [this, w, h](bool) {
            // Shrinking waits for the panel to leave: subview positions are relative to the
            // player, so moving its origin earlier would shift the panel in mid-slide. Without the
            // shrink the full-screen player would go on covering the page below.
            platform::animateWithDuration(0.25, [this, w, h] {
                setFrame(CGRect(0, h - 50, w, 50));
                m_audioToolBar->setFrame(this->bounds());
            });
        });
    } else {
        m_controlDismiss->setHidden(true);
        platform::animateWithDuration(0.25, [this, w, h] {
            m_listView->setOrigin({ 0, h });
            m_audioToolBar->setOrigin({ 0, h + 3 * h / 5 });
            // In this mode no strip remains: the whole player moves below the screen but stays in
            // the window, and a later show method gives it a new frame.
            setFrame(CGRect(0, h, w, h));
        });
    }
}

void LumoAudioBookListView::loadDataWithMore(bool more)
{
    std::weak_ptr<LumoAudioBookListView> weak = std::static_pointer_cast<LumoAudioBookListView>(shared_from_this());
    LumoAudioDataManager::sharedInstance().loadAudioDataWithMore(more, [weak](bool success, bool loaded) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!success) {
            // A failed page ends the footer's loading, so the next scroll to
            // the end asks again.
            self->m_listView->endRefresh();
            return;
        }
        // No entries were added, so the player's copy, the title and the rows are left as they
        // are.
        if (!loaded)
            return;
        self->m_listView->endRefresh();
        // The vector is copied but the books are shared, so marks set through m_audioArrays are
        // seen in the manager's list too.
        self->m_audioArrays = LumoAudioDataManager::sharedInstance().audioListDataSource();
        // The first load preselects the first book without playing it, which gives the bar
        // something to show; further pages leave the choice alone.
        if (!self->m_selectPictureBook && !self->m_audioArrays.empty())
            self->m_selectPictureBook = self->m_audioArrays.front();
        self->refreshListTitle();
        self->m_listView->listDataSource = self->m_audioArrays;
        self->m_listView->reloadTable();
        self->m_audioToolBar->setAudioPictrureBook(self->m_selectPictureBook);
    });
}

namespace {

// The screen a person looks at under `screen`: what it presents covers it
// (the signed-in dashboard is presented over the guest's, which stays the
// window's root), a navigation stack shows its top, a tab bar its selected
// tab.
std::shared_ptr<platform::UIViewController> visibleUnder(std::shared_ptr<platform::UIViewController> screen)
{
    while (screen) {
        // Presentation is tested before the container types because a presented screen covers the
        // container too. The walk repeats until no rule applies, for example from tab bar to
        // navigation stack to its top page; an empty container ends it with null.
        if (auto presented = screen->presentedViewController()) {
            screen = presented;
            continue;
        }
        if (auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(screen)) {
            screen = navigation->topViewController();
            continue;
        }
        if (auto tabs = std::dynamic_pointer_cast<platform::UITabBarController>(screen)) {
            screen = tabs->selectedViewController();
            continue;
        }
        return screen;
    }
    return nullptr;
}

}

std::shared_ptr<platform::UIViewController> LumoAudioBookListView::getCurrentVisibleViewController()
{
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    if (!window || !window->rootViewController())
        return nullptr;
    return visibleUnder(window->rootViewController());
}

void LumoAudioBookListView::jumpPictureBookVC()
{
    auto visible = getCurrentVisibleViewController();
    if (!visible || !m_selectPictureBook)
        return;
    auto name = visible->className();
    // On a book page or in the photo browser a tap on the bar does nothing, which keeps book pages
    // from piling up.
    if (name == "BookDetailNewViewController" || name == "ZoviPhotoBrowser")
        return;
    auto navigation = visible->navigationController();
    // A screen outside a navigation stack has nowhere to push to.
    if (!navigation)
        return;
    navigation->pushViewController(ScreenRegistry::shared().instantiate("BookDetailNewViewController",
                                       { { "bookId", m_selectPictureBook->bookId } }),
        true);
}

// --- Player: playback ------------------------------------------------------------------

void LumoAudioBookListView::playFromUrl(const std::shared_ptr<PictureBook>& book)
{
    if (!book)
        return;
    std::weak_ptr<LumoAudioBookListView> weak = std::static_pointer_cast<LumoAudioBookListView>(shared_from_this());
    // Play permission is asked for at each start. Until a positive answer arrives nothing changes:
    // the current book goes on sounding and stays selected, also when the request fails or playing
    // is refused.
    CloudManager::sharedInstance().asyncRequestGetBookPlayInfoByBookId(book->bookId,
        [weak, book](std::shared_ptr<PictureBookPlayInfo> info, CMErrorPtr) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!info) {
                HudHelper::showMessage("获取播放信息失败，请点击播放按钮重试", nullptr);
                return;
            }
            if (!info->audioCanPlay) {
                self->notCanPlayJumpWebView();
                return;
            }
            // The running book is stopped before the selection moves on. An already stopped stream
            // is left alone.
            if (self->m_audioSteamSate != AudioBookStreamStopped)
                self->m_audioStream->stop();
            self->m_selectPictureBook = book;
            auto url = MyHelper::createFileUrl(book->audiobook);
            // An address that is missing or not http or https cannot be streamed. The book is
            // still selected and marked, so bar and list show what was asked for although nothing
            // plays.
            if (!url || !(url->starts_with("http://") || url->starts_with("https://"))) {
                platform::NSLog("audio book %lld has no playable address", static_cast<long long>(book->bookId));
                self->updateListViewState();
                return;
            }
            self->m_audioStream->playFromURL(*url);
            self->updateListViewState();
        });
}

void LumoAudioBookListView::notCanPlayJumpWebView()
{
    auto visible = getCurrentVisibleViewController();
    if (!visible || !visible->navigationController())
        return;
    auto page = ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", MyHelper::getNotPayBookUrl() } });
    // Must be set before the push, which is when the navigation stack reads it.
    page->setHidesBottomBarWhenPushed(true);
    visible->navigationController()->pushViewController(page, true);
}

void LumoAudioBookListView::playOrPause()
{
    // Three cases: a sounding stream is paused; a loaded one, such as a paused one, is continued
    // by the same toggle; with no address, or while retrieving or stopped, the selected book is
    // requested afresh. With no selection playFromUrl returns at once.
    if (m_audioStream->isPlaying())
        m_audioStream->pause();
    else if (m_audioStream->url() && m_audioSteamSate != AudioBookStreamRetrievingURL && m_audioSteamSate != AudioBookStreamStopped)
        m_audioStream->pause();
    else
        playFromUrl(m_selectPictureBook);
}

void LumoAudioBookListView::next()
{
    if (!m_selectPictureBook)
        return;
    for (std::size_t i = 0; i < m_audioArrays.size(); ++i) {
        // Books are compared by bookId, since the selection may be another object for the same
        // book.
        if (m_audioArrays[i]->bookId == m_selectPictureBook->bookId) {
            // The list does not wrap: with three books, next on index 2 does nothing. A selection
            // missing from the list goes on to the first book instead.
            if (i + 1 < m_audioArrays.size())
                playFromUrl(m_audioArrays[i + 1]);
            return;
        }
    }
    if (!m_audioArrays.empty())
        playFromUrl(m_audioArrays.front());
}

void LumoAudioBookListView::previous()
{
    if (!m_selectPictureBook || m_audioArrays.empty())
        return;
    for (std::size_t i = 0; i < m_audioArrays.size(); ++i) {
        if (m_audioArrays[i]->bookId == m_selectPictureBook->bookId) {
            // On the first book this starts the same book again; the test also keeps the unsigned
            // 0 - 1 from wrapping to a huge index.
            playFromUrl(m_audioArrays[i == 0 ? 0 : i - 1]);
            return;
        }
    }
    playFromUrl(m_audioArrays.front());
}

void LumoAudioBookListView::showList()
{
    // Marks come first because showAnimation reloads the table and the rows read isPlaying then.
    markSelectedInList();
    showAnimation();
}

void LumoAudioBookListView::selectListView(const std::shared_ptr<PictureBook>& book)
{
    if (!book)
        return;
    // Tapping the selected row works as a play and pause toggle. While the stream is retrieving or
    // stopped there is nothing to toggle, so the book is requested again.
    if (m_selectPictureBook && book->bookId == m_selectPictureBook->bookId) {
        if (m_audioSteamSate != AudioBookStreamRetrievingURL && m_audioSteamSate != AudioBookStreamStopped)
            m_audioStream->pause();
        else
            playFromUrl(m_selectPictureBook);
        return;
    }
    playFromUrl(book);
}

void LumoAudioBookListView::playAppointAudioBook(const std::shared_ptr<PictureBook>& book)
{
    if (!book)
        return;
    if (m_selectPictureBook && book->bookId == m_selectPictureBook->bookId) {
        // Unlike a tap in the list, this does not pause: state 1 is left playing, 2 is continued
        // and 3 is started again.
        int state = getCurrentAudioState();
        if (state == 3)
            playFromUrl(m_selectPictureBook);
        else if (state == 2)
            playCurrentAudio();
        return;
    }
    // The list's own entry is preferred to the caller's object, so the selection and the row are
    // the same book object from the start.
    for (const auto& entry : m_audioArrays) {
        if (entry->bookId == book->bookId) {
            playFromUrl(entry);
            return;
        }
    }
    playFromUrl(book);
}

void LumoAudioBookListView::changeAudioBookWithPicBook(const std::shared_ptr<PictureBook>& book)
{
    // This puts a book in place without starting it, so it gives way to one that is buffering or
    // playing, and a book without audio is refused.
    if (!book || m_audioSteamSate == AudioBookStreamBuffering || m_audioSteamSate == AudioBookStreamPlaying || !book->audio)
        return;
    m_audioStream->stop();
    bool listed = std::any_of(m_audioArrays.begin(), m_audioArrays.end(),
        [&](const auto& entry) { return entry->bookId == book->bookId; });
    if (!listed) {
        // The book goes into the player's copy, not into LumoAudioDataManager's list, whose length
        // is the offset of the next page and would skip an entry if it grew here.
        m_audioArrays.insert(m_audioArrays.begin(), book);
        // The header counts the rows it stands over.
        refreshListTitle();
    }
    // Nothing plays yet; with the stream stopped, the next playOrPause requests this book.
    m_selectPictureBook = book;
    updateListViewState();
}

int LumoAudioBookListView::getCurrentAudioState() const
{
    // Condenses the stream states to 1 for sounding or about to sound, 2 for paused and 3 for the
    // rest, including stopped, failed and completed. playAppointAudioBook relies on these numbers.
    switch (m_audioSteamSate) {
    case AudioBookStreamBuffering:
    case AudioBookStreamPlaying:
    case AudioBookStreamEndOfFile: return 1;
    case AudioBookStreamPaused: return 2;
    default: return 3;
    }
}

void LumoAudioBookListView::markSelectedInList()
{
    if (!m_selectPictureBook)
        return;
    for (const auto& entry : m_audioArrays) {
        // Assigning to each entry also clears the former book's mark. The selection is then
        // pointed at the list's own object with the same id; if no entry matches, the marks are
        // all cleared and the selection stays.
        entry->isPlaying = entry->bookId == m_selectPictureBook->bookId;
        if (entry->isPlaying)
            m_selectPictureBook = entry;
    }
}

void LumoAudioBookListView::updateListViewState()
{
    // The marks are set before the bar and the rows are filled, since both take the selection and
    // isPlaying from this step.
    markSelectedInList();
    updateToolBarAndList();
}

void LumoAudioBookListView::refreshListTitle()
{
    // Counts the books held by the player so far, so the number grows as pages arrive.
    m_listView->refreshTitle("有声绘本（" + std::to_string(m_audioArrays.size()) + ")");
}

void LumoAudioBookListView::updateToolBarAndList()
{
    m_audioToolBar->setAudioPictrureBook(m_selectPictureBook);
    m_listView->listDataSource = m_audioArrays;
    m_listView->reloadTable();
}

void LumoAudioBookListView::audioStateChanged(std::int64_t code)
{
    // Stored before anything else, because updateAudioToolBarState and the class operations decide
    // by it.
    m_audioSteamSate = code;
    switch (code) {
    case AudioBookStreamRetrievingURL:
        removeCurrentTimer();
        m_isPlayingNow = false;
        break;
    case AudioBookStreamStopped:
        removeCurrentTimer();
        stopMpMediaPlayProgress();
        m_isPlayingNow = false;
        break;
    // Buffering shows as playing, but timer and lock-screen info wait for Playing. A timer already
    // running is kept, so buffering in mid-book does not throw the progress back to 0.
    case AudioBookStreamBuffering: m_isPlayingNow = true; break;
    case AudioBookStreamPlaying:
        addCurrentTimer();
        setRemoteControlPlayingAudioInfo();
        m_isPlayingNow = true;
        break;
    case AudioBookStreamPaused:
        // The timer is kept during a pause; addCurrentTimer then returns early on resuming and the
        // progress bar keeps its place.
        pauseMpMediaPlayProgress();
        m_isPlayingNow = false;
        break;
    case AudioBookStreamFailed:
    case AudioBookStreamRetryingFailed:
        removeCurrentTimer();
        m_isPlayingNow = false;
        break;
    case AudioBookStreamPlaybackCompleted:
        // The book is over: its progress no longer moves.
        removeCurrentTimer();
        m_isPlayingNow = false;
        break;
    // End of file, for example, lands here and keeps m_isPlayingNow, so the controls go on showing
    // a playing book.
    default: break;
    }
    // Runs after the switch because the bar and the tab-bar button both show the m_isPlayingNow
    // just decided.
    updateAudioToolBarState();
    LumoAudioButton::refreshAudioBtnState(m_isPlayingNow);
}

void LumoAudioBookListView::updateAudioToolBarState()
{
    m_audioToolBar->refreshPlayOrPauseBtnState(m_isPlayingNow);
    // The duration is read only in Playing. In other states the last text is kept, and the line
    // below decides whether it or the publisher is shown.
    if (m_audioSteamSate == AudioBookStreamPlaying)
        m_audioToolBar->setAudioDuration(
            audioBookTwoDigits("%02u : %02u", m_audioStream->durationMinute(), m_audioStream->durationSecond()));
    m_audioToolBar->setRecoverAuthorLabel(m_isPlayingNow);
}

void LumoAudioBookListView::setRemoteControlPlayingAudioInfo()
{
    auto& session = platform::AVAudioSession::sharedInstance();
    platform::NSError error;
    // A failed activation is logged but does not stop the method; the now-playing info is
    // published all the same.
    if (session.setActive(true, &error))
        platform::NSLog("audiosession actived");
    else
        platform::NSLog("audiosession active failed, error: %s", error.localizedDescription.c_str());
    nlohmann::json info = nlohmann::json::object();
    info[platform::MPMediaItemPropertyTitle] = m_selectPictureBook ? m_selectPictureBook->title : std::string();
    info[platform::MPMediaItemPropertyArtist] = "露莫绘本";
    // The stream gives minutes and seconds apart, the system wants seconds: 3 and 7 become 187.
    info[platform::MPNowPlayingInfoPropertyElapsedPlaybackTime] =
        static_cast<double>(m_audioStream->currentTimeMinute() * 60 + m_audioStream->currentTimeSecond());
    // With rate 1 the system moves the elapsed time on by itself, so it need not be published each
    // second.
    info[platform::MPNowPlayingInfoPropertyPlaybackRate] = 1.0;
    info[platform::MPMediaItemPropertyPlaybackDuration] =
        m_audioStream->durationMinute() * 60 + m_audioStream->durationSecond();
    platform::MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
    session.setCategory(platform::AVAudioSessionCategoryMultiRoute);
    session.setActive(true);
    auto& remote = platform::RemoteControlEvents::shared();
    // This method runs at each entry into Playing, also after a pause, so receiving is begun only
    // if it is not yet on.
    if (!remote.isReceiving())
        remote.beginReceivingRemoteControlEvents();
}

void LumoAudioBookListView::pauseMpMediaPlayProgress()
{
    // Starts from the published info so that title and duration survive; elapsed time and rate
    // alone are replaced. Info that is no object is swapped for an empty one, since string keys
    // need an object.
    auto info = platform::MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    if (!info.is_object())
        info = nlohmann::json::object();
    info[platform::MPNowPlayingInfoPropertyElapsedPlaybackTime] =
        static_cast<double>(m_audioStream->currentTimeMinute() * 60 + m_audioStream->currentTimeSecond());
    // Rate 0 freezes the system's clock at the elapsed time written above.
    info[platform::MPNowPlayingInfoPropertyPlaybackRate] = 0.0;
    platform::MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
}

void LumoAudioBookListView::stopMpMediaPlayProgress()
{
    auto info = platform::MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    if (!info.is_object())
        info = nlohmann::json::object();
    info[platform::MPMediaItemPropertyArtist] = "露莫绘本";
    // Back to the start, unlike a pause; a title published earlier stays.
    info[platform::MPNowPlayingInfoPropertyElapsedPlaybackTime] = 0.0;
    info[platform::MPNowPlayingInfoPropertyPlaybackRate] = 0.0;
    platform::MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
}

void LumoAudioBookListView::addCurrentTimer()
{
    // A running timer means playback was paused or buffering, so returning here avoids a second
    // timer and a reset of the bar.
    if (m_timer)
        return;
    m_audioToolBar->setProgress(0);
    std::weak_ptr<LumoAudioBookListView> weak = std::static_pointer_cast<LumoAudioBookListView>(shared_from_this());
    m_timer = platform::Timer::repeating(std::chrono::seconds(1), [weak] {
        if (auto self = weak.lock())
            self->m_audioToolBar->setProgress(self->m_audioStream->position());
    });
}

void LumoAudioBookListView::removeCurrentTimer()
{
    // The bar goes to 0 even when no timer ran. Dropping the pointer below is what allows
    // addCurrentTimer to start a new one for the next book.
    m_audioToolBar->setProgress(0);
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

void LumoAudioBookListView::onRemoteControlNotification(const std::string& name)
{
    if (name == kRemoteControlPlayTapped) {
        // Decides as a tap on the selected row does: a new request when retrieving or stopped,
        // otherwise the toggle.
        if (m_audioSteamSate == AudioBookStreamRetrievingURL || m_audioSteamSate == AudioBookStreamStopped)
            playFromUrl(m_selectPictureBook);
        else
            m_audioStream->pause();
    } else if (name == kRemoteControlPauseTapped) {
        m_audioStream->pause();
    } else if (name == kRemoteControlNextTapped) {
        next();
    } else if (name == kRemoteControlPreviousTapped) {
        previous();
    }
}

void LumoAudioBookListView::handleAudioSessionInterruption(int state, bool shouldResume)
{
    // State 1 is the beginning of an interruption and 0 its end. Pausing through pauseCurrentAudio
    // records in m_needResume that a book was sounding, which the end then relies on.
    if (state == 1) {
        platform::NSLog("interrupt begin");
        platform::NSLog("pause the playing audio");
        pauseCurrentAudio();
    } else if (state == 0) {
        platform::NSLog("interrupt end");
        // The session must be active again before sound can continue, and it is not activated
        // unless resuming is wanted. If activation fails, the book stays paused and m_needResume
        // stays set for a later resumeCurrentAudio.
        if (shouldResume && platform::AVAudioSession::sharedInstance().setActive(true)) {
            platform::NSLog("resume the paused audio");
            resumeCurrentAudio();
        }
    }
}

void LumoAudioBookListView::routeChanged(int reason)
{
    platform::NSLog("route changed! %s", "not AirPlay");
    platform::NSLog("============ %d", reason);
    // The platform has no headset: every route is the device's own output.
    if (reason == 2) {
        platform::NSLog("headset off, pause the playing audio");
        pauseCurrentAudio();
    }
}

// --- Tab-bar button ----------------------------------------------------------------------

LumoAudioButton::LumoAudioButton(const CGRect& frame)
    : UIControl(frame)
{
    // The tag stands in for a stored pointer: showInWindow uses it to avoid a second button, and
    // refreshAudioBtnState to find the one to update.
    setTag(LumoAudioBookListView::kTabBarAudioButtonTag);
    m_playImageView = std::make_shared<platform::UIImageView>(CGRect(7, 4, 40, 40));
    m_playImageView->setImage(appImageNamed("beauty_play_btn_n@2x"));
    addSubview(m_playImageView);
    setAccessibilityIdentifier("tabBarAudioButton");
    addTarget([this](platform::UIControl&) { playButtonClick(); }, platform::UIControlEventTouchUpInside);
}

void LumoAudioButton::playButtonClick()
{
    if (lumoAudioMenuOpenBlock)
        lumoAudioMenuOpenBlock();
}

void LumoAudioButton::showInWindow()
{
    auto& application = platform::UIApplication::sharedApplication();
    auto window = application.keyWindow();
    if (!window && !application.windows().empty())
        window = application.windows().front();
    if (window && !window->viewWithTag(LumoAudioBookListView::kTabBarAudioButtonTag))
        window->addSubview(shared_from_this());
}

void LumoAudioButton::refreshAudioBtnState(bool playing)
{
    // The hook is tested before it is called, since calling an empty std::function throws. When
    // the item is switched off, the method leaves before it asks for the dashboard.
    if (!MyHelper::isShowTabBarAudioPlayBtnItem() || !MyHelper::hooks().dashboard)
        return;
    auto dashboard = MyHelper::hooks().dashboard();
    if (!dashboard)
        return;
    // The search covers the dashboard's tab bar, so a button placed elsewhere keeps its picture.
    // The cast yields null for a missing or foreign view, and then nothing is changed.
    auto button = std::dynamic_pointer_cast<LumoAudioButton>(dashboard->tabBar()->viewWithTag(LumoAudioBookListView::kTabBarAudioButtonTag));
    if (button)
        button->m_playImageView->setImage(appImageNamed(playing ? "beauty_pause_btn_n@2x" : "beauty_play_btn_n@2x"));
}

}
