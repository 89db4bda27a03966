-- The sample database: customers, products, orders and order lines with deterministic
-- contents (every value is computed from row numbers), Cyrillic names included.
-- Build it with:  sqlite3 sample.db < sample_db.sql   (or run the text through the C API).
PRAGMA foreign_keys = OFF;
BEGIN;

CREATE TABLE words (kind TEXT, n INTEGER, word TEXT, PRIMARY KEY (kind, n));
INSERT INTO words VALUES
  ('first', 0, 'Иван'), ('first', 1, 'Пётр'), ('first', 2, 'Анна'), ('first', 3, 'Мария'),
  ('first', 4, 'Сергей'), ('first', 5, 'Ольга'), ('first', 6, 'Дмитрий'), ('first', 7, 'Елена'),
  ('first', 8, 'Алексей'), ('first', 9, 'Татьяна'), ('first', 10, 'John'), ('first', 11, 'Юлия'),
  ('last', 0, 'Иванов'), ('last', 1, 'Петров'), ('last', 2, 'Сидоров'), ('last', 3, 'Кузнецов'),
  ('last', 4, 'Смирнов'), ('last', 5, 'Попов'), ('last', 6, 'Соколов'), ('last', 7, 'Лебедев'),
  ('last', 8, 'Козлов'), ('last', 9, 'Новиков'), ('last', 10, 'Smith'), ('last', 11, 'Ёлкин'),
  ('last', 12, 'Морозов'),
  ('city', 0, 'Москва'), ('city', 1, 'Санкт-Петербург'), ('city', 2, 'Новосибирск'),
  ('city', 3, 'Екатеринбург'), ('city', 4, 'Казань'), ('city', 5, 'Нижний Новгород'),
  ('city', 6, 'Самара'), ('city', 7, 'Омск'), ('city', 8, 'Ростов-на-Дону'),
  ('city', 9, 'Уфа'), ('city', 10, 'Пермь'),
  ('cat', 0, 'Канцелярия'), ('cat', 1, 'Бумага'), ('cat', 2, 'Техника'), ('cat', 3, 'Мебель'),
  ('cat', 4, 'Хозтовары'), ('cat', 5, 'Книги'), ('cat', 6, 'Software'),
  ('item', 0, 'Ручка'), ('item', 1, 'Карандаш'), ('item', 2, 'Тетрадь'), ('item', 3, 'Папка'),
  ('item', 4, 'Степлер'), ('item', 5, 'Лампа'), ('item', 6, 'Стул'), ('item', 7, 'Стол'),
  ('item', 8, 'Калькулятор'), ('item', 9, 'Маркер'), ('item', 10, 'Блокнот'),
  ('item', 11, 'Ёмкость'), ('item', 12, 'Кабель'),
  ('adj', 0, 'синий'), ('adj', 1, 'красный'), ('adj', 2, 'большой'), ('adj', 3, 'малый'),
  ('adj', 4, 'офисный'), ('adj', 5, '«Эконом»'), ('adj', 6, 'premium'),
  ('status', 0, 'новый'), ('status', 1, 'оплачен'), ('status', 2, 'отгружен'),
  ('status', 3, 'доставлен'), ('status', 4, 'отменён');

CREATE TABLE products (
  product_id INTEGER PRIMARY KEY,
  name VARCHAR(60) NOT NULL,
  category VARCHAR(30),
  price NUMERIC(12,2),
  in_stock BOOLEAN,
  added DATE
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO products
SELECT i,
       (SELECT word FROM words WHERE kind = 'item' AND n = i % 13) || ' ' ||
       (SELECT word FROM words WHERE kind = 'adj' AND n = (i / 13) % 7) || ' №' || i,
       CASE WHEN i % 17 = 0 THEN NULL ELSE (SELECT word FROM words WHERE kind = 'cat' AND n = i % 7) END,
       ((i * 7919) % 100000) / 100.0 + 1,
       CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END,
       date('2020-01-01', '+' || ((i * 37) % 1500) || ' days')
FROM n;

CREATE TABLE customers (
  customer_id INTEGER PRIMARY KEY,
  name VARCHAR(80) NOT NULL,
  city VARCHAR(40),
  phone CHAR(12),
  credit_limit NUMERIC(12,2),
  registered DATETIME,
  notes TEXT
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO customers
SELECT i,
       (SELECT word FROM words WHERE kind = 'last' AND n = (i * 7) % 13) || ' ' ||
       (SELECT word FROM words WHERE kind = 'first' AND n = (i * 5) % 12),
       (SELECT word FROM words WHERE kind = 'city' AND n = (i * 3) % 11),
       CASE WHEN i % 9 = 0 THEN NULL ELSE '+7' || printf('%010d', (i * 104729) % 10000000000) END,
       CASE WHEN i % 4 = 0 THEN 0 ELSE (i * 613 % 5000) * 10.5 END,
       datetime('2019-03-01 08:00:00', '+' || ((i * 7331) % 2000) || ' days',
                '+' || ((i * 97) % 36000) || ' seconds'),
       CASE WHEN i % 3 = 0 THEN 'Постоянный клиент, скидка ' || (i % 15) || '%'
            WHEN i % 7 = 0 THEN '' ELSE NULL END
FROM n;

CREATE TABLE orders (
  order_id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers,
  order_date DATE NOT NULL,
  ship_time TIME,
  status VARCHAR(20),
  total NUMERIC(14,2)
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO orders
SELECT 1000 + i,
       1 + (i * 7919) % 500,
       date('2021-01-01', '+' || ((i * 13) % 1000) || ' days'),
       CASE WHEN i % 6 = 0 THEN NULL
            ELSE printf('%02d:%02d:00', 8 + (i % 10), (i * 7) % 60) END,
       (SELECT word FROM words WHERE kind = 'status' AND n = i % 5),
       0
FROM n;
CREATE INDEX orders_by_customer ON orders (customer_id, order_date);

CREATE TABLE order_lines (
  order_id INTEGER NOT NULL REFERENCES orders,
  line_no SMALLINT NOT NULL,
  product_id INTEGER NOT NULL REFERENCES products,
  quantity INTEGER NOT NULL,
  price NUMERIC(12,2) NOT NULL,
  discount REAL,
  PRIMARY KEY (order_id, line_no)
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000),
     l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l WHERE j < 5)
INSERT INTO order_lines
SELECT 1000 + i, j,
       1 + (i * 31 + j * 57) % 200,
       1 + (i + j * 3) % 12,
       (SELECT price FROM products WHERE product_id = 1 + (i * 31 + j * 57) % 200),
       CASE WHEN (i + j) % 4 = 0 THEN 0.05 * ((i + j) % 3) ELSE NULL END
FROM n, l
WHERE j <= 1 + (i % 5);
CREATE INDEX order_lines_by_product ON order_lines (product_id);

UPDATE orders SET total = (
  SELECT round(sum(quantity * price * (1 - coalesce(discount, 0))), 2)
  FROM order_lines WHERE order_lines.order_id = orders.order_id);

DROP TABLE words;
COMMIT;
