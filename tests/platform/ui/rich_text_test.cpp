/*
 * Tests the path from pattern matching to tappable text: a regular expression yields ranges, an
 * attributed string carries attributes over ranges, and a label turns detected links and phone
 * numbers into taps for its delegate. Ranges are a location and a length in UTF-16 units, so an
 * emoji takes two and a Han character here takes one. The label goes into a key, visible window
 * before any tap, because tapLink is handed just the link's text and no view.
 */
#include "platform/ui/application.h"
#include "platform/ui/attributed_label.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/regular_expression.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

namespace {

// Joins links into one string such as "2+11=13800138000 14+12=01088886666", location plus length
// and then the value, so a case compares against a single literal. No links gives an empty string.
std::string describeRanges(const std::vector<TextLink>& links)
{
    std::string out;
    for (const auto& link : links)
        out += (out.empty() ? "" : " ") + std::to_string(link.range.location) + "+" + std::to_string(link.range.length) + "="
            + link.value;
    return out;
}

}

TEST(RegularExpression, MatchesInUtf16UnitsWithIcuSyntax)
{
    struct Case {
        const char* pattern;
        const char* text;
        std::vector<NSRange> ranges;
    };
    // In the fourth row 1234 is passed over: the lookahead rejects 123 because a 4 follows, and no
    // other digit there is a 1, so the next match is 199 at unit 9.
    const Case cases[] = {
        { "[0-9]+", "a12b345", { { 1, 2 }, { 4, 3 } } },
        { "b", "😀b😀b", { { 2, 1 }, { 5, 1 } } },              // each emoji counts two
        { "\\p{Han}+", "ab中文cd字", { { 2, 2 }, { 6, 1 } } },   // ICU property classes
        { "(?<![0-9])1[0-9]{2}(?![0-9])", "123 1234 199", { { 0, 3 }, { 9, 3 } } },
        { "\\[[^\\]]+\\]", "好[微笑]的[哈哈]", { { 1, 4 }, { 6, 4 } } },
    };
    for (const auto& c : cases) {
        auto expression = NSRegularExpression::regularExpressionWithPattern(c.pattern);
        ASSERT_TRUE(expression) << c.pattern;
        std::vector<NSRange> found;
        for (const auto& match : expression->matchesInString(c.text))
            found.push_back(match.range);
        EXPECT_EQ(found, c.ranges) << c.pattern << " in " << c.text;
    }
    auto groups = NSRegularExpression::regularExpressionWithPattern("(a)|(b)");
    auto match = groups->firstMatchInString("xb");
    ASSERT_TRUE(match);
    // Index 0 is the first capture, not the whole match. The match came through (b), so (a) took
    // no part and its location is NSNotFound.
    EXPECT_EQ(match->groups[0].location, NSNotFound);
    EXPECT_EQ(match->groups[1], (NSRange { 1, 1 }));
    // $0 stands for the whole match, so a and b are each wrapped while the unmatched c is copied
    // through.
    EXPECT_EQ(groups->stringByReplacingMatchesInString("abc", "<$0>"), "<a><b>c");
    auto within = NSRegularExpression::regularExpressionWithPattern("a")->matchesInString("aaaa", NSRange { 1, 2 });
    EXPECT_EQ(within.size(), 2u);

    std::string error;
    EXPECT_FALSE(NSRegularExpression::regularExpressionWithPattern("(unclosed", 0, &error));
    EXPECT_NE(error.find("U_REGEX"), std::string::npos) << error;
}

TEST(AttributedString, RunsSplitMergeAndMeasure)
{
    NSAttributedString text("xyzxyz世界", { .font = UIFont::systemFontOfSize(10), .foregroundColor = UIColor::blackColor() });
    ASSERT_EQ(text.length(), 8u);
    EXPECT_TRUE(text.addAttributes({ .foregroundColor = UIColor::redColor(), .link = "http://a.b" }, { 6, 2 }));
    EXPECT_FALSE(text.addAttributes({ .foregroundColor = UIColor::redColor() }, { 6, 5 })) << "past the end";
    // The refused range, 6 + 5 = 11 against a length of 8, left no trace: there are still just the
    // two runs made by the first call.
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[1].range, (NSRange { 6, 2 }));
    EXPECT_EQ(text.attributesAtIndex(7).link, "http://a.b");
    EXPECT_EQ(text.attributesAtIndex(7).font, UIFont::systemFontOfSize(10)) << "merged over the run's own";
    EXPECT_FALSE(text.attributesAtIndex(2).link);

    // 6 x 5 + 2 x 10 = 50 wide, one line of 12.
    EXPECT_EQ(text.boundingSize(), (CGSize { 50, 12 }));
    // A larger font on the wide characters makes the line taller; at 40
    // points wide the text wraps before them, with 4 points between lines.
    text.addAttributes({ .font = UIFont::systemFontOfSize(20), .paragraphStyle = NSParagraphStyle { .lineSpacing = 4 } }, { 6, 2 });
    EXPECT_EQ(text.boundingSize(), (CGSize { 70, 24 }));
    // The six small letters take 30 of the 40 points and another 20 does not fit. The two wide
    // ones then fill the second line exactly, 2 x 20 = 40.
    EXPECT_EQ(text.boundingSize(40), (CGSize { 40, 12 + 4 + 24 }));

    NSAttributedString emoji("😀x");
    EXPECT_FALSE(emoji.addAttributes({ .font = UIFont::systemFontOfSize(9) }, { 1, 1 })) << "half an emoji";
    emoji.append(text);
    EXPECT_EQ(emoji.length(), 11u);
    // The appended text starts at unit 3, after the emoji and the x, so its index 7 is now 10 and
    // the link moved with it.
    EXPECT_EQ(emoji.attributesAtIndex(10).link, "http://a.b");
}

TEST(AttributedLabel, DetectsLinksAndPhonesAndTapsThem)
{
    struct Case {
        const char* text;
        unsigned types;
        const char* expected;
    };
    const Case cases[] = {
        { "看 http://www.example.com/a?b=1 吧", NSTextCheckingTypeLink, "2+28=http://www.example.com/a?b=1" },
        { "www.example.com", NSTextCheckingTypeLink, "0+15=http://www.example.com" },
        { "电话13800138000或010-88886666", NSTextCheckingTypePhoneNumber, "2+11=13800138000 14+12=01088886666" },
        { "单号138001380001不是电话", NSTextCheckingTypePhoneNumber, "" },
        { "😀13800138000", NSTextCheckingTypePhoneNumber, "2+11=13800138000" },
        { "http://a.cn/13800138000 and 13900139000", NSTextCheckingTypeLink | NSTextCheckingTypePhoneNumber,
            "0+23=http://a.cn/13800138000 28+11=13900139000" },
        { "http://a.cn 13800138000", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeRanges(detectTextLinks(c.text, c.types)), c.expected) << c.text;

    struct Taps : AttributedLabelDelegate {
        std::vector<std::string> taps;
        void didSelectLinkWithURL(AttributedLabel&, const std::string& url) override { taps.push_back("url " + url); }
        void didSelectLinkWithPhoneNumber(AttributedLabel&, const std::string& phone) override { taps.push_back("phone " + phone); }
    };
    auto window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    auto label = UIView::make<AttributedLabel>(CGRect(10, 10, 300, 40));
    auto taps = std::make_shared<Taps>();
    label->setDelegate(taps);
    label->setEnabledTextCheckingTypes(NSTextCheckingTypeLink | NSTextCheckingTypePhoneNumber);
    label->setLinkAttributes({ .foregroundColor = UIColor::rgb(44, 122, 255), .underline = true });
    label->setText("官网www.sprout.cn 客服400-800-1234");
    // Units 0 and 1 are 官网, plain words that become a link only through this call. The range
    // counts in the text just set.
    label->addLinkToURL("sprout://rules", { 0, 2 });
    window->addSubview(label);
    window->makeKeyAndVisible();

    EXPECT_TRUE(tapLink("www.sprout.cn"));
    EXPECT_TRUE(tapLink("400-800-1234"));
    EXPECT_TRUE(tapLink("官网"));
    EXPECT_FALSE(tapLink("客服"));
    EXPECT_EQ(taps->taps, (std::vector<std::string> { "url http://www.sprout.cn", "phone 4008001234", "url sprout://rules" }));
    EXPECT_EQ(label->attributedText().attributesAtIndex(3).foregroundColor, UIColor::rgb(44, 122, 255));
    EXPECT_TRUE(label->attributedText().attributesAtIndex(3).underline);

    label->setHidden(true);
    EXPECT_FALSE(tapLink("官网"));
    window->resignVisible();
}
