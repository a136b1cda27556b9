-- The show feed: public shows of children ("shows"), their likes and
-- replies, the feed's channels (special topics), the banners of the show
-- index and the share keys handed out. Seeds shows of the school's children
-- (张小明 301 of the demo parent, 刘欣怡 302, 陈浩 303) and of two families
-- outside the school (users and children 12001-12099), teachers' picks,
-- reports of the show detail (its favourites are the Me tab's,
-- me_settings.sql), two channels, one banner, replies and likes, so that a guest, the demo
-- parent and the demo teacher each find something on every page. Times are
-- written relative to now. The teacher show album's shows (ids 25001-25099)
-- are at the end.

create table show_feed_shows (
    id integer primary key,
    childId integer not null,
    senderId integer not null,
    content text not null default '',
    label text not null default '',
    channelId integer not null default 0,
    pictures text not null default '',      -- picture paths, comma separated
    recordTime integer not null,
    purview integer not null default 1,     -- 1 public
    recommend integer not null default 0,   -- 1 a teachers' pick
    featured integer not null default 0,    -- 1 in the featured list
    flowers integer not null default 0
);
create table show_feed_likes (userId integer not null, recordId integer not null, primary key (userId, recordId));
create table show_feed_replies (
    id integer primary key,
    recordId integer not null,
    senderId integer not null,
    content text not null,
    createTime integer not null,
    likeCount integer not null default 0,
    replyToId integer not null default 0,    -- the top-level reply a nested one is filed under
    replyToUserId integer not null default 0
);
create table show_feed_reply_likes (userId integer not null, replyId integer not null, primary key (userId, replyId));
create table show_feed_reports (id integer primary key, userId integer not null, kind text not null, dataId integer not null);
create table show_feed_channels (id integer primary key, name text not null);
create table show_feed_banners (id integer primary key, imageUrl text not null, location text not null);
create table show_feed_share_keys (shareKey text primary key, recordId integer not null);

insert into users values
    (12001, '13912000001', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '周敏', 1, 0, 0, 0, '', 1765000000000),
    (12002, '13912000002', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '孙磊', 1, 0, 0, 1, '', 1765000000000);
insert into children values
    (12011, '周小雨', 0, 0, 1609459200000, ''),
    (12012, '孙乐乐', 0, 1, 1585699200000, '');
insert into guardians values (12001, 12011, 'MOTHER'), (12002, 12012, 'FATHER');

insert into show_feed_channels values (12051, '亲子手工'), (12052, '户外探索');
insert into show_feed_banners values (12061, '/demo/pictures/moment-2.png', 'http://www.example.com/activity');

-- 24 shows, one every three hours back from an hour ago.
with recursive n(i) as (select 0 union all select i + 1 from n where i < 23)
insert into show_feed_shows (id, childId, senderId, content, label, channelId, pictures, recordTime, recommend, featured, flowers)
select 12100 + i,
       case i % 5 when 0 then 301 when 1 then 302 when 2 then 303 when 3 then 12011 else 12012 end,
       case i % 5 when 0 then 2001 when 1 then 2002 when 2 then 2003 when 3 then 12001 else 12002 end,
       case i % 4 when 0 then '今天在公园里玩得很开心' when 1 then '第一次自己画画' when 2 then '和小伙伴一起搭积木' else '' end,
       case i % 6 when 0 then '成长日记' else '' end,
       case i % 3 when 0 then 12051 when 1 then 12052 else 0 end,
       case i % 4 when 0 then '/demo/pictures/moment-1.png' when 1 then '/demo/pictures/moment-1.png,/demo/pictures/moment-2.png'
            when 2 then '/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png'
            else '/demo/pictures/moment-2.png' end,
       cast((julianday('now') - 2440587.5) * 86400000 as integer) - 3600000 - i * 10800000,
       case when i % 3 = 1 then 1 else 0 end,
       case when i < 14 then 1 else 0 end,
       case i when 0 then 12345 else (i * 7) % 40 end
from n;

insert into show_feed_likes values (2001, 12101), (1001, 12100);
insert into show_feed_replies (id, recordId, senderId, content, createTime, likeCount) values
    (12201, 12100, 1001, '小明真棒！', cast((julianday('now') - 2440587.5) * 86400000 as integer) - 1800000, 3),
    (12202, 12100, 2002, '好可爱，电话 138-0000-0001 联系我一起玩', cast((julianday('now') - 2440587.5) * 86400000 as integer) - 1200000, 0),
    (12203, 12101, 2001, '画得真好看', cast((julianday('now') - 2440587.5) * 86400000 as integer) - 7200000, 1);

-- The show detail: a best reply (two likes) with nested replies to it, a
-- reply of the demo parent on another's show, and likers.
insert into show_feed_replies (id, recordId, senderId, content, createTime, likeCount, replyToId, replyToUserId) values
    (12204, 12100, 2001, '谢谢大家的鼓励！', cast((julianday('now') - 2440587.5) * 86400000 as integer) - 1000000, 0, 12201, 1001),
    (12205, 12100, 1001, '不客气，继续加油', cast((julianday('now') - 2440587.5) * 86400000 as integer) - 900000, 0, 12201, 2001),
    (12206, 12101, 2001, '我家孩子也喜欢画画', cast((julianday('now') - 2440587.5) * 86400000 as integer) - 3600000, 0, 0, 0);
insert into show_feed_likes values (2002, 12100), (2003, 12100), (12001, 12100);

-- The demo teacher's comments on 张小明's drawing (ids 21201-21214), one a
-- day: what her own comment list pages through.
with recursive n(i) as (select 1 union all select i + 1 from n where i < 14)
insert into show_feed_replies (id, recordId, senderId, content, createTime)
select 21200 + i, 12105, 1001, '小朋友真棒！第' || i || '条评论', cast((julianday('now') - 2440587.5) * 86400000 as integer) - (20 - i) * 86400000 from n;

-- One featured show whose text carries a phone number and a web address.
update show_feed_shows set content = '周末亲子活动，报名请打 138-0000-0001，详情见 http://www.example.com/activity' where id = 12102;

-- The teacher show album: twelve shows of the demo teacher 王丽 (1001), two
-- a day over six days from four days ago (so the album pages by record time
-- and groups by day), one private (listed to her only), one with three
-- pictures and a "#label#", one with a web address; and two of 李静 (1002).
with recursive n(i) as (select 0 union all select i + 1 from n where i < 11)
insert into show_feed_shows (id, childId, senderId, content, label, channelId, pictures, recordTime, purview, recommend, featured, flowers)
select 25001 + i,
       case i % 3 when 0 then 301 when 1 then 302 else 303 end,
       1001,
       case i % 4 when 0 then '小一班的孩子们今天学会了折纸' when 1 then '户外活动：认识春天的花'
                  when 2 then '午睡前的故事时间' else '音乐课上大家一起唱歌' end,
       case when i = 2 then '老师秀' else '' end,
       0,
       case when i = 2 then '/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png'
            when i % 5 = 4 then '' else '/demo/pictures/moment-2.png' end,
       cast((julianday('now') - 2440587.5) * 86400000 as integer) - 4 * 86400000 - i * 43200000,
       case when i = 5 then 0 else 1 end,
       0, 0, 0
from n;
update show_feed_shows set content = '家长开放日的安排见 http://www.example.com/openday' where id = 25004;
insert into show_feed_shows (id, childId, senderId, content, pictures, recordTime, purview) values
    (25021, 303, 1002, '中二班的手工作品展', '/demo/pictures/moment-1.png',
     cast((julianday('now') - 2440587.5) * 86400000 as integer) - 5 * 86400000, 1),
    (25022, 303, 1002, '今天的早操', '/demo/pictures/moment-2.png',
     cast((julianday('now') - 2440587.5) * 86400000 as integer) - 6 * 86400000, 1);

-- What parents did with 王丽's album: a like and a comment on her origami
-- show, which her album's messages list.
insert into show_feed_likes values (2001, 25001);
insert into show_feed_replies (id, recordId, senderId, content, createTime, likeCount) values
    (25101, 25001, 2001, '孩子回家也折了一只小船', cast((julianday('now') - 2440587.5) * 86400000 as integer) - 3 * 86400000, 0);
