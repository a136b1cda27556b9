-- The news articles of the web host (the news detail page shows one at
-- /app/teacher/news/detail_<id>.shtml) and the comments people send on
-- them (none at start). Article ids are 1 and 2, as the service numbers its
-- articles in their addresses.

CREATE TABLE web_news (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    body TEXT NOT NULL
);
INSERT INTO web_news (id, title, body) VALUES
    (1, '春季开学家长须知', '新学期从下周一开始。请为孩子准备好换洗衣物和水杯，早上八点前入园。'),
    (2, '如何陪孩子读绘本', '每天十五分钟，和孩子一起看图、提问、猜一猜后面的故事。');

CREATE TABLE web_news_replies (
    id INTEGER PRIMARY KEY,
    newsId INTEGER NOT NULL REFERENCES web_news(id),
    senderId INTEGER NOT NULL,
    content TEXT NOT NULL,
    createTime INTEGER NOT NULL
);
