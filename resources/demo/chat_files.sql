-- Files sent in the demo's chats (voice messages, pictures), served back
-- under /demo/files/<id>.amr or .jpg. Empty at start.
create table chat_files (
    id integer primary key,
    bytes blob not null
);
