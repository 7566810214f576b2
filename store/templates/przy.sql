-- Template PRZY: the default example portfolios.
-- Instruments are the sample data server's funds with four-digit numbers.
-- Days are day numbers (days since 1899-12-30) written as text.

-- The example instruments, used here and by przyklady_aplikacji.sql (favourites, chart series).
CREATE TEMP TABLE walory (k INTEGER PRIMARY KEY, nr TEXT NOT NULL, nazwa TEXT NOT NULL, kategoria TEXT NOT NULL);
INSERT INTO temp.walory (k, nr, nazwa, kategoria) VALUES
  (1, '1001', 'Fundusz Akcji Polskich',      'Akcji'),
  (2, '1002', 'Fundusz Obligacji Skarbowych', 'Obligacji'),
  (3, '1003', 'Fundusz Zrównoważony',         'Mieszane'),
  (4, '1004', 'Fundusz Stabilnego Wzrostu',   'Mieszane'),
  (5, '1005', 'Fundusz Pieniężny',            'Pieniężne'),
  (6, '1006', 'Fundusz Małych Spółek',        'Akcji'),
  (7, '1007', 'Fundusz Dłużny Korporacyjny',  'Obligacji');

-- Notes on the charts: 6 here.
CREATE TEMP TABLE liczba_notatek (n INTEGER NOT NULL);
INSERT INTO temp.liczba_notatek VALUES (6);

-- Portfolio 1 is valued and alerted by the tray program; its last alert was on day 40970.
INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1, R3, R4, R5, R7, R10, R15) VALUES
  (1, 'Przykładowy', '-1', '1', '1', '1', '0', '10', '40970', '0');
-- Portfolio 2 holds only what its standing order buys.
INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R15) VALUES
  (2, 'Zlecenie stałe', '-1', '0');

-- Operations of portfolio 1, all in PLN, commission and tax 0. Operacja "0" buys, "1" sells.
-- Amounts use both decimal separators, as the main application writes them.
INSERT INTO API_PORTFEL (NRId, Portfel, Walor, WalorID, Szt, Kwota, Data, Podatek, Prowizja, Operacja, WALUTA, WartJ, DOKL) VALUES
  (1, '1', 'Fundusz Akcji Polskich',       '1001', '1353.3835', '10000',   '36965', '0', '0', '0', 'PLN', '7.3890', 'Akcji'),
  (2, '1', 'Fundusz Obligacji Skarbowych', '1002', '412.5413',  '5000,00', '37536', '0', '0', '0', 'PLN', '12,12', 'Obligacji'),
  (3, '1', 'Fundusz Akcji Polskich',       '1001', '500',       '6215.00', '38972', '0', '0', '1', 'PLN', '12.43', 'Akcji'),
  (4, '1', 'Fundusz Obligacji Skarbowych', '1002', '150.2404',  '2500',    '39736', '0', '0', '0', 'PLN', '16.64',  'Obligacji');

-- The standing order of portfolio 2: 200 PLN every quarter from 2001-06-01 until 2020-12-31,
-- shared 20/30/50 percent over three funds.
INSERT INTO API_ZLEC_STALE (NRId, Nazwa, NrPort, Start, Stop, Freq, PopUp, Jed, Wart) VALUES
  (1, 'Zlecenie stałe', '2', '37043', '44196', '1', '0', 'PLN', '200');
INSERT INTO API_ZLEC_STALE_DETAL (NRId, Nazwa, Parent, ID, Udzial, Prow) VALUES
  (1, 'Fundusz Zrównoważony',       '1', '1003', '20', '0,00'),
  (2, 'Fundusz Stabilnego Wzrostu', '1', '1004', '30', '0,00'),
  (3, 'Fundusz Pieniężny',          '1', '1005', '50', '0,00');
