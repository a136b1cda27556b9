-- The audio picture books the player offers (the media area), in their
-- order: books of the school's catalogue with a reading (picture_books.sql,
-- which holds their titles, covers and readings); the first three may be
-- played by anyone, the fourth only with a membership. No times.

CREATE TABLE audio_books (
    bookId INTEGER PRIMARY KEY,   -- a book of picture_books_books
    sort INTEGER NOT NULL
);

INSERT INTO audio_books (bookId, sort) VALUES (801, 1), (802, 2), (803, 3), (804, 4);
