-- The picture-book lending of the demo school (the picture_books area):
-- 28 books of the school's library (two copies share the ISBN
-- 9787500676690, one book alone has 9787533259563; the last four are the
-- audio-book player's), electronic pages and
-- reading experiences of the first books, the children's borrowing
-- memberships and loans, and two more children of 小一班 (ids 16301, 16302)
-- so that the teachers' desk shows a child without membership and one
-- whose membership has run out. 张小明 (301, the demo parent's child) has an
-- open membership with two books out; 刘欣怡 (302) holds three books, the
-- desk's limit. Times are relative to now.

CREATE TABLE picture_books_books (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    desp TEXT NOT NULL,
    cover TEXT NOT NULL DEFAULT '',
    isbn TEXT NOT NULL,
    audio INTEGER NOT NULL DEFAULT 0,
    audioCanPlay INTEGER NOT NULL DEFAULT 0,
    audiobook TEXT NOT NULL DEFAULT '',
    publisher TEXT NOT NULL DEFAULT '',
    borrowCount INTEGER NOT NULL DEFAULT 0,
    sort INTEGER NOT NULL
);
CREATE TABLE picture_books_pages (bookId INTEGER NOT NULL, idx INTEGER NOT NULL, picture TEXT NOT NULL);
CREATE TABLE picture_books_replies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bookId INTEGER NOT NULL,
    senderId INTEGER NOT NULL,
    content TEXT NOT NULL,
    firstPicture TEXT NOT NULL DEFAULT '',
    secondPicture TEXT NOT NULL DEFAULT '',
    thirdPicture TEXT NOT NULL DEFAULT '',
    likeCount INTEGER NOT NULL DEFAULT 0,
    hot INTEGER NOT NULL DEFAULT 0,
    updateTime INTEGER NOT NULL
);
CREATE TABLE picture_books_likes (replyId INTEGER NOT NULL, userId INTEGER NOT NULL, PRIMARY KEY (replyId, userId));
CREATE TABLE picture_books_vips (
    childId INTEGER PRIMARY KEY,
    vipOpen INTEGER NOT NULL,
    expireTime INTEGER NOT NULL,
    maxBorrowCount INTEGER NOT NULL DEFAULT 3
);
CREATE TABLE picture_books_loans (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    childId INTEGER NOT NULL,
    bookId INTEGER NOT NULL,
    createTime INTEGER NOT NULL,
    status TEXT NOT NULL
);
CREATE TABLE picture_books_invites (childId INTEGER NOT NULL, inviterId INTEGER NOT NULL, inviteTime INTEGER NOT NULL);

INSERT INTO children VALUES
    (16301, '王雨桐', 101, 0, 1646092800000, ''),
    (16302, '李乐乐', 101, 1, 1648771200000, '');
-- 王雨桐 is 陈强's (13900000003) second child, so a parent meets the
-- membership guide when 小一班 is the current class.
INSERT INTO guardians VALUES (2003, 16301, 'FATHER');

INSERT INTO picture_books_books (id, title, desp, cover, isbn, audio, audioCanPlay, audiobook, borrowCount, sort) VALUES
    (16001, '猜猜我有多爱你', '小兔子和大兔子比赛谁的爱更多，一个温暖的睡前故事。', '/demo/pictures/moment-1.png', '9787533259563', 1, 1, '/demo/pictures/audio-book-1.mp3', 23456, 1),
    (16002, '好饿的毛毛虫', '一条毛毛虫吃呀吃，最后变成了美丽的蝴蝶。', '/demo/pictures/moment-2.png', '9787500676690', 1, 0, '/demo/pictures/audio-book-2.mp3', 120, 2),
    (16003, '好饿的毛毛虫（精装）', '同一本书的精装版，学校登记了两次。', '/demo/pictures/moment-2.png', '9787500676690', 0, 0, '', 8, 3),
    (16004, '大卫，不可以', '淘气的大卫总是听到“不可以”，可妈妈依然爱他。', '/demo/pictures/moment-1.png', '9787544266567', 0, 0, '', 56, 4),
    (16005, '我爸爸', '我爸爸什么都不怕，他是最棒的爸爸。', '/demo/pictures/moment-2.png', '9787544241749', 0, 0, '', 0, 5),
    (16006, '我妈妈', '我妈妈是个很棒的厨师，也是一个神奇的画家。', '/demo/pictures/moment-1.png', '9787544241732', 0, 0, '', 31, 6),
    (16007, '小蓝和小黄', '两个好朋友抱在一起，变成了绿色。', '/demo/pictures/moment-2.png', '9787535375643', 0, 0, '', 12, 7),
    (16008, '逃家小兔', '小兔子想要离家出走，妈妈说：我会去追你。', '/demo/pictures/moment-1.png', '9787533255022', 0, 0, '', 9, 8),
    (16009, '母鸡萝丝去散步', '母鸡萝丝悠闲地散步，狐狸却一路倒霉。', '/demo/pictures/moment-2.png', '9787533254681', 0, 0, '', 4, 9),
    (16010, '彩虹色的花', '一朵彩虹色的花把花瓣送给需要的朋友。', '/demo/pictures/moment-1.png', '9787543480413', 0, 0, '', 17, 10),
    (16011, '小猪唏哩呼噜', '小猪唏哩呼噜的冒险故事。', '/demo/pictures/moment-2.png', '9787534245961', 0, 0, '', 3, 11),
    (16012, '鳄鱼怕怕牙医怕怕', '鳄鱼和牙医都很害怕见到对方。', '/demo/pictures/moment-1.png', '9787807311324', 0, 0, '', 6, 12),
    (16013, '花婆婆', '花婆婆做了一件让世界变得更美丽的事。', '/demo/pictures/moment-2.png', '9787543457163', 0, 0, '', 2, 13),
    (16014, '月亮，你好吗', '小熊每天晚上和月亮打招呼。', '/demo/pictures/moment-1.png', '9787533254100', 0, 0, '', 1, 14),
    (16015, '爷爷一定有办法', '约瑟的毯子旧了，爷爷一定有办法。', '/demo/pictures/moment-2.png', '9787533252571', 0, 0, '', 11, 15),
    (16016, '我的情绪小怪兽', '把情绪分一分，心里就不乱了。', '/demo/pictures/moment-1.png', '9787544858671', 0, 0, '', 5, 16),
    (16017, '蚯蚓的日记', '一条小蚯蚓用日记讲它的一天。', '/demo/pictures/moment-2.png', '9787543450867', 0, 0, '', 0, 17),
    (16018, '点点点', '按一按，摇一摇，点点会怎么变？', '/demo/pictures/moment-1.png', '9787544275652', 0, 0, '', 14, 18),
    (16019, '100层的房子', '爬上100层的房子，每十层住着不同的动物。', '/demo/pictures/moment-2.png', '9787530467503', 0, 0, '', 7, 19),
    (16020, '好困好困的蛇', '一条困极了的蛇找地方睡觉。', '/demo/pictures/moment-1.png', '9787535862099', 0, 0, '', 0, 20),
    (16021, '石头汤', '三个和尚用石头煮出了一锅好汤。', '/demo/pictures/moment-2.png', '9787543461108', 0, 0, '', 3, 21),
    (16022, '小黑鱼', '小黑鱼和伙伴们一起变成了一条大鱼。', '/demo/pictures/moment-1.png', '9787544243996', 0, 0, '', 2, 22),
    (16023, '三只小猪', '三只小猪各盖了一座房子。', '/demo/pictures/moment-2.png', '9787530140406', 0, 0, '', 19, 23),
    (16024, '晚安，大猩猩', '动物园里的大猩猩偷走了钥匙。', '/demo/pictures/moment-1.png', '9787533255244', 0, 0, '', 0, 24);
-- The books with a reading name their publisher, as the player's list
-- shows it under each title.
UPDATE picture_books_books SET publisher = '明天出版社' WHERE audio = 1;
-- The books the audio-book player offers (its list is media.sql's): books
-- of the library with a reading each, the last for members only.
INSERT INTO picture_books_books (id, title, desp, cover, isbn, audio, audioCanPlay, audiobook, publisher, sort) VALUES
    (801, '小熊的春天', '小熊醒来发现春天来了。', '/demo/pictures/moment-1.png', '9787533261801', 1, 1, '/demo/pictures/audio-book-1.mp3', '阳光童书', 25),
    (802, '月亮船', '坐上月亮船，到星星那里去。', '/demo/pictures/moment-2.png', '9787533261802', 1, 1, '/demo/pictures/audio-book-2.mp3', '星星出版社', 26),
    (803, '彩虹桥', '雨停了，小动物们走过彩虹桥。', '/demo/pictures/moment-1.png', '9787533261803', 1, 1, '/demo/pictures/audio-book-3.mp3', '阳光童书', 27),
    (804, '会员故事：大海', '会员才能听的大海的故事。', '/demo/pictures/moment-2.png', '9787533261804', 1, 0, '/demo/pictures/audio-book-1.mp3', '星星出版社', 28);

INSERT INTO picture_books_pages (bookId, idx, picture) VALUES
    (16001, 1, '/demo/pictures/moment-1.png'), (16001, 2, '/demo/pictures/moment-2.png'), (16001, 3, '/demo/pictures/moment-1.png'),
    (16002, 1, '/demo/pictures/moment-2.png'), (16002, 2, '/demo/pictures/moment-1.png');

INSERT INTO picture_books_replies (bookId, senderId, content, firstPicture, secondPicture, likeCount, hot, updateTime) VALUES
    (16001, 1002, '孩子每天睡前都要听这个故事，已经会背了。', '/demo/pictures/moment-1.png', '', 12345, 1, strftime('%s','now') * 1000 - 5 * 86400000),
    (16001, 2002, '和欣怡一起读，她说她爱妈妈到月亮那么远。', '', '', 8, 0, strftime('%s','now') * 1000 - 3 * 86400000),
    (16001, 2003, '画面很温柔，适合小班的孩子。', '/demo/pictures/moment-2.png', '/demo/pictures/moment-1.png', 2, 0, strftime('%s','now') * 1000 - 2 * 86400000),
    (16001, 2001, '小明说他也要比赛谁的爱更多。', '', '', 0, 0, strftime('%s','now') * 1000 - 86400000),
    (16002, 1001, '毛毛虫吃东西的洞洞孩子们都爱用手指去戳。', '', '', 4, 1, strftime('%s','now') * 1000 - 4 * 86400000);

INSERT INTO picture_books_vips (childId, vipOpen, expireTime, maxBorrowCount) VALUES
    (301, 1, strftime('%s','now') * 1000 + 180 * 86400000, 3),
    (302, 1, strftime('%s','now') * 1000 + 90 * 86400000, 3),
    (16302, 1, strftime('%s','now') * 1000 - 10 * 86400000, 3),
    (303, 1, strftime('%s','now') * 1000 + 30 * 86400000, 3);

INSERT INTO picture_books_loans (childId, bookId, createTime, status) VALUES
    (301, 16005, strftime('%s','now') * 1000 - 40 * 86400000, 'RETURNED'),
    (301, 16009, strftime('%s','now') * 1000 - 30 * 86400000, 'LOSED'),
    (301, 16004, strftime('%s','now') * 1000 - 20 * 86400000, 'RETURNED'),
    (302, 16006, strftime('%s','now') * 1000 - 12 * 86400000, 'BORROWED'),
    (302, 16007, strftime('%s','now') * 1000 - 11 * 86400000, 'BORROWED'),
    (302, 16008, strftime('%s','now') * 1000 - 10 * 86400000, 'BORROWED'),
    (303, 16010, strftime('%s','now') * 1000 - 9 * 86400000, 'BORROWED'),
    (16302, 16011, strftime('%s','now') * 1000 - 60 * 86400000, 'BORROWED'),
    (301, 16001, strftime('%s','now') * 1000 - 5 * 86400000, 'BORROWED'),
    (301, 16013, strftime('%s','now') * 1000 - 2 * 86400000, 'BORROWED');
