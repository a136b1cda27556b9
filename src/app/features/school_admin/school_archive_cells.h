#pragma once

#include "platform/ui/table_view_cell.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

struct SchoolArchivesModel;

// The rows of a school archive. The two post rows have a reading mode (the
// kindergarten page, the archive manager) and an add mode (choosing posts
// for the archive), which adds the button "设为园区档案" and makes the row
// taller; each states its own height so a table can ask before it has a
// cell. W below is the main screen's width. Main thread only.

// An album post: the album frame with the cover, the text and the time.
class RecordGeneralCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReadingIdentifier = "RecordGeneralCell";
    static constexpr const char* kArchiveIdentifier = "recordGeneral";

    RecordGeneralCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isAddArchives);
    std::string className() const override { return "RecordGeneralCell"; }

    // The album ignores the flag; its height does not depend on the post.
    void configCellWithSchoolArchivesModel(const SchoolArchivesModel& model, bool isAddArchives);
    // 170 in add mode, 130 otherwise.
    static double cellHeightWithSureSchoolArchives(bool isAddArchives);
    void schoolArchivesAction();

    std::function<void()> SchoolArchivesBlook;

    const std::shared_ptr<platform::UIImageView>& headerImgV() const { return m_headerImgV; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UIButton>& archivesBtn() const { return m_archivesBtn; }

private:
    void configUI(bool isAddArchives);

    std::shared_ptr<platform::UIImageView> m_headerImgV;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIButton> m_archivesBtn;
};

// A notice post: title and time, the cover when there is one, at most two
// lines of text.
class ClassAnnouncementCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReadingIdentifier = "AnnouncementCell";
    static constexpr const char* kArchiveIdentifier = "classAnnouncement";

    ClassAnnouncementCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isAddArchives);
    std::string className() const override { return "ClassAnnouncementCell"; }

    // Give the flag the cell was made with.
    void configCellWithSchoolArchivesModel(const SchoolArchivesModel& model, bool isAddArchives);
    // 30 (or the cover's (W - 20) x 0.44 + 35), plus the text (at most 40)
    // and 10 when there is text, plus 45 in add mode, plus 10.
    static double cellHeightWithSchoolArchivesModel(const SchoolArchivesModel& model, bool sureSchoolArchives);
    void schoolArchivesAction();

    std::function<void()> SchoolArchivesBlook;

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UIImageView>& titleImgV() const { return m_titleImgV; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UIButton>& archivesBtn() const { return m_archivesBtn; }

private:
    void configUI(bool isAddArchives);

    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIImageView> m_titleImgV;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UIButton> m_archivesBtn;
};

// The archive's title row "园区档案", with the principal's "管理" button.
class TitleCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TitleCell";
    static constexpr double kHeight = 60;

    TitleCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isManager);
    std::string className() const override { return "TitleCell"; }
    void editAction();

    std::function<void()> EditSchoolArchivesBlook;

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    // Null without the principal's button.
    const std::shared_ptr<platform::UIButton>& manageButton() const { return m_manageButton; }

private:
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIButton> m_manageButton;
};

// The archive's post kinds.
inline constexpr const char* kArchiveAlbum = "CLASS_ALBUM";
inline constexpr const char* kArchiveNotice = "CLASS_NOTICE";

}
