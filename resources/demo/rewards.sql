-- The recommendation rewards' part of the demo: each teacher's reward
-- summary (rewards_profiles: stock, recommendation code, what is shared and
-- the current campaign, none when its title is NULL), the kindergartens the
-- teachers recommended (rewards_bonuses, ids 24001-24999; 王丽 has 13, so
-- her list pages, 李静 none, so hers is empty), the bank cards bound
-- (rewards_cards, empty at start), the one verification code the demo
-- "sends" for binding a card (rewards_demo_code, the same as the sign-in's;
-- those asked for wait with the sign-in's, in verification_requests), and
-- each school's recruitment class (rewards_recruitment: 阳光幼儿园's 招生班,
-- open at start and bound to 小一班; the kindergarten page offers it to
-- parents while it is open).
-- Opening times are written relative to now.

CREATE TABLE rewards_profiles (
    userId INTEGER PRIMARY KEY,
    stockBonus INTEGER NOT NULL,
    recommendCode TEXT NOT NULL,
    recommendTitle TEXT NOT NULL,
    recommendContent TEXT NOT NULL,
    recommendPath TEXT NOT NULL,
    recommendMsg TEXT NOT NULL,
    activityTitle TEXT,
    activityContent TEXT
);
CREATE TABLE rewards_bonuses (
    id INTEGER PRIMARY KEY,
    userId INTEGER NOT NULL,
    createTime INTEGER NOT NULL,
    schoolId INTEGER NOT NULL,
    schoolName TEXT NOT NULL,
    status TEXT NOT NULL,
    schoolChildNum INTEGER NOT NULL,
    registerChildNum INTEGER NOT NULL,
    bonus INTEGER NOT NULL,
    remark TEXT NOT NULL DEFAULT ''
);
CREATE TABLE rewards_cards (
    userId INTEGER PRIMARY KEY,
    reallyName TEXT NOT NULL,
    bankName TEXT NOT NULL,
    bankCard TEXT NOT NULL
);
CREATE TABLE rewards_demo_code (code TEXT NOT NULL);
CREATE TABLE rewards_recruitment (
    schoolId INTEGER PRIMARY KEY,
    classId INTEGER NOT NULL,          -- the school's recruitment class
    open INTEGER NOT NULL,             -- 1 while parents may join it
    joinClassId INTEGER NOT NULL       -- the class whose notices and albums it receives
);

INSERT INTO rewards_demo_code VALUES ('246810');

INSERT INTO rewards_profiles VALUES
    (1001, 1200, 'SUN8821', '阳光幼儿园王老师向您推荐露莫', '露莫让老师和家长一起记录孩子的成长：班级群、相册、通知，一个应用全搞定。',
     '/app/recommend/school.shtml', '推荐成功后可获得露莫币奖励',
     '推荐有礼：每推荐一所幼儿园奖励300露莫币', '活动期间推荐的幼儿园注册孩子达到园所规模的一半即可结算，多推多得。'),
    (1002, 0, 'SUN5302', '阳光幼儿园李老师向您推荐露莫', '露莫让老师和家长一起记录孩子的成长。',
     '/app/recommend/school.shtml', '', NULL, NULL);

INSERT INTO rewards_bonuses (id, userId, createTime, schoolId, schoolName, status, schoolChildNum, registerChildNum, bonus, remark) VALUES
    (24001, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 400 * 86400000, 24101, '彩虹幼儿园', 'CHECK_SUCCESS', 120, 80, 300, ''),
    (24002, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 380 * 86400000, 24102, '小太阳幼儿园', 'CHECK_SUCCESS', 90, 45, 300, '已结算到尾号0123的银行卡'),
    (24003, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 200 * 86400000, 24103, '蓝天幼儿园', 'CHECK', 150, 12, 300, ''),
    (24004, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 150 * 86400000, 24104, '绿洲幼儿园', 'CHECK_SUCCESS', 60, 60, 300, ''),
    (24005, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 120 * 86400000, 24105, '星星幼儿园', 'CHECK', 200, 0, 300, ''),
    (24006, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 90 * 86400000, 24106, '童话幼儿园', 'CHECK_SUCCESS', 80, 30, 300, ''),
    (24007, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 60 * 86400000, 24107, '启明幼儿园', 'CHECK', 100, 5, 300, ''),
    (24008, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 45 * 86400000, 24108, '快乐宝贝幼儿园', 'CHECK', 75, 3, 300, ''),
    (24009, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 30 * 86400000, 24109, '金苹果幼儿园', 'CHECK_SUCCESS', 110, 70, 300, ''),
    (24010, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 20 * 86400000, 24110, '小橡树幼儿园', 'CHECK', 95, 10, 300, ''),
    (24011, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 10 * 86400000, 24111, '向日葵幼儿园', 'CHECK', 130, 8, 300, ''),
    (24012, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 5 * 86400000, 24112, '百合幼儿园', 'CAN_APPLY', 40, 30, 300, ''),
    (24013, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 2 * 86400000, 24113, '海豚幼儿园', 'CHECK', 70, 2, 300, '');

INSERT INTO rewards_recruitment VALUES (12, 23100, 1, 101);
