-- The news articles of the web host (the news detail page shows one at
-- /app/teacher/news/detail_<id>.shtml) and the comments people send on
-- them (none at start). Article ids are 1 to 5, as the service numbers its
-- articles in their addresses; the last three are the ones the messages
-- and favourites of news name.

CREATE TABLE web_news (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    body TEXT NOT NULL
);
INSERT INTO web_news (id, title, body) VALUES
    (1, '春季开学家长须知', '新学期从下周一开始。请为孩子准备好换洗衣物和水杯，早上八点前入园。'),
    (2, '如何陪孩子读绘本', '每天十五分钟，和孩子一起看图、提问、猜一猜后面的故事。'),
    (3, '秋季运动会圆满结束', '孩子们在运动会上玩得很开心。'),
    (4, '本周食谱已更新', '请家长关注孩子的饮食。'),
    (5, '秋季育儿讲座', '讲座介绍秋季里孩子的饮食和作息，欢迎家长报名参加。');

CREATE TABLE web_news_replies (
    id INTEGER PRIMARY KEY,
    newsId INTEGER NOT NULL REFERENCES web_news(id),
    senderId INTEGER NOT NULL,
    content TEXT NOT NULL,
    createTime INTEGER NOT NULL
);
