/*
 * Checks the helper functions for addresses, screen buckets, text checks, dates, text measuring
 * and the empty-state view, largely through tables of inputs and exact expected results. The
 * address tests share a fixture that sets test hosts and a 640 pixel screen before each test,
 * since image addresses end in a bucket computed from the screen. The screen, settings, account
 * provider and stores are process-wide, so a test sets the state it depends on before calling the
 * helper. Tests that depend on the current date pin it first.
 */
#include "core/helpers/my_helper.h"

#include "core/helpers/local_time.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/store/db_manager.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace sprout {
namespace {

using helpers_test::localDate;
using helpers_test::PinnedNow;

// Sizes are in points and scale is pixels per point, so setScreen(320, 2) is a screen 640 pixels
// wide. The change applies to the shared main screen and lasts until the next call.
void setScreen(double widthPoints, double scale, double heightPoints = 568)
{
    platform::UIScreen::mainScreen().setBounds({ 0, 0, widthPoints, heightPoints });
    platform::UIScreen::mainScreen().setScale(scale);
}

// Gives images, files and web pages a different host each, so that an address built from the wrong
// one shows up in the comparison.
class MyHelperAddresses : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Settings::shared().set("imageHostBase", "http://img.test");
        platform::Settings::shared().set("fileHostBase", "http://file.test");
        ::setenv("SPROUT_WEB_HOST", "web.test", 1);
        // Back to 640 pixels before each test, whatever width the previous one left behind.
        setScreen(320, 2);
    }
};

TEST_F(MyHelperAddresses, ScreenWidthInPixelsPicksTheBucket)
{
    struct Case {
        double points;
        double scale;
        std::int32_t bucket;
    };
    // The width in pixels goes up to the next bucket of 320, 480, 640, 720 or 1280, and a width
    // equal to a bucket stays in it. So 160 x 2 = 320 gives 320, 161 x 2 = 322 gives 480, and 361
    // x 2 = 722 is past 720 and gives 1280. The widest row, 414 x 3 = 1242, still fits 1280.
    const std::vector<Case> cases = {
        { 160, 2, 320 },   { 320, 1, 320 },  { 161, 2, 480 },  { 240, 2, 480 },
        { 320.5, 1.5, 480 }, // 480.75 pixels truncate to 480
        { 320, 2, 640 },   { 360, 2, 720 },  { 361, 2, 1280 }, { 375, 2, 1280 },
        { 414, 3, 1280 },
    };
    for (const Case& c : cases) {
        setScreen(c.points, c.scale);
        EXPECT_EQ(MyHelper::getDeviceResolution(), c.bucket) << c.points << " x " << c.scale;
    }
}

TEST_F(MyHelperAddresses, ImageAddressesByRuleAndWidth)
{
    // `image` is the result expected from createImageUrl and `web` the one from createWebImageUrl;
    // nullopt means that no address is made.
    struct Case {
        const char* name;
        double points;
        double scale;
        std::string path;
        std::int32_t rule;
        std::optional<std::string> image;
        std::optional<std::string> web;
    };
    // An address is host, path, "@!", rule name and bucket in that order. At 375 x 2 = 750 pixels
    // the bucket is 1280, hence "scale-square-quarter-1280". An unknown rule has an empty name,
    // which leaves "@!640". The two forms differ only for a relative path outside /files/, which
    // the web form returns unchanged. Addresses that already have a scheme pass through both
    // without host or suffix.
    const std::vector<Case> cases = {
        { "files path, rule 3 at 640 px", 320, 2, "/files/a.jpg", 3,
            "http://img.test/files/a.jpg@!scale-square-quarter-640",
            "http://img.test/files/a.jpg@!scale-square-quarter-640" },
        { "rule 3 at 750 px", 375, 2, "/files/a.jpg", 3, "http://img.test/files/a.jpg@!scale-square-quarter-1280",
            "http://img.test/files/a.jpg@!scale-square-quarter-1280" },
        { "other path: web form keeps it", 320, 2, "/upload/a.jpg", 0,
            "http://img.test/upload/a.jpg@!scale-width-match-height-wrap-640", "/upload/a.jpg" },
        { "rule 1", 320, 1, "/files/b.png", 1, "http://img.test/files/b.png@!scale-16x9-320",
            "http://img.test/files/b.png@!scale-16x9-320" },
        { "rule 7", 240, 2, "/files/b.png", 7, "http://img.test/files/b.png@!scale-9x16-half-480",
            "http://img.test/files/b.png@!scale-9x16-half-480" },
        { "unknown rule 9", 320, 2, "/files/a.jpg", 9, "http://img.test/files/a.jpg@!640",
            "http://img.test/files/a.jpg@!640" },
        { "negative rule", 320, 2, "/files/a.jpg", -1, "http://img.test/files/a.jpg@!640",
            "http://img.test/files/a.jpg@!640" },
        { "full http address", 320, 2, "http://x.test/y.jpg", 3, "http://x.test/y.jpg", "http://x.test/y.jpg" },
        { "full https address", 320, 2, "https://x.test/y.jpg", 3, "https://x.test/y.jpg", "https://x.test/y.jpg" },
        { "local file", 320, 2, "file:///tmp/y.jpg", 3, "file:///tmp/y.jpg", "file:///tmp/y.jpg" },
        { "missing", 320, 2, "", 3, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        // Must come before the two calls, because the bucket is worked out from the screen at the
        // time of the call.
        setScreen(c.points, c.scale);
        EXPECT_EQ(MyHelper::createImageUrl(c.path, c.rule), c.image) << c.name;
        EXPECT_EQ(MyHelper::createWebImageUrl(c.path, c.rule), c.web) << c.name;
    }
}

TEST_F(MyHelperAddresses, BaseFileAndSharedAddresses)
{
    // The base form stops after "@!", where createImageUrl would go on with the rule name and
    // bucket. A full address gets no marker at all.
    EXPECT_EQ(MyHelper::createImageBaseUrl("/files/a.jpg"), "http://img.test/files/a.jpg@!");
    EXPECT_EQ(MyHelper::createImageBaseUrl("http://x.test/a.jpg"), "http://x.test/a.jpg");
    EXPECT_EQ(MyHelper::createImageBaseUrl(""), std::nullopt);

    // Files use their own host and carry no scaling suffix, but follow the same rule for full
    // addresses and empty paths.
    EXPECT_EQ(MyHelper::createFileUrl("/files/doc.pdf"), "http://file.test/files/doc.pdf");
    EXPECT_EQ(MyHelper::createFileUrl("file:///tmp/doc.pdf"), "file:///tmp/doc.pdf");
    EXPECT_EQ(MyHelper::createFileUrl("http://x.test/doc.pdf"), "http://x.test/doc.pdf");
    EXPECT_EQ(MyHelper::createFileUrl(""), std::nullopt);

    // The host comes from the environment variable set in SetUp. The port is written out even when
    // it is 80.
    EXPECT_EQ(MyHelper::createSharedUrl("a1B2c3"), "http://web.test:80/shared_record.shtml?public_key=a1B2c3");
    // A key is one query value: it cannot add parameters of its own.
    EXPECT_EQ(MyHelper::createSharedUrl("k&sessionKey=x"),
        "http://web.test:80/shared_record.shtml?public_key=k%26sessionKey%3Dx");
    // An empty key gives no address rather than a link with an empty public_key.
    EXPECT_EQ(MyHelper::createSharedUrl(""), std::nullopt);

    // Pages of a web host on another port are addressed on that port.
    platform::Settings::shared().set("webPort", "8081");
    // The port is read at each call, so the changed setting shows at once in the base address and
    // in the addresses built on it.
    EXPECT_EQ(MyHelper::webBaseUrl(), "http://web.test:8081");
    EXPECT_EQ(MyHelper::createSharedUrl("a1"), "http://web.test:8081/shared_record.shtml?public_key=a1");
}

TEST_F(MyHelperAddresses, PaymentPageOfTheCurrentChild)
{
    // Without an account or a chosen child the page address is still built, with childId 0 and an
    // empty sessionKey.
    EXPECT_EQ(MyHelper::getNotPayBookUrl(), "http://web.test:80/app/pay/book_child_pay.shtml?childId=0&sessionKey=");

    // The session key contains "/", "+" and "&" on purpose, as characters that would change the
    // meaning of a query if they went in unescaped. It enters through a parsed login response, so
    // the mapping to the account is exercised as well.
    auto response = objectWithKeyValues<LoginResponse>(nlohmann::json::parse(R"({
        "loginType": "USER_LOGIN",
        "userLoginResult": {"account": "ann", "sessionKey": "k/1+2&x", "userProfile": {"id": 42}}})"));
    ASSERT_TRUE(response);
    std::shared_ptr<AccountInfo> account = AccountInfo::getAccountInfoWithLoginResponse(*response);
    DBManager::sharedInstance().saveAccountInfo(*account);
    // The session key is taken from the current account, while the child id comes from the store,
    // so both have to be in place before the call.
    AccountInfo::setCurrentAccountProvider([account] { return account; });
    DBManager::sharedInstance().saveInformationItem(KEY_CURRENT_CHILD_ID, "57");
    // Escaped, "/" becomes %2F, "+" becomes %2B and "&" becomes %26. A bare "&" would end the
    // sessionKey value early and start another parameter.
    EXPECT_EQ(MyHelper::getNotPayBookUrl(),
        "http://web.test:80/app/pay/book_child_pay.shtml?childId=57&sessionKey=k%2F1%2B2%26x");
    // The provider is static, so without this the account would stay signed in for later tests in
    // the same process.
    AccountInfo::setCurrentAccountProvider(nullptr);
}

TEST(MyHelper, ScaleRuleNames)
{
    // The position in the list is the rule number: rule 3 is "scale-square-quarter-". The trailing
    // dash belongs to the name, and the bucket is appended straight after it.
    const std::vector<std::string> names = {
        "scale-width-match-height-wrap-", "scale-16x9-", "scale-square-half-", "scale-square-quarter-",
        "scale-square-six-", "scale-square-three-", "scale-width-quarter-height-wrap-", "scale-9x16-half-",
    };
    for (std::int32_t i = 0; i < std::int32_t(names.size()); ++i)
        EXPECT_EQ(MyHelper::getImageScaleRuleName(i), names[size_t(i)]);
    // The first number past the list and the first before it both give an empty name. That is why
    // an unknown rule produces an address ending in "@!640".
    EXPECT_EQ(MyHelper::getImageScaleRuleName(8), "");
    EXPECT_EQ(MyHelper::getImageScaleRuleName(-1), "");
}

TEST(MyHelper, MobileNumbers)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // A valid number is exactly eleven ASCII digits with an accepted prefix: 147 and 170 pass, 154
    // and 160 do not. "18,12345678" is eleven characters long, so only the comma can fail it. The
    // rows in other scripts are also eleven characters, with accepted digits in front, so they
    // fail only because of the script. One literal is split after \xA1, since the digits that
    // follow would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        { "13912345678", true },  { "15012345678", true },  { "14712345678", true },
        { "17012345678", true },  { "18012345678", true },  { "18912345678", true },
        { "15412345678", false }, { "23912345678", false }, { "16012345678", false },
        { "1391234567", false },  { "139123456789", false }, { "18,12345678", false },
        { "15,12345678", false }, { "1391234567a", false }, { " 13912345678", false },
        { "", false },
        // Digits of other scripts are digits to Unicode, not to an operator.
        { "137\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8", false },
        { "15\xD9\xA1" "12345678", false },
        { "1371234567\xDB\xB8", false },
        { "1371234567\xE0\xA5\xAE", false },
        { "137\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96\xEF\xBC\x97\xEF\xBC\x98", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyHelper::validateMobile(c.text), c.valid) << '"' << c.text << '"';
}

TEST(MyHelper, EmojiDetection)
{
    struct Case {
        const char* name;
        std::string text;
        bool emoji;
    };
    // Detection works by fixed code point ranges, not by the full emoji set. Older symbols such as
    // U+00A9 and U+2B50 count, and so does a digit followed by the keycap mark U+20E3, while the
    // unicorn U+1F984 lies outside and gives false. In the row with text around the emoji the
    // literal is split before "b", which is itself a hex digit.
    const std::vector<Case> cases = {
        { "plain Latin", "hello", false },
        { "Chinese", "中文", false },
        { "empty", "", false },
        { "grinning face", "\xF0\x9F\x98\x80", true },
        { "emoji inside text", "a\xF0\x9F\x98\x80" "b", true },
        { "keycap", "1\xE2\x83\xA3", true },
        { "copyright sign", "\xC2\xA9", true },
        { "white smiling face", "\xE2\x98\xBA", true },
        { "star", "\xE2\xAD\x90", true },
        { "outside the ranges (unicorn)", "\xF0\x9F\xA6\x84", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyHelper::stringContainsEmoji(c.text), c.emoji) << c.name;
}

TEST(MyHelper, TeachersDayIsTenthOfSeptemberThisYear)
{
    // The helper compares with the current year, so the clock is pinned to 2016; otherwise the
    // results would change with the year the tests run in.
    PinnedNow now(localDate(2016, 6, 15, 14, 30));
    EXPECT_TRUE(MyHelper::isTeachersDay(localDate(2016, 9, 10, 23, 59)));
    // The right day and month, but a year before the pinned one.
    EXPECT_FALSE(MyHelper::isTeachersDay(localDate(2015, 9, 10, 10)));
    // Midnight right after the last accepted minute, so the day ends with the local calendar date.
    EXPECT_FALSE(MyHelper::isTeachersDay(localDate(2016, 9, 11, 0, 0)));
}

TEST(MyHelper, LunarDates)
{
    struct Case {
        Date date;
        std::string text;
    };
    // The text is animal, stem and branch, month, day. Many rows sit on either side of a turn. On
    // 1954-02-02 at 23:59 it is still the snake year, and the next day starts the horse year. A
    // leap month repeats the number with 闰 in front: in 2017 it starts on July 23 and the seventh
    // month on August 22, so it has 30 days. In January the old lunar year still runs, so
    // 2000-01-01 belongs to 己卯. The table covers 1921-02-08 to 2100-02-08, and other dates give an
    // empty text.
    const std::vector<Case> cases = {
        { localDate(1921, 2, 8), "鸡(辛酉)年 正月 初一" },
        { localDate(1921, 2, 8, 23, 59), "鸡(辛酉)年 正月 初一" },
        { localDate(1922, 7, 24), "狗(壬戌)年 六月 初一" },
        { localDate(1949, 10, 1), "牛(己丑)年 八月 初十" },
        { localDate(1950, 2, 17), "虎(庚寅)年 正月 初一" },
        { localDate(1954, 2, 2, 23, 59), "蛇(癸巳)年 腊月 廿九" },
        { localDate(1954, 2, 3), "马(甲午)年 正月 初一" },
        { localDate(1987, 7, 25), "兔(丁卯)年 六月 三十" },
        { localDate(1987, 7, 26), "兔(丁卯)年 闰六月 初一" },
        { localDate(1987, 8, 24), "兔(丁卯)年 七月 初一" },
        { localDate(2012, 8, 23), "龙(壬辰)年 七月 初七" },
        { localDate(1980, 2, 16), "猴(庚申)年 正月 初一" },
        { localDate(2000, 1, 1), "兔(己卯)年 十一月 廿五" },
        { localDate(2008, 2, 7), "鼠(戊子)年 正月 初一" },
        { localDate(2019, 2, 5), "猪(己亥)年 正月 初一" },
        { localDate(2016, 2, 8), "猴(丙申)年 正月 初一" },
        { localDate(2017, 7, 22), "鸡(丁酉)年 六月 廿九" },
        { localDate(2017, 7, 23), "鸡(丁酉)年 闰六月 初一" },
        { localDate(2017, 8, 22), "鸡(丁酉)年 七月 初一" },
        { localDate(2020, 5, 23), "鼠(庚子)年 闰四月 初一" },
        { localDate(2021, 2, 11, 23, 59), "鼠(庚子)年 腊月 三十" },
        { localDate(2021, 2, 12), "牛(辛丑)年 正月 初一" },
        { localDate(2022, 1, 1), "牛(辛丑)年 十一月 廿九" },
        { localDate(2023, 3, 21), "兔(癸卯)年 二月 三十" },
        { localDate(2023, 3, 22), "兔(癸卯)年 闰二月 初一" },
        { localDate(2030, 6, 1), "狗(庚戌)年 五月 初一" },
        { localDate(2100, 2, 8, 23, 59), "羊(己未)年 腊月 三十" },
        // Outside the table's years.
        { localDate(1921, 2, 7, 23, 59), "" },
        { localDate(1900, 1, 1), "" },
        { localDate(2100, 2, 9), "" },
        { localDate(2100, 6, 1), "" },
        { localDate(2150, 1, 1), "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyHelper::LunarForSolar(c.date), c.text) << DateHelper::formaterDate(DateHelper::changeTime(c.date), 3);
}

TEST(MyHelper, ZodiacSigns)
{
    struct Case {
        std::int32_t month;
        std::int32_t day;
        std::string sign;
    };
    // Rows come in pairs around the day a sign changes, and 魔羯 spans the turn of the year, from
    // 12/22 to 1/19. No year is passed, so February 29 is accepted. The number of exclamation
    // marks tells the errors apart: one for a month or day out of range, two for a February day
    // past 29, three for day 31 in a month of 30. February 31 gives two, so February is decided
    // before the general month length.
    const std::vector<Case> cases = {
        { 1, 19, "魔羯" },  { 1, 20, "水瓶" },  { 2, 29, "双鱼" },  { 3, 20, "双鱼" },
        { 3, 21, "白羊" },  { 4, 30, "金牛" },  { 8, 22, "狮子" },  { 8, 23, "处女" },
        { 12, 21, "射手" }, { 12, 22, "魔羯" }, { 12, 31, "魔羯" },
        { 2, 30, "错误日期格式!!" }, { 2, 31, "错误日期格式!!" },
        { 13, 1, "错误日期格式!" }, { 0, 5, "错误日期格式!" }, { 5, 0, "错误日期格式!" }, { 5, 32, "错误日期格式!" },
        { 4, 31, "错误日期格式!!!" }, { 11, 31, "错误日期格式!!!" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyHelper::getAstroWithMonth(c.month, c.day), c.sign) << c.month << "/" << c.day;
}

TEST(MyHelper, ZodiacAnimals)
{
    struct Case {
        std::int32_t year;
        std::string animal;
    };
    // The twelve animals repeat from 1804, the first year known: 2016 - 1804 = 212, which leaves 8
    // when divided by 12 and gives 猴, the ninth animal. 2020 leaves 0 and gives 鼠 again. Earlier
    // and negative years give 未知 instead of a negative index.
    const std::vector<Case> cases = {
        { 1804, "鼠" }, { 1805, "牛" }, { 2016, "猴" }, { 2020, "鼠" }, { 1803, "未知" }, { -5, "未知" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyHelper::getAmimalWithYear(c.year), c.animal) << c.year;
}

TEST(MyHelper, ServerAddressIsKeptInTheUserDefaults)
{
    // Expects that no address has been stored before the test, and the removal at the end leaves
    // it that way.
    EXPECT_EQ(MyHelper::getServerAddress(), std::nullopt);
    MyHelper::saveServerAddress("http://10.0.0.2:8080");
    // Saving an empty address is ignored: the earlier one survives, as the next line shows. Only
    // removeServerAddress clears it.
    MyHelper::saveServerAddress("");
    EXPECT_EQ(MyHelper::getServerAddress(), "http://10.0.0.2:8080");

    // A second object opened on the same path sees only what has been written out, so this proves
    // that the address is stored and not merely held in memory.
    platform::UserDefaults reread(platform::UserDefaults::standardPath());
    EXPECT_EQ(reread.stringForKey("kServerAddress"), "http://10.0.0.2:8080");

    MyHelper::removeServerAddress();
    EXPECT_EQ(MyHelper::getServerAddress(), std::nullopt);
}

TEST(MyHelper, TextMeasuringFollowsThePlatformRule)
{
    setScreen(320, 2);
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::int64_t fontSize;
        platform::CGSize size;
    };
    // Wide characters advance by the font size, Latin ones by their width
    // in a Helvetica-class face ("x", "y", "z" half an em); a line is
    // round(1.2 x size) high.
    const std::vector<Case> cases = {
        { "one Chinese line", "测试文本", 200, 15, { 60, 18 } },
        { "Latin line", "xyzx", 200, 20, { 40, 24 } },
        { "wraps at the width", "一二三四五六七八九十", 50, 10, { 50, 24 } },
        { "empty", "", 100, 15, { 0, 0 } },
    };
    for (const Case& c : cases) {
        platform::CGSize size = MyHelper::textFrameWithString(c.text, c.width, c.fontSize);
        EXPECT_DOUBLE_EQ(size.width, c.size.width) << c.name;
        EXPECT_DOUBLE_EQ(size.height, c.size.height) << c.name;
    }
    EXPECT_EQ(MyHelper::textAttributedStringFrame("测试", 200, 15), MyHelper::textFrameWithString("测试", 200, 15));
    // Here the two functions part: empty attributed text is measured as a single space and so
    // keeps the height of a line, where textFrameWithString gives 0 by 0.
    EXPECT_EQ(MyHelper::textAttributedStringFrame("", 200, 20), MyHelper::textFrameWithString(" ", 200, 20));
    EXPECT_DOUBLE_EQ(MyHelper::textOfAlineHeightWithFontSize(15), 18);
    // 1.2 x 17 = 20.4 rounds to 20, a case where the rounding shows, unlike 1.2 x 15 = 18 above.
    EXPECT_DOUBLE_EQ(MyHelper::textOfAlineHeightWithFontSize(17), 20);
}

TEST(MyHelper, EmptyStateViewLayout)
{
    setScreen(375, 2, 667);
    // Registered before the view is built, so that the lookup by name finds a picture. Its own
    // size of 300 by 300 differs from the frame of 150 by 150 expected below, which shows that the
    // frame does not follow the image.
    platform::UIImage::registerNamedImage("no_data_error_new", { 300, 300 });
    platform::UIViewPtr view = MyHelper::showNoDataWithString("暂无数据");
    ASSERT_TRUE(view);
    // Full screen width, and half of the height left after 64 points: (667 - 64) / 2 = 301.5.
    EXPECT_EQ(view->frame(), platform::CGRect(0, 0, 375, (667.0 - 64) / 2));
    // The checks below index the subviews, picture first and label second, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(view->subviews().size(), 2u);

    auto picture = std::dynamic_pointer_cast<platform::UIImageView>(view->subviews()[0]);
    ASSERT_TRUE(picture);
    // Centred across: 187.5 - 75 = 112.5 on the left, and the same distance is left over on the
    // right.
    EXPECT_EQ(picture->frame(), platform::CGRect(375.0 / 2 - 75, 35, 150, 150));
    EXPECT_EQ(picture->contentMode(), platform::UIViewContentMode::ScaleAspectFit);
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->name, "no_data_error_new");

    auto label = std::dynamic_pointer_cast<platform::UILabel>(view->subviews()[1]);
    ASSERT_TRUE(label);
    // The label starts where the picture ends, 35 + 150 = 185, and spans the full width so that
    // its centred text lines up with the picture.
    EXPECT_EQ(label->frame(), platform::CGRect(0, 185, 375, 20));
    EXPECT_EQ(label->text(), "暂无数据");
    EXPECT_EQ(label->font().fontName, "HelveticaNeue-CondensedBold");
    EXPECT_EQ(label->font().pointSize, 16);
    EXPECT_EQ(label->textAlignment(), platform::NSTextAlignment::Center);
    EXPECT_EQ(label->textColor().alpha, 0.5);
}

}
}
