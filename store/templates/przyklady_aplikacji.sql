-- Example content for the main application's tables, common to both templates: chart panels,
-- the series drawn in them, notes and trend lines on the charts, and favourite instruments.
-- The template's own script runs first and provides temp.walory (its example instruments,
-- k = 1..7) and temp.liczba_notatek (how many chart notes it carries).
-- This system never reads these tables; only the main application does.

-- Chart panels (9).
INSERT INTO API_PANEL (NRId, NAZWA, USER, CB_OUT, CB_PRZEBIEG, CB_ZA_OKRES, DataStart, DataStop, PanelDat, PanelSKL, CB_SKL, OFE_Zakladka) VALUES
  (1, 'Fundusze akcji',        '-1', '0', '1', '3', '36892', '40178', '0', '0', '0', '0'),
  (2, 'Fundusze obligacji',    '-1', '0', '1', '3', '36892', '40178', '0', '0', '0', '0'),
  (3, 'Porównanie funduszy',   '-1', '1', '1', '3', '36892', '40178', '0', '0', '0', '0'),
  (4, 'Stopa zwrotu',          '-1', '1', '0', '2', '37987', '40178', '0', '0', '0', '0'),
  (5, 'Rynek pieniężny',       '-1', '0', '1', '3', '36892', '40178', '0', '0', '0', '0'),
  (6, 'Fundusze mieszane',     '-1', '0', '1', '3', '36892', '40178', '0', '0', '0', '0'),
  (7, 'Ulubione',              '-1', '0', '1', '1', '39448', '40178', '1', '0', '0', '0'),
  (8, 'Długi termin',          '-1', '0', '1', '4', '36892', '40178', '0', '1', '1', '0'),
  (9, 'Ostatni rok',           '-1', '0', '1', '1', '39814', '40178', '1', '0', '0', '0');

-- Series drawn in the panels (42): panel p shows the given number of series, each an example
-- instrument taken in turn from walory starting at instrument p, one colour per slot.
WITH panel(nr, ile) AS (VALUES (1, 5), (2, 5), (3, 5), (4, 5), (5, 4), (6, 4), (7, 5), (8, 5), (9, 4)),
     slot(nr, kolor) AS (VALUES (1, '255'), (2, '32768'), (3, '16711680'), (4, '33023'), (5, '8388736'))
INSERT INTO API_PRZEBIEGI (NAZWA, PLIK, PANEL, GRUBOSC, KOLOR, SLUPEK, RODZ, JEDN, OPIS)
SELECT w.nazwa, w.nr, CAST(panel.nr AS TEXT), '2', slot.kolor, '0', 'L', 'PLN', w.kategoria
FROM panel
JOIN slot ON slot.nr <= panel.ile
JOIN temp.walory AS w ON w.k = (panel.nr + slot.nr - 2) % 7 + 1
ORDER BY panel.nr, slot.nr;

-- Notes placed on the charts; the template decides how many of these it carries.
WITH nota(lp, nr, x1, y1, x2, y2, tekst) AS (VALUES
  (1, '1', '37257', '120', '37622', '160', 'Hossa'),
  (2, '1', '38353', '180', '38718', '150', 'Korekta'),
  (3, '2', '37622', '95',  '37987', '110', 'Spadek stóp'),
  (4, '3', '38718', '210', '39083', '260', 'Szczyt'),
  (5, '3', '39448', '140', '39814', '90',  'Bessa'),
  (6, '8', '39814', '85',  '40178', '130', 'Odbicie'),
  (7, '9', '39873', '100', '39995', '115', 'Wejście'),
  (8, '9', '40087', '125', '40178', '120', 'Wyjście'))
INSERT INTO API_KOMENT (Nr, x1, y1, x2, y2, Kol, FS, FN, FC, FSt, Text)
SELECT nr, x1, y1, x2, y2, '65535', '8', 'Tahoma', '0', '0', tekst
FROM nota
WHERE lp <= (SELECT n FROM temp.liczba_notatek)
ORDER BY lp;

-- Trend lines (4).
INSERT INTO API_TRENDY (Nr, x1, y1, x2, y2) VALUES
  ('1', '37257', '100', '39083', '250'),
  ('1', '39448', '240', '39814', '110'),
  ('3', '36892', '100', '40178', '180'),
  ('8', '37622', '90',  '39630', '200');

-- Favourite instruments (7).
INSERT INTO ULUBIONE (ID)
SELECT nr FROM temp.walory ORDER BY k;
