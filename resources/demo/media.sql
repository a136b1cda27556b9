-- The audio picture books the player offers (the media area): the first
-- three have a reading served from demo/pictures/, the fourth may not be
-- played without a membership. No times.

CREATE TABLE audio_books (
    bookId INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    publisher TEXT NOT NULL,
    cover TEXT NOT NULL DEFAULT '',
    audiobook TEXT NOT NULL,
    audioCanPlay INTEGER NOT NULL DEFAULT 1,
    sort INTEGER NOT NULL
);

INSERT INTO audio_books (bookId, title, publisher, cover, audiobook, audioCanPlay, sort) VALUES
    (801, '小熊的春天', '阳光童书', '/demo/pictures/moment-1.png', '/demo/pictures/audio-book-1.mp3', 1, 1),
    (802, '月亮船', '星星出版社', '/demo/pictures/moment-2.png', '/demo/pictures/audio-book-2.mp3', 1, 2),
    (803, '彩虹桥', '阳光童书', '/demo/pictures/moment-1.png', '/demo/pictures/audio-book-3.mp3', 1, 3),
    (804, '会员故事：大海', '星星出版社', '/demo/pictures/moment-2.png', '/demo/pictures/audio-book-1.mp3', 0, 4);
