-- The demo database that comes with DB Builder (templates/bundled/demo.sqlite): a small shop.
-- The build runs this after creating the DB Builder metadata, so the file it ships is made here
-- and nowhere else. Rows are generated, deterministic and few (a few hundred).

CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT,
  city TEXT,
  joined TEXT,
  photo BLOB
);

CREATE TABLE products (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  category TEXT,
  price REAL NOT NULL CHECK (price >= 0),
  stock INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  order_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'open'
);

CREATE TABLE order_lines (
  id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  product_id INTEGER NOT NULL REFERENCES products(id),
  quantity INTEGER NOT NULL CHECK (quantity > 0),
  unit_price REAL NOT NULL
);

CREATE INDEX idx_orders_customer ON orders(customer_id);
CREATE INDEX idx_order_lines_order ON order_lines(order_id);

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60),
first(k, v) AS (VALUES (0, 'Ada'), (1, 'Brook'), (2, 'Cyra'), (3, 'Dario'), (4, 'Elin'), (5, 'Femi'),
                       (6, 'Goran'), (7, 'Hana'), (8, 'Ivo'), (9, 'Jun')),
last(k, v) AS (VALUES (0, 'Marsh'), (1, 'Okafor'), (2, 'Lindqvist'), (3, 'Reyes'), (4, 'Tanaka'), (5, 'Novak')),
town(k, v) AS (VALUES (0, 'Lisbon'), (1, 'Oslo'), (2, 'Accra'), (3, 'Osaka'), (4, 'Quito'), (5, 'Tallinn'),
                      (6, 'Perth'))
INSERT INTO customers (id, name, email, city, joined, photo)
SELECT i,
       (SELECT v FROM first WHERE k = i % 10) || ' ' || (SELECT v FROM last WHERE k = (i / 10) % 6),
       lower((SELECT v FROM first WHERE k = i % 10)) || '.' || i || '@example.com',
       (SELECT v FROM town WHERE k = i % 7),
       date('2024-01-01', '+' || (i * 5) || ' days'),
       -- A small placeholder image (a PNG signature and header) on every third customer.
       CASE WHEN i % 3 = 0 THEN X'89504E470D0A1A0A0000000D49484452000000010000000108060000001F15C489' END
FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40),
kind(k, v) AS (VALUES (0, 'Tea'), (1, 'Coffee'), (2, 'Cups'), (3, 'Books'), (4, 'Lamps')),
word(k, v) AS (VALUES (0, 'Morning'), (1, 'Harbour'), (2, 'Ember'), (3, 'Granite'), (4, 'Willow'), (5, 'Comet'),
                      (6, 'Saffron'), (7, 'Atlas'))
INSERT INTO products (id, name, category, price, stock)
SELECT i, (SELECT v FROM word WHERE k = i % 8) || ' ' || (SELECT v FROM kind WHERE k = i % 5) || ' ' || i,
       (SELECT v FROM kind WHERE k = i % 5), round(2.5 + (i * 37 % 120) / 4.0, 2), (i * 13) % 90
FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)
INSERT INTO orders (id, customer_id, order_date, status)
SELECT i, 1 + (i * 7) % 60, date('2025-01-01', '+' || (i * 2) || ' days'),
       CASE i % 4 WHEN 0 THEN 'shipped' WHEN 1 THEN 'paid' WHEN 2 THEN 'open' ELSE 'shipped' END
FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
INSERT INTO order_lines (id, order_id, product_id, quantity, unit_price)
SELECT i, 1 + (i - 1) % 150, 1 + (i * 11) % 40, 1 + i % 5, (SELECT price FROM products WHERE id = 1 + (i * 11) % 40)
FROM n;
