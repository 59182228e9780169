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

-- The products' list layout: a header with the column titles, one band per product (a low stock
-- shows in red, a button per band) and a footer whose total comes from a persistent global.
INSERT INTO _dbb_globals (var_name, var_type, var_value, is_persistent)
SELECT 'stock_total', 'text', CAST(SUM(stock) AS TEXT), 1 FROM products;

INSERT INTO _dbb_layouts (layout_id, table_name, layout_name, kind, layout_def_json, modified_at)
VALUES ('products_list', 'products', 'Products List', 'list', '{
  "version": 1, "kind": "list",
  "header_band": {"height": 36, "widgets": [
    {"id": "h_name", "type": "static_text", "x": 12, "y": 8, "width": 260, "height": 20, "label_text": "Product"},
    {"id": "h_category", "type": "static_text", "x": 284, "y": 8, "width": 120, "height": 20, "label_text": "Category"},
    {"id": "h_price", "type": "static_text", "x": 416, "y": 8, "width": 90, "height": 20, "label_text": "Price"},
    {"id": "h_stock", "type": "static_text", "x": 518, "y": 8, "width": 120, "height": 20, "label_text": "Stock"}
  ]},
  "body_band": {"height": 34, "widgets": [
    {"id": "b_name", "type": "text", "column_name": "name", "x": 8, "y": 5, "width": 264, "height": 24},
    {"id": "b_category", "type": "field", "column_name": "products.category", "x": 280, "y": 5, "width": 124,
     "height": 24},
    {"id": "b_price", "type": "text", "x": 412, "y": 5, "width": 94, "height": 24, "raw_template": "<<price>> EUR"},
    {"id": "b_stock", "type": "text", "x": 514, "y": 5, "width": 124, "height": 24,
     "raw_template": "<<stock>> in stock",
     "conditional_format_rules": [
       {"condition_expr": "stock < 10", "fill_color": "#7A1E1E", "text_color": "#FFD8D8"},
       {"condition_expr": "stock >= 80", "fill_color": "#1E4D2B"}
     ]},
    {"id": "b_details", "type": "button", "x": 652, "y": 5, "width": 90, "height": 24, "label_text": "Details",
     "action_tree": [{"type": "show_message", "message": "Open the form view of products to edit this record."}]}
  ]},
  "footer_band": {"height": 36, "widgets": [
    {"id": "f_total", "type": "static_text", "x": 12, "y": 9, "width": 500, "height": 20,
     "raw_template": "Total stock: <<$$stock_total>> units"}
  ]}
}', '2026-01-01 00:00:00');

-- The orders' form layout: a tab strip, the order's fields (the customer anchored to both sides
-- so that it widens with the window), the status in green while open, a note shown only for
-- orders that are no longer open, a button and a portal of the order's lines. The portal names
-- the relationship order_lines -> orders, whose field ids are fixed here so that the layout can.
INSERT INTO _dbb_fields (field_id, table_name, column_name)
VALUES ('fld_orders_id', 'orders', 'id'), ('fld_order_lines_order_id', 'order_lines', 'order_id');
INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id, cardinality, cascade_delete)
VALUES ('rel_order_lines_orders', 'order_lines', 'fld_order_lines_order_id', 'orders', 'fld_orders_id', '1:M', 1);

INSERT INTO _dbb_layouts (layout_id, table_name, layout_name, kind, layout_def_json, modified_at)
VALUES ('orders_form', 'orders', 'Orders Form', 'form', '{
  "version": 1, "kind": "form",
  "canvas_w": 760, "canvas_h": 430,
  "widgets": [
    {"id": "w_tabs", "type": "tab_control", "x": 12, "y": 4, "width": 736, "height": 30},
    {"id": "w_id", "type": "field", "field_id": "fld_orders_id", "label": "Order", "x": 180, "y": 44,
     "width": 120, "height": 24, "label_y": 47, "tab_order": 1},
    {"id": "w_customer", "type": "field", "binding": "orders.customer_id", "label": "Customer", "x": 180, "y": 76,
     "width": 265, "height": 24, "label_y": 79, "anchors": {"left": true, "right": true}, "tab_order": 2,
     "tooltip": "Customer <<customer_id>>"},
    {"id": "w_date", "type": "field", "binding": "order_date", "label": "Date", "x": 180, "y": 108,
     "width": 160, "height": 24, "label_y": 111, "tab_order": 3},
    {"id": "w_status", "type": "field", "binding": "status", "label": "Status", "x": 180, "y": 140,
     "width": 160, "height": 24, "label_y": 143, "tab_order": 4,
     "conditional_format_rules": [
       {"condition_expr": "status = ''open''", "fill_color": "#1E4D2B", "text_color": "#D8FFD8", "bold": 1}
     ]},
    {"id": "w_note", "type": "static_text", "x": 356, "y": 143, "width": 300, "height": 20,
     "template": "Order <<id>> is <<status>>: lines are final.", "hide_when": "status = ''open''"},
    {"id": "w_summary", "type": "button", "label": "Order Summary", "x": 470, "y": 44, "width": 150, "height": 26,
     "action_tree": [{"type": "show_message", "message": "Order lines are listed below the order."}]},
    {"id": "w_lines", "type": "portal", "rel_id": "rel_order_lines_orders", "x": 16, "y": 180, "width": 730,
     "height": 220, "visible_columns": ["product_id", "quantity", "unit_price"], "sort_column": "id",
     "row_height": 24, "show_header": true}
  ]
}', '2026-01-01 00:00:00');
