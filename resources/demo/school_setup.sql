-- The school set-up area's part of the demo: kindergartens to find (each a
-- row of schools with its place in school_setup_places), their classes,
-- and a child of the demo parent whose application (class_applications
-- of the school) waits for a teacher. Ids 17000-17999 in shared tables.
--
-- Places: 上海市徐汇区 (310104, 32 kindergartens: the search around a
-- position there lists the nearest twenty), 北京市东城区 (110101, 12: the
-- wheels' first place, so a chosen place pages by ten) and 广东省广州市天河区
-- (440106, 3); 天津市 has none. The demo's own school 12 is in 徐汇区.

CREATE TABLE school_setup_places (
    schoolId INTEGER PRIMARY KEY,
    shortName TEXT NOT NULL,
    address TEXT NOT NULL,
    areaCode TEXT NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL
);
-- A class's grade (1 托班 … 7 招生班) and graduation state; a class without
-- a row is of grade 0 and not graduated.
CREATE TABLE school_setup_class_kinds (classId INTEGER PRIMARY KEY, type INTEGER NOT NULL, status INTEGER NOT NULL DEFAULT 1);
-- 阳光幼儿园's recruitment class (the kindergarten page's 招生班, 23100).
INSERT INTO school_setup_class_kinds VALUES (23100, 7, 1);

INSERT INTO school_setup_places VALUES (12, '阳光幼儿园', '上海市徐汇区漕溪北路88号', '310104', 31.1880, 121.4370);

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32)
INSERT INTO schools SELECT 17000 + i, '徐汇区第' || i || '幼儿园' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32)
INSERT INTO school_setup_places
SELECT 17000 + i, '徐汇第' || i || '幼', '上海市徐汇区天钥桥路' || (i * 10) || '号', '310104', 31.1800 + i * 0.002, 121.4300 + i * 0.001 FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
INSERT INTO schools SELECT 17040 + i, '东城区春苗第' || i || '幼儿园' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
INSERT INTO school_setup_places
SELECT 17040 + i, '春苗' || i || '幼', '北京市东城区东四大街' || i || '号', '110101', 39.9200 + i * 0.001, 116.4100 + i * 0.001 FROM n;

INSERT INTO schools VALUES (17101, '天河星星幼儿园'), (17102, '天河花园幼儿园'), (17103, '天河第一幼儿园');
INSERT INTO school_setup_places VALUES
    (17101, '星星幼儿园', '广州市天河区体育西路1号', '440106', 23.1350, 113.3210),
    (17102, '花园幼儿园', '广州市天河区天河路200号', '440106', 23.1380, 113.3300),
    (17103, '天河一幼', '广州市天河区中山大道5号', '440106', 23.1250, 113.3500);

INSERT INTO classes VALUES (17201, 17001, '小一班'), (17202, 17001, '中一班'), (17203, 17001, '大一班'),
    (17204, 17101, '星星小班'), (17205, 17101, '星星大班');
INSERT INTO school_setup_class_kinds VALUES (101, 2, 1), (102, 3, 1), (17201, 2, 1), (17202, 3, 1), (17203, 4, 1),
    (17204, 2, 1), (17205, 4, 1);

-- The demo parent's second child waits for 徐汇区第1幼儿园's 中一班.
INSERT INTO children VALUES (17301, '李小雨', 0, 0, 1651363200000, '');
INSERT INTO guardians VALUES (2001, 17301, 'FATHER');
INSERT INTO class_applications VALUES (17301, 17202, 2001);
