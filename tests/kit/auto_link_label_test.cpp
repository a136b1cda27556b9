#include "kit/auto_link_label.h"

#include "platform/ui/text_range.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

struct AutoLinkFound {
    unsigned kind;
    std::string text;
    NSRange range;
    bool operator==(const AutoLinkFound&) const = default;
};

void PrintTo(const AutoLinkFound& link, std::ostream* out)
{
    *out << link.kind << ":\"" << link.text << "\"@" << link.range.location << "+" << link.range.length;
}

// The UTF-16 range of the fragment's first occurrence in the text.
NSRange autoLinkRangeIn(const std::string& text, const std::string& fragment)
{
    auto at = text.find(fragment);
    EXPECT_NE(at, std::string::npos) << fragment;
    return { utf16Length(text.substr(0, at)), utf16Length(fragment) };
}

std::vector<AutoLinkFound> autoLinksOf(const std::string& text)
{
    std::vector<AutoLinkFound> found;
    for (const auto& link : AutoLinkLabel::findAutoLinks(text)) {
        EXPECT_EQ(link.type, NSTextCheckingTypeCorrection);
        unsigned kind = 0;
        while (kind < kAutoLinkTypeCount && !link.value.starts_with(AutoLinkLabel::linkPrefixes()[kind]))
            ++kind;
        EXPECT_EQ(link.value, std::string(AutoLinkLabel::linkPrefixes()[kind]) + link.text);
        found.push_back({ kind, link.text, link.range });
    }
    return found;
}

struct AutoLinkTapRecorder : AutoLinkLabelDelegate {
    void autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type) override
    {
        taps.emplace_back(link, type);
    }
    std::vector<std::pair<std::string, unsigned>> taps;
};

}

TEST(AutoLinkLabel, FindsEachKindInMixedChineseTextWithUtf16Ranges)
{
    // The emoji in front takes two UTF-16 units, so every range after it
    // shows whether ranges are counted as the label counts them.
    const std::string text = "😀#春游#报名写信 li@kids.cn 或看 www.example.com/a?b=1 或打13912345678，座机01012345678。";
    auto links = autoLinksOf(text);
    // The @ kind runs from the address's "@" to the end of the text and
    // meets the web address found before, so it is dropped whole and the
    // e-mail address gets its own link.
    EXPECT_EQ(links, (std::vector<AutoLinkFound> {
        { AutoLinkTypeURL, "www.example.com/a?b=1", autoLinkRangeIn(text, "www.example.com/a?b=1") },
        { AutoLinkTypePhoneNumber, "13912345678", autoLinkRangeIn(text, "13912345678") },
        { AutoLinkTypeEmail, "li@kids.cn", autoLinkRangeIn(text, "li@kids.cn") },
        { AutoLinkTypePoundSign, "#春游#", autoLinkRangeIn(text, "#春游#") },
        { AutoLinkTypeTelPhone, "01012345678", autoLinkRangeIn(text, "01012345678") },
    }));
}

TEST(AutoLinkLabel, EarlierKindsWinAndTheGreedySpansAreKept)
{
    struct Case {
        std::string text;
        std::vector<std::pair<unsigned, std::string>> links;
    };
    const std::vector<Case> cases {
        // The third digit 4 is excluded after 15.
        { "号码15412345678", {} },
        { "号码13912345678", { { AutoLinkTypePhoneNumber, "13912345678" } } },
        // An @-link runs to the end of the text.
        { "联系@王老师 明天见", { { AutoLinkTypeAt, "@王老师 明天见" } } },
        // ... and is dropped whole when it meets an address found before.
        { "请@小明 看 http://a.cn/x 的通知", { { AutoLinkTypeURL, "http://a.cn/x" } } },
        // An address inside an @-link gets no link of its own.
        { "邮箱 abc@test.com 后面", { { AutoLinkTypeAt, "@test.com 后面" } } },
        // Two or more "#" link everything from the first to the last.
        { "#a# 和 #b# 完", { { AutoLinkTypePoundSign, "#a# 和 #b#" } } },
        { "HTTPS://Kids.CN/x 大写", { { AutoLinkTypeURL, "HTTPS://Kids.CN/x" } } },
        { "座机 02112345678", { { AutoLinkTypeTelPhone, "02112345678" } } },
    };
    for (const auto& c : cases) {
        std::vector<std::pair<unsigned, std::string>> found;
        for (const auto& link : autoLinksOf(c.text))
            found.emplace_back(link.kind, link.text);
        EXPECT_EQ(found, c.links) << c.text;
    }
}

TEST(AutoLinkLabel, ShowsTheTextAndReportsTapsWithTextAndKind)
{
    auto label = std::make_shared<AutoLinkLabel>(CGRect(0, 0, 300, 100));
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->font(), UIFont::systemFontOfSize(14));
    auto recorder = std::make_shared<AutoLinkTapRecorder>();

    label->setAutoLinkText("打13912345678或看 www.kids.cn");
    EXPECT_EQ(label->autoLinkText(), "打13912345678或看 www.kids.cn");
    EXPECT_EQ(label->text(), "打13912345678或看 www.kids.cn");
    ASSERT_EQ(label->links().size(), 2u);
    EXPECT_EQ(label->attributedText().attributesAtIndex(label->links()[0].range.location).foregroundColor,
        (UIColor { 0, 0, 1, 1 })) << "links are blue";

    EXPECT_TRUE(label->tapLinkWithText("13912345678")) << "no delegate: the tap does nothing";
    label->setADelegate(recorder);
    EXPECT_TRUE(label->tapLinkWithText("13912345678"));
    EXPECT_TRUE(label->tapLinkWithText("www.kids.cn"));
    EXPECT_EQ(recorder->taps, (std::vector<std::pair<std::string, unsigned>> {
        { "13912345678", AutoLinkTypePhoneNumber }, { "www.kids.cn", AutoLinkTypeURL } }));

    // Links the label did not make (plain address links) are not its kinds.
    label->addLinkToURL("http://other", { 0, 1 });
    EXPECT_TRUE(label->tapLinkWithText("打"));
    EXPECT_EQ(recorder->taps.size(), 2u);

    label->setAutoLinkText("没有链接");
    EXPECT_TRUE(label->links().empty()) << "a new text replaces the links";
    label->setAutoLinkText("");
    EXPECT_EQ(label->text(), "");
    EXPECT_TRUE(label->links().empty());
}

TEST(AutoLinkLabel, ThreadsThatAskFirstTogetherShareOneSetOfPatterns)
{
    const std::string text = "看 www.kids.cn 或打13912345678";
    std::vector<std::vector<TextLink>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&result, &text] { result = AutoLinkLabel::findAutoLinks(text); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), 2u);
        EXPECT_EQ(result[0].value, "url->www.kids.cn");
        EXPECT_EQ(result[1].value, "phoneNumber->13912345678");
    }
}
