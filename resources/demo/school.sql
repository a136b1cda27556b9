-- The demo school: one kindergarten with two classes, its teachers, parents
-- and children, a chat history in each class group, a private chat and a
-- teachers' group, class moments with pictures, a course table and a week
-- summary; beside it, for what the school keeps to its own people, a parent
-- of another kindergarten's class and a parent whose child is in no class. Loaded into an in-memory database at every start of the demo
-- back end; what the application writes lives until the process ends.
--
-- Times are in milliseconds from demo_clock.base; at load every time is
-- moved so that base falls one day before the demo starts, and the history
-- always reads as recent.
--
-- Passwords are stored as unsalted SHA-256 hex digests, the form earlier
-- versions kept; the demo keeps each salted from its first sign-in on.
-- demo_accounts lists the sign-ins the demo prints at start (they are
-- public by design).

CREATE TABLE demo_clock (base INTEGER NOT NULL);
-- The last id each space of tables handed out (demoNextId): tables whose
-- rows one address names by id alone share one counter.
CREATE TABLE demo_id_spaces (space TEXT PRIMARY KEY, last INTEGER NOT NULL);
INSERT INTO demo_clock VALUES (1765000000000);

CREATE TABLE schools (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE classes (id INTEGER PRIMARY KEY, schoolId INTEGER NOT NULL, className TEXT NOT NULL);
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    account TEXT NOT NULL UNIQUE,
    passwordHash TEXT NOT NULL,
    displayName TEXT NOT NULL,
    userType INTEGER NOT NULL,          -- 1 parent, 2 teacher
    schoolId INTEGER NOT NULL DEFAULT 0,
    schoolMaster INTEGER NOT NULL DEFAULT 0,
    gender INTEGER NOT NULL DEFAULT 0,
    picture TEXT NOT NULL DEFAULT '',
    updateTime INTEGER NOT NULL
);
CREATE TABLE children (
    id INTEGER PRIMARY KEY,
    displayName TEXT NOT NULL,
    classId INTEGER NOT NULL,
    gender INTEGER NOT NULL,
    birthday INTEGER NOT NULL,
    picture TEXT NOT NULL DEFAULT ''
);
CREATE TABLE guardians (userId INTEGER NOT NULL, childId INTEGER NOT NULL, relation TEXT NOT NULL);
CREATE TABLE teaching (userId INTEGER NOT NULL, classId INTEGER NOT NULL);
-- A child's application to a class (one per child), sent by a parent and
-- waiting for a teacher of that class: the family's kindergarten search
-- shows it, the class's member list offers it to be accepted or refused.
CREATE TABLE class_applications (childId INTEGER PRIMARY KEY, classId INTEGER NOT NULL, parentId INTEGER NOT NULL);
CREATE TABLE demo_accounts (role TEXT NOT NULL, account TEXT NOT NULL, password TEXT NOT NULL);
CREATE TABLE sessions (sessionKey TEXT PRIMARY KEY, userId INTEGER NOT NULL);
CREATE TABLE chat_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    receiverType INTEGER NOT NULL,      -- 1 class group, 2 teachers of a school, 3 private
    receiverId INTEGER NOT NULL,
    senderId INTEGER NOT NULL,
    contentType INTEGER NOT NULL,       -- 1 text, 2 picture, 3 voice, 4 video, 5 share card
    content TEXT NOT NULL,
    contentDuration INTEGER NOT NULL DEFAULT 0,
    sendTime INTEGER NOT NULL,
    updateTime INTEGER NOT NULL,
    messageRevoked INTEGER NOT NULL DEFAULT 0,  -- withdrawn by its sender: kept, shown as a notice
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX chat_messages_by_update ON chat_messages (updateTime);
CREATE TABLE class_moments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    classId INTEGER NOT NULL,
    momentType TEXT NOT NULL,           -- CLASS_NOTICE, CLASS_ALBUM, WEEK_SUMMARY, CLASS_COURSE, ...
    senderId INTEGER NOT NULL,
    content TEXT NOT NULL,
    pictures TEXT NOT NULL DEFAULT '',  -- picture paths, comma separated
    updateTime INTEGER NOT NULL
);
CREATE INDEX class_moments_by_class ON class_moments (classId, updateTime);
CREATE TABLE courses (classId INTEGER NOT NULL, weekday INTEGER NOT NULL, period INTEGER NOT NULL, subject TEXT NOT NULL);
CREATE TABLE week_summaries (classId INTEGER NOT NULL, weekStart TEXT NOT NULL, summary TEXT NOT NULL);

INSERT INTO schools VALUES (12, '阳光幼儿园'), (13, '海湾幼儿园');
INSERT INTO classes VALUES (101, 12, '小一班'), (102, 12, '中二班'), (131, 13, '海湾小班');

INSERT INTO users VALUES
    (1001, '13800000001', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '王丽', 2, 12, 1, 0, '/demo/pictures/avatar-teacher.png', 1765000000000),
    (1002, '13800000002', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '李静', 2, 12, 0, 0, '', 1765000000000),
    (2001, '13900000001', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '张伟', 1, 0, 0, 1, '/demo/pictures/avatar-parent.png', 1765000000000),
    (2002, '13900000002', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '刘芳', 1, 0, 0, 0, '', 1765000000000),
    (2003, '13900000003', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '陈强', 1, 0, 0, 1, '', 1765000000000),
    -- Two parents outside this school, for what its people alone may see:
    -- one with a child in another school's class, one whose child is in
    -- no class at all. Neither is printed among the demo's accounts.
    (2004, '13900000004', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '周涛', 1, 0, 0, 1, '', 1765000000000),
    (2005, '13900000005', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '吴静', 1, 0, 0, 0, '', 1765000000000);

INSERT INTO children VALUES
    (301, '张小明', 101, 1, 1640995200000, ''),
    (302, '刘欣怡', 101, 0, 1643673600000, ''),
    (303, '陈浩', 102, 1, 1612137600000, ''),
    (304, '周小宇', 131, 1, 1641081600000, ''),
    (305, '吴小可', 0, 0, 1643760000000, '');
INSERT INTO guardians VALUES (2001, 301, 'FATHER'), (2002, 302, 'MOTHER'), (2003, 303, 'FATHER'), (2004, 304, 'FATHER'), (2005, 305, 'MOTHER');
INSERT INTO teaching VALUES (1001, 101), (1001, 102), (1002, 102);

INSERT INTO demo_accounts VALUES ('老师', '13800000001', 'sprout2026'), ('家长', '13900000001', 'sprout2026');

INSERT INTO chat_messages (receiverType, receiverId, senderId, contentType, content, sendTime, updateTime) VALUES
    (1, 101, 1001, 1, '各位家长早上好！今天天气转凉，请给孩子多带一件外套。', 1765000060000, 1765000060000),
    (1, 101, 2001, 1, '收到，谢谢王老师！', 1765000180000, 1765000180000),
    (1, 101, 2002, 1, '好的，欣怡今天会带外套。', 1765000300000, 1765000300000),
    (1, 101, 1001, 2, '/demo/pictures/moment-1.png', 1765001800000, 1765001800000),
    (1, 101, 1001, 1, '下午的手工课孩子们做了小灯笼，照片已经发到班级相册。', 1765001860000, 1765001860000),
    (1, 102, 1002, 1, '中二班的家长们好，明天上午有体检，请不要迟到。', 1765000600000, 1765000600000),
    (1, 102, 2003, 1, '明白，李老师辛苦了。', 1765000720000, 1765000720000),
    (2, 12, 1001, 1, '下周一园务会议，请各位老师准时参加。', 1765001200000, 1765001200000),
    (3, 2001, 1001, 1, '张爸爸您好，小明今天午饭吃得很好。', 1765002400000, 1765002400000),
    (3, 1001, 2001, 1, '太好了，谢谢王老师费心！', 1765002520000, 1765002520000);

INSERT INTO class_moments (classId, momentType, senderId, content, pictures, updateTime) VALUES
    (101, 'CLASS_NOTICE', 1001, '周五下午举行亲子运动会，请家长准时参加。', '', 1765000900000),
    (101, 'CLASS_ALBUM', 1001, '手工课：小灯笼', '/demo/pictures/moment-1.png,/demo/pictures/moment-2.png', 1765001740000),
    (101, 'WEEK_SUMMARY', 1001, '本周我们学习了秋天的树叶，认识了三种颜色。', '', 1765003000000),
    (101, 'CLASS_COURSE', 1001, '本周课程表已更新', '', 1765003060000),
    (102, 'CLASS_NOTICE', 1002, '明天上午体检，请穿方便脱的衣服。', '', 1765000660000),
    (102, 'CLASS_ALBUM', 1002, '户外活动', '/demo/pictures/moment-2.png', 1765000780000);

INSERT INTO courses VALUES
    (101, 1, 1, '语言'), (101, 1, 2, '美术'), (101, 2, 1, '数学'), (101, 2, 2, '音乐'),
    (101, 3, 1, '科学'), (101, 3, 2, '体育'), (101, 4, 1, '语言'), (101, 4, 2, '手工'),
    (101, 5, 1, '社会'), (101, 5, 2, '户外游戏'),
    (102, 1, 1, '数学'), (102, 2, 1, '语言'), (102, 3, 1, '音乐'), (102, 4, 1, '体育'), (102, 5, 1, '美术');
INSERT INTO week_summaries VALUES
    (101, '2025-12-01', '本周我们学习了秋天的树叶，认识了三种颜色；手工课做了小灯笼。'),
    (102, '2025-12-01', '本周完成了体检，户外活动练习了跳绳。');
