-- Files sent in the demo's chats (voice messages, pictures, videos), served
-- back under /demo/files/<id>.amr, .jpg or .mp4 (a video's thumbnail at
-- <id>.mp4_thumb). Empty at start.
create table chat_files (
    id integer primary key,
    bytes blob not null,
    thumb blob
);
